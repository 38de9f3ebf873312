// Engine input: the key-binding table, event polling, held keys and buttons
// turned into action codes, the quit key, the pointer position and image.
#include <SDL/SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"

namespace {

// Mouse-button mask bits of SDL_GetMouseState.
constexpr uint8_t leftButton = SDL_BUTTON(SDL_BUTTON_LEFT);
// SDL_BUTTON turns a button number into its bit in the mask, so only the left and right buttons'
// bits are ever tested.
constexpr uint8_t rightButton = SDL_BUTTON(SDL_BUTTON_RIGHT);

}  // namespace

// The table is rebuilt from empty, so calling this again drops whatever bindKey added.
void Engine::fillKeyBindings() {
    // The mouse buttons have no key.
    keyBindings.clear();
    keyBindings[ActionCode::backspace] = SDLK_BACKSPACE;
    keyBindings[ActionCode::tab] = SDLK_TAB;
    keyBindings[ActionCode::returnKey] = SDLK_RETURN;
    keyBindings[ActionCode::escape] = SDLK_ESCAPE;
    keyBindings[ActionCode::space] = SDLK_SPACE;
    // Each run relies on SDL's key codes counting up together with the action codes: digit 3 gives
    // action 10 bound to SDLK_0 + 3.
    for (int digit = 0; digit < 10; ++digit)
        keyBindings[ActionCode::digit0 + digit] = SDLK_0 + digit;
    for (int letter = 0; letter < 26; ++letter)
        keyBindings[ActionCode::letterA + letter] = SDLK_a + letter;
    keyBindings[ActionCode::deleteKey] = SDLK_DELETE;
    keyBindings[ActionCode::keypadDivide] = SDLK_KP_DIVIDE;
    keyBindings[ActionCode::keypadMultiply] = SDLK_KP_MULTIPLY;
    keyBindings[ActionCode::keypadMinus] = SDLK_KP_MINUS;
    keyBindings[ActionCode::keypadPlus] = SDLK_KP_PLUS;
    for (int digit = 0; digit < 10; ++digit)
        keyBindings[ActionCode::keypad0 + digit] = SDLK_KP0 + digit;
    keyBindings[ActionCode::clear] = SDLK_CLEAR;
    keyBindings[ActionCode::pause] = SDLK_PAUSE;
    keyBindings[ActionCode::up] = SDLK_UP;
    keyBindings[ActionCode::down] = SDLK_DOWN;
    keyBindings[ActionCode::right] = SDLK_RIGHT;
    keyBindings[ActionCode::left] = SDLK_LEFT;
    keyBindings[ActionCode::insert] = SDLK_INSERT;
    keyBindings[ActionCode::home] = SDLK_HOME;
    keyBindings[ActionCode::end] = SDLK_END;
    // Fifteen keys: f1 (67) through f15 (81), bound to SDLK_F1 through SDLK_F1 + 14.
    for (int key = 0; key < 15; ++key) keyBindings[ActionCode::f1 + key] = SDLK_F1 + key;
    keyBindings[ActionCode::rightShift] = SDLK_RSHIFT;
    keyBindings[ActionCode::leftShift] = SDLK_LSHIFT;
    keyBindings[ActionCode::rightCtrl] = SDLK_RCTRL;
    keyBindings[ActionCode::leftCtrl] = SDLK_LCTRL;
    // 86 is not bound.
    keyBindings[ActionCode::help] = SDLK_HELP;
    keyBindings[ActionCode::print] = SDLK_PRINT;
    keyBindings[ActionCode::menu] = SDLK_MENU;
    // Page Down and Page Up come after the other keys, not beside Home and End.
    keyBindings[ActionCode::pageDown] = SDLK_PAGEDOWN;
    keyBindings[ActionCode::pageUp] = SDLK_PAGEUP;
}

// Only codes 92 to 94 are bound; any other code is ignored.
void Engine::bindKey(int action) {
    switch (action) {
    case ActionCode::plus: keyBindings[action] = SDLK_PLUS; break;
    case ActionCode::equals: keyBindings[action] = SDLK_EQUALS; break;
    case ActionCode::minus: keyBindings[action] = SDLK_MINUS; break;
    default: break;
    }
}

// Drains SDL's queue, keeping the pointer at the last motion or button position and recording
// presses, then handles held input once per call.
void Engine::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            pointerX = event.motion.x;
            pointerY = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            pointerX = event.button.x;
            pointerY = event.button.y;
            // A click shorter than a frame counts too, read by presses.
            if (event.type == SDL_MOUSEBUTTONDOWN && actionsOnPress &&
                (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT))
                presses.emplace_back(event.button.button == SDL_BUTTON_LEFT
                                         ? ActionCode::leftButton
                                         : ActionCode::rightButton,
                                     (SDL_GetModState() & KMOD_SHIFT) != 0);
            break;
        case SDL_KEYDOWN:
            notePress(event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        case SDL_QUIT: quitRequested = true; break;
        default: break;
        }
    }
    handleKeys();
}

