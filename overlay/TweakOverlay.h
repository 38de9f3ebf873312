// The tweak overlay: an on-screen command line for development. Tab shows a
// translucent bar along the bottom of the window; typing NAME VALUE and Return
// writes the pair into an XML document of named variables, which the
// application reads. The engine drives an overlay attached with setOverlay.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Font;
class Texture;
class XmlDocument;
class XmlNode;

class TweakOverlay {
public:
    // The document stays the caller's; it may be null (commands then go nowhere).
    explicit TweakOverlay(XmlDocument* variables);
    ~TweakOverlay();
    TweakOverlay(const TweakOverlay&) = delete;
    TweakOverlay& operator=(const TweakOverlay&) = delete;

    // Builds the font from the embedded image and the bar's texture; needs the
    // current engine's GL context. Inactive, clock 0, empty command line.
    void start();
    // Advances the clock; while active, draws the bar, the command and the cursor.
    void update(float dt);
    // One held bound key (an action code); the engine calls this every frame
    // the key is down, and each key acts once and then every 0.2 s.
    void onKey(int action);
    // One press of a bound key, from an engine that reads presses: it acts
    // once, at once, however long the key is held and however short the tap.
    // Tab opens and closes the bar; while it is open, Escape closes it and
    // every other key types or acts as with onKey. The repeat blocks are not
    // used.
    void onPress(int action);
    bool isActive() const { return active; }
    // Writes one variable: the element named `name` below the document's
    // "variables" element gets a "value" attribute of `value`.
    void setVariable(const std::string& name, const std::string& value);
    // Deletes the font and the bar's texture.
    void shutdown();
    // Receives a line without a space when Return is pressed: a command
    // without a value, such as SAVE. The line is cleared when the handler
    // answers true; without a handler, or on false, it stays as it is.
    void setCommandHandler(std::function<bool(const std::string&)> handler) {
        commandHandler = std::move(handler);
    }

    const std::string& getCommand() const { return command; }
    float getClock() const { return clock; }
    // The text the bar shows now: the command, and the cursor block "#" during
    // the visible half of each second.
    std::string displayedText() const;

private:
    struct RepeatBlock {
        int action;
        float expiry;  // clock time until which the action is ignored
    };

    bool blockedByRepeat(int action);
    void typeKey(int action);
    XmlNode* variablesElement();

    XmlDocument* variables;
    bool active = false;
    float clock = 0;
    std::vector<RepeatBlock> repeatBlocks;
    Texture* background = nullptr;
    Font* font = nullptr;
    std::string command;
    std::function<bool(const std::string&)> commandHandler;
};

// The character a key's action code types, as the key table gives it (small
// letters, digits, space and the control characters 8, 9, 13, 27, 127); 0 for
// actions that type nothing.
char characterOfAction(int action);
