// The engine's render-state sets: a stack of (type, value) pairs for the seven
// tracked state types, and the texture-related states waiting to be re-applied
// at the next texture bind. The stack re-applies states through the engine's
// setRenderState slot, so a derived engine sees every call it makes.
#pragma once

#include <vector>

class Engine;

struct RenderStatePair {
    int type;
    int value;
};

class RenderStateStack {
public:
    // Drops every set, then builds the base set from the defaults and applies it
    // in table order. Called once the GL context exists.
    void initialise(Engine& engine);

    // First step of every setRenderState: remembers the setting in the top set
    // and, for texture-related types, in the pending list. Nothing while the
    // stack is applying states itself.
    void record(int type, int value);

    // The value of the type in the top set; RenderState::neutral for a type the
    // sets do not track.
    int get(int type) const;
    void push(Engine& engine);
    // Re-applies, in table order, the states of the set below the top that
    // differ from the top, then drops the top. The base set is never dropped.
    void pop(Engine& engine);
    // Re-applies the pending texture states, oldest first, and empties the list.
    void flushPendingTextureStates(Engine& engine);

    int depth() const { return static_cast<int>(sets.size()); }
    const std::vector<RenderStatePair>& pendingTextureStates() const { return pending; }

private:
    void apply(Engine& engine, const RenderStatePair& pair);

    int trackedCount = 0;
    std::vector<std::vector<RenderStatePair>> sets;  // the last one is the top
    std::vector<RenderStatePair> pending;
    bool applying = false;
};