// The first binding whose key matches wins. An unbound key, or any key while actionsOnPress is
// off, records nothing.
void Engine::notePress(int key, bool shifted) {
    if (!actionsOnPress) return;
    for (const auto& [action, bound] : keyBindings) {
        if (bound == key) {
            presses.emplace_back(action, shifted);
            return;
        }
    }
}

// A null keys pointer goes back to SDL's own state and also drops buttons. Only the first byte of
// buttons is read, as the button mask.
void Engine::setHeldInput(const uint8_t* keys, int keyCount, const uint8_t* buttons) {
    heldKeys = keys;
    heldKeyCount = keys ? keyCount : 0;
    heldButtons = keys ? buttons : nullptr;
}

void Engine::handleKeys() {
    if (heldKeys) {
        handleHeldInput(heldKeys, heldKeyCount, heldButtons ? *heldButtons : 0);
        return;
    }
    int keyCount = 0;
    const Uint8* keys = SDL_GetKeyState(&keyCount);
    Uint8 buttons = SDL_GetMouseState(nullptr, nullptr);
    handleHeldInput(keys, keyCount, buttons);
}

void Engine::handleHeldInput(const uint8_t* keys, int keyCount, uint8_t buttons) {
    // Key 0, negative keys and keys at or past keyCount read as not held.
    auto held = [&](int key) { return key > 0 && key < keyCount && keys[key] != 0; };
    std::vector<std::pair<int, bool>> pressed;
    // Swapping empties presses before any onAction runs. Each recorded press is handled at most
    // once, and presses added during this call wait for the next one.
    pressed.swap(presses);

    // An action without a key disables the quit key.
    auto quitBinding = keyBindings.find(quitAction);
    // The quit key fires on a recorded press or while held. Returning early dispatches nothing in
    // this call and discards the swapped-out presses.
    const bool quitPressed =
        quitBinding != keyBindings.end() &&
        std::any_of(pressed.begin(), pressed.end(),
                    [&](const std::pair<int, bool>& press) { return press.first == quitAction; });
    if (quitPressed || (quitBinding != keyBindings.end() && held(quitBinding->second))) {
        quitRequested = true;
        return;
    }

    // The left button wins over the right; the middle one is not used.
    if (buttons & leftButton)
        onAction(ActionCode::leftButton);
    else if (buttons & rightButton)
        onAction(ActionCode::rightButton);

    // While an overlay is active, keys reach only the overlay.
    if (actionsOnPress) {
        // Presses made while the overlay is active are dropped, not kept for later. pressShifted
        // holds each press's Shift only during its own onAction call.
        for (const auto& [action, shifted] : pressed) {
            if (overlayIsActive()) continue;
            pressShifted = shifted;
            onAction(action);
        }
        pressShifted = false;
        if (overlay)
            for (const auto& [action, key] : keyBindings)
                if (held(key)) sendKeyToOverlay(action);
        return;
    }
    // Without press mode, a held bound key calls onAction on every call, so holding it repeats the
    // action each poll.
    for (const auto& [action, key] : keyBindings) {
        if (!held(key)) continue;
        // The overlay gets every held key, and onAction gets it only while the overlay is
        // inactive.
        if (overlay) {
            if (!overlayIsActive()) onAction(action);
            sendKeyToOverlay(action);
        } else {
            onAction(action);
        }
    }
}

// The mouse codes 0 and 1 have no binding, so passing either disables the quit key.
void Engine::setQuitKey(int actionCode) { quitAction = actionCode; }

void Engine::warpMouse(int x, int y) {
    // The Uint16 casts wrap out-of-range values: -1 becomes 65535.
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void Engine::showPointer(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// Gives the position last seen by pollEvents, not the live pointer.
void Engine::getMousePosition(int& x, int& y) {
    x = pointerX;
    y = pointerY;
}

// The cursor is 32 by 32 at one bit per pixel, so data and mask must each hold 128 bytes. On
// failure the current cursor stays.
void Engine::setCursor(const uint8_t* data, const uint8_t* mask, int hotX, int hotY) {
    SDL_Cursor* cursor =
        SDL_CreateCursor(const_cast<Uint8*>(data), const_cast<Uint8*>(mask), 32, 32, hotX, hotY);
    if (!cursor) return;
    SDL_SetCursor(cursor);
    // The previous cursor of ours is no longer in use; SDL frees the current
    // one when it shuts down.
    if (installedCursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(installedCursor));
    // Kept so that the next setCursor call can free it.
    installedCursor = cursor;
}
