// Tracker modules through libopenmpt. libopenmpt parses the whole module at
// load, so the caller's bytes may go away right after.
#include "sound/ModuleSong.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <vector>

namespace {

// libopenmpt reports every rejected format while probing; data that is not a
// module is an expected case here (it is tried as a stream next), so stay quiet.
void dropLogMessage(const char*, void*) {}

}  // namespace

std::unique_ptr<ModuleSong> ModuleSong::load(const void* data, size_t size, int mixRate,
                                             bool loop) {
    if (!data || size == 0 || mixRate <= 0) return nullptr;
    int error = 0;
    const char* errorMessage = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, dropLogMessage, nullptr,
                                                                openmpt_error_func_ignore, nullptr,
                                                                &error, &errorMessage, nullptr);
    openmpt_free_string(errorMessage);
    if (!module) return nullptr;
    openmpt_module_set_repeat_count(module, loop ? -1 : 0);
    return std::unique_ptr<ModuleSong>(new ModuleSong(module, mixRate));
}

ModuleSong::ModuleSong(openmpt_module* module, int mixRate) : module(module), mixRate(mixRate) {}

ModuleSong::~ModuleSong() { openmpt_module_destroy(module); }

int ModuleSong::render(float* out, int frames) {
    if (ended || frames <= 0) return 0;
    size_t done = openmpt_module_read_interleaved_float_stereo(module, mixRate,
                                                               static_cast<size_t>(frames), out);
    if (done < static_cast<size_t>(frames)) ended = true;
    rendered += static_cast<int64_t>(done);
    return static_cast<int>(done);
}

void ModuleSong::rewind() {
    openmpt_module_set_position_seconds(module, 0.0);
    ended = false;
    rendered = 0;
}

void ModuleSong::seek(int64_t frame) {
    rewind();
    constexpr int block = 4096;
    std::vector<float> discarded(2 * block);
    while (rendered < frame && !ended)
        render(discarded.data(), static_cast<int>(std::min<int64_t>(frame - rendered, block)));
    // Past the end the song has ended; its place is still the frame asked for.
    rendered = std::max(rendered, frame);
}
