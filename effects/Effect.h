// The interface every visual effect of the show implements. The demo writes
// time and dt before each update; draw runs once per eye. A frame nobody sees
// can be passed with skipFrame instead, so the show can be brought to any
// moment without drawing every frame before it.
#pragma once

class Engine;

class Effect {
public:
    virtual void init(Engine* engine) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // Exactly the changes to the effect's own state, and the random numbers,
    // that update followed by `draws` draws make (two in stereo), read from
    // time and dt as update reads them, without drawing anything or touching
    // GL. The drawing operations make the same changes through the same code.
    virtual void skipFrame(int draws) = 0;
    // Back to the state init left, keeping what init drew at random and loaded.
    virtual void restart() = 0;

    float time = 0;
    float dt = 0;
    Engine* engine = nullptr;

protected:
    // Effects are deleted through their concrete types.
    ~Effect() = default;
};
