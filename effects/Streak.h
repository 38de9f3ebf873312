// One falling streak of light in the torus stack scene: where it stands and
// how fast it falls, laid out at random once. Where its head is now is part
// of the effect's state.
#pragma once

class Texture;

struct Streak {
    float x = 0;                 // fixed
    float z = 0;                 // fixed
    float top = 0;               // where it starts falling from
    float speed = 0;             // units per second
    Texture* texture = nullptr;  // not owned; the effect's streak texture
};
