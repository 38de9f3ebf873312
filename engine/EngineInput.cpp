// Engine input: the key-binding table, event polling, held keys and buttons
// turned into action codes, the quit key, the pointer position and image.
#include <SDL/SDL.h>

#include "engine/Engine.h"

namespace {

// Mouse-button mask bits of SDL_GetMouseState.
constexpr uint8_t leftButton = SDL_BUTTON(SDL_BUTTON_LEFT);
constexpr uint8_t rightButton = SDL_BUTTON(SDL_BUTTON_RIGHT);

}  // namespace

void Engine::fillKeyBindings() {
    // Action codes 0 and 1 are the mouse buttons and have no key.
    keyBindings.clear();
    keyBindings[2] = SDLK_BACKSPACE;
    keyBindings[3] = SDLK_TAB;
    keyBindings[4] = SDLK_RETURN;
    keyBindings[5] = SDLK_ESCAPE;
    keyBindings[6] = SDLK_SPACE;
    for (int digit = 0; digit < 10; ++digit) keyBindings[7 + digit] = SDLK_0 + digit;
    for (int letter = 0; letter < 26; ++letter) keyBindings[17 + letter] = SDLK_a + letter;
    keyBindings[43] = SDLK_DELETE;
    keyBindings[44] = SDLK_KP_DIVIDE;
    keyBindings[45] = SDLK_KP_MULTIPLY;
    keyBindings[46] = SDLK_KP_MINUS;
    keyBindings[47] = SDLK_KP_PLUS;
    for (int digit = 0; digit < 10; ++digit) keyBindings[48 + digit] = SDLK_KP0 + digit;
    keyBindings[58] = SDLK_CLEAR;
    keyBindings[59] = SDLK_PAUSE;
    keyBindings[60] = SDLK_UP;
    keyBindings[61] = SDLK_DOWN;
    keyBindings[62] = SDLK_RIGHT;
    keyBindings[63] = SDLK_LEFT;
    keyBindings[64] = SDLK_INSERT;
    keyBindings[65] = SDLK_HOME;
    keyBindings[66] = SDLK_END;
    for (int key = 0; key < 15; ++key) keyBindings[67 + key] = SDLK_F1 + key;
    keyBindings[82] = SDLK_RSHIFT;
    keyBindings[83] = SDLK_LSHIFT;
    keyBindings[84] = SDLK_RCTRL;
    keyBindings[85] = SDLK_LCTRL;
    // 86 is not bound.
    keyBindings[87] = SDLK_HELP;
    keyBindings[88] = SDLK_PRINT;
    keyBindings[89] = SDLK_MENU;
    // Page Down and Page Up come after the other keys, not beside Home and End.
    keyBindings[90] = SDLK_PAGEDOWN;
    keyBindings[91] = SDLK_PAGEUP;
}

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
            break;
        case SDL_QUIT: quitRequested = true; break;
        default: break;
        }
    }
    handleKeys();
}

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
    auto held = [&](int key) { return key > 0 && key < keyCount && keys[key] != 0; };

    // An action without a key disables the quit key.
    auto quitBinding = keyBindings.find(quitAction);
    if (quitBinding != keyBindings.end() && held(quitBinding->second)) {
        quitRequested = true;
        return;
    }

    // The left button wins over the right; the middle one is not used.
    if (buttons & leftButton)
        onAction(0);
    else if (buttons & rightButton)
        onAction(1);

    // While an overlay is active, keys reach only the overlay.
    for (const auto& [action, key] : keyBindings) {
        if (!held(key)) continue;
        if (overlay) {
            if (!overlayIsActive()) onAction(action);
            sendKeyToOverlay(action);
        } else {
            onAction(action);
        }
    }
}

void Engine::setQuitKey(int actionCode) { quitAction = actionCode; }

void Engine::warpMouse(int x, int y) {
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void Engine::showPointer(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void Engine::getMousePosition(int& x, int& y) {
    x = pointerX;
    y = pointerY;
}

void Engine::setCursor(const uint8_t* data, const uint8_t* mask, int hotX, int hotY) {
    SDL_Cursor* cursor =
        SDL_CreateCursor(const_cast<Uint8*>(data), const_cast<Uint8*>(mask), 32, 32, hotX, hotY);
    if (!cursor) return;
    SDL_SetCursor(cursor);
    // The previous cursor of ours is no longer in use; SDL frees the current
    // one when it shuts down.
    if (installedCursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(installedCursor));
    installedCursor = cursor;
}
