// One falling streak of light in the torus stack scene.
#pragma once

class Texture;

struct Streak {
    float x = 0;                 // fixed
    float z = 0;                 // fixed
    float y = 0;                 // falls
    float top = 0;               // where it starts falling from
    float speed = 0;             // units per second
    Texture* texture = nullptr;  // not owned; the effect's streak texture
};
