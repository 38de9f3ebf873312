// The C library's random generator, whose numbers the effects draw: its state
// saved once and put back as often as needed, so the numbers drawn after a
// restore are those drawn after the save.
#pragma once

#include <array>
#include <cstddef>

class RandomState {
public:
    // Saves the state rand() and random() go on from.
    void save();
    // Makes rand() and random() go on as they went on after save. Nothing
    // happens before a save.
    void restore() const;
    // Two saved states are equal when the generator goes on alike from them.
    bool operator==(const RandomState& other) const {
        return valid == other.valid && saved == other.saved;
    }

private:
    // The library's default state: 128 bytes, the generator's position
    // among them (written by initstate and setstate) included.
    static constexpr size_t stateBytes = 128;
    std::array<char, stateBytes> saved{};
    bool valid = false;
};
