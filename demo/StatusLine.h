// Development mode's line of figures along the bottom of the picture, on a
// shaded bar; H hides and shows it.
#pragma once

#include <string>

class Engine;
class Font;
class Texture;

class StatusLine {
public:
    // Makes the bar's texture; the engine owns it.
    void create(Engine& engine);
    void toggle() { shown = !shown; }
    bool isShown() const { return shown; }
    // How tall the bar is, in pixels, drawn with `font`.
    static int height(Font* font);
    // Draws the bar and `text` over the bottom of the picture, leaving the
    // render states and texture stage as they were.
    void draw(Engine& engine, Font* font, const std::string& text) const;

private:
    Texture* bar = nullptr;
    bool shown = true;
};
