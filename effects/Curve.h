// A key-frame curve of one float over time, linear or cubic Hermite.
#pragma once

class Curve {
public:
    explicit Curve(int mode);  // a CurveMode; anything else yields 0 between keys
    ~Curve();
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    void addKey(float value, float time);
    float evaluate(float t) const;
    int keyCount() const;

private:
    struct Key {
        float value;
        float time;
        Key* next;
        Key* prev;
    };
    int mode;
    Key* first = nullptr;
    Key* last = nullptr;
};
