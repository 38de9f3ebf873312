// Render-state stack: the default set, record, push, pop and the flush of the
// texture states that must follow a newly bound texture.
#include "engine/RenderStateStack.h"

#include "engine/Engine.h"
#include "engine/EngineConstants.h"

namespace {

// The base set, in the order every set keeps and pop re-applies: depth, blend,
// fill, cull, texture, fog, stencil.
const RenderStatePair defaultStates[] = {
    {RenderState::depth, RenderState::depthGreater},
    {RenderState::blend, RenderState::blendOff},
    {RenderState::fill, RenderState::fillSolid},
    {RenderState::culling, RenderState::cullBackCounterClockwise},
    {RenderState::texturing, RenderState::texturingRepeat},
    {RenderState::fog, RenderState::fogOff},
    {RenderState::stencil, RenderState::stencilOff},
};
constexpr int defaultCount = sizeof(defaultStates) / sizeof(defaultStates[0]);

}  // namespace

void RenderStateStack::initialise(Engine& engine) {
    sets.clear();
    pending.clear();
    trackedCount = defaultCount;
    push(engine);
}

void RenderStateStack::record(int type, int value) {
    if (applying) return;
    if (type == RenderState::blend || type == RenderState::texturing)
        pending.push_back({type, value});
    if (sets.empty()) return;
    for (RenderStatePair& pair : sets.back()) {
        if (pair.type == type) {
            pair.value = value;
            return;
        }
    }
}

int RenderStateStack::get(int type) const {
    if (!sets.empty()) {
        for (const RenderStatePair& pair : sets.back())
            if (pair.type == type) return pair.value;
    }
    return RenderState::neutral;
}

void RenderStateStack::push(Engine& engine) {
    if (!sets.empty()) {
        std::vector<RenderStatePair> copy = sets.back();
        sets.push_back(std::move(copy));
        return;
    }
    if (trackedCount == 0) trackedCount = defaultCount;
    sets.emplace_back(defaultStates, defaultStates + trackedCount);
    applying = true;
    for (const RenderStatePair& pair : sets.back()) apply(engine, pair);
    applying = false;
}

void RenderStateStack::pop(Engine& engine) {
    if (sets.size() < 2) return;
    const std::vector<RenderStatePair>& top = sets.back();
    const std::vector<RenderStatePair>& below = sets[sets.size() - 2];
    applying = true;
    for (int i = 0; i < trackedCount; ++i)
        if (below[i].value != top[i].value) apply(engine, below[i]);
    applying = false;
    sets.pop_back();
}

void RenderStateStack::flushPendingTextureStates(Engine& engine) {
    // The list is moved out first: re-applying must not append to it, and a
    // derived engine's setRenderState might set further states of its own.
    std::vector<RenderStatePair> states;
    states.swap(pending);
    applying = true;
    for (const RenderStatePair& pair : states) apply(engine, pair);
    applying = false;
}

void RenderStateStack::apply(Engine& engine, const RenderStatePair& pair) {
    engine.setRenderState(pair.type, pair.value);
}
