// initstate and setstate hand back the state in use and write the generator's
// position into it first; copying those bytes copies the whole generator. The
// show never replaces the library's default state (the rehearsal switches to
// a scratch one and back), which is 128 bytes.
#include "demo/RandomState.h"

#include <cstdlib>
#include <cstring>

namespace {

// A second state to switch to while the one in use is read or written.
char* scratch() {
    static char state[128];
    static bool made = false;
    if (!made) {
        char* current = initstate(1, state, sizeof state);
        setstate(current);
        made = true;
    }
    return state;
}

}  // namespace

void RandomState::save() {
    char* current = setstate(scratch());
    std::memcpy(saved.data(), current, stateBytes);
    setstate(current);
    valid = true;
}

void RandomState::restore() const {
    if (!valid) return;
    char* current = setstate(scratch());
    std::memcpy(current, saved.data(), stateBytes);
    setstate(current);
}
