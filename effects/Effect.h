// The interface every visual effect of the show implements. The demo writes
// time and dt before each update; draw runs once per eye.
#pragma once

class Engine;

class Effect {
public:
    virtual void init(Engine* engine) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;

    float time = 0;
    float dt = 0;
    Engine* engine = nullptr;

protected:
    // Effects are deleted through their concrete types.
    ~Effect() = default;
};
