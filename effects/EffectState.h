// One effect's state saved as a value: a copy of the bytes of the plain
// structure the effect keeps everything in that moves from frame to frame.
// Saving copies it out, restoring copies it back; two saved states compare
// equal when the bytes do. Checkpoints of the whole show are made of these.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

class EffectState {
public:
    EffectState() = default;

    template <typename State>
    static EffectState of(const State& state) {
        static_assert(std::is_trivially_copyable_v<State>, "an effect's state is a plain value");
        EffectState saved;
        saved.bytes.resize(sizeof(State));
        std::memcpy(saved.bytes.data(), &state, sizeof(State));
        return saved;
    }

    // Copies the saved bytes into `state`, which must be of the type saved.
    template <typename State>
    void copyTo(State& state) const {
        static_assert(std::is_trivially_copyable_v<State>, "an effect's state is a plain value");
        assert(bytes.size() == sizeof(State) && "a state goes back only to its own kind of effect");
        if (bytes.size() == sizeof(State)) std::memcpy(&state, bytes.data(), sizeof(State));
    }

    // What the saved state takes, in bytes.
    size_t size() const { return bytes.size(); }

    bool operator==(const EffectState& other) const { return bytes == other.bytes; }
    bool operator!=(const EffectState& other) const { return !(*this == other); }

private:
    std::vector<unsigned char> bytes;
};
