/*
 * Helpers for the measuring tools: a depth-first search of the X window tree for a window by its
 * title, and decoding music through MpegStream into interleaved 16-bit stereo samples.
 */
#include "tests/demo/ToolSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "sound/MpegStream.h"

// Checks the window's own name first, then each child depth-first, stopping at the first match.
// Names and child lists from Xlib are released with XFree.
Window findByTitle(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match) return window;
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findByTitle(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

std::vector<int16_t> decodeMusic(const std::vector<uint8_t>& bytes, int rate) {
    std::vector<int16_t> out;
    std::unique_ptr<MpegStream> stream = MpegStream::open(bytes.data(), bytes.size(), rate);
    if (!stream) return out;
    std::vector<float> block(2 * 4096);
    for (;;) {
        // A count below 4096 frames ends the loop. Each float is clamped to [-1, 1] and scaled, so
        // 0.5 gives lrint(16383.5), which is 16384.
        const int got = stream->render(block.data(), 4096);
        for (int i = 0; i < 2 * got; ++i)
            out.push_back(static_cast<int16_t>(
                std::lrint(std::clamp(block[static_cast<size_t>(i)], -1.0f, 1.0f) * 32767.0f)));
        if (got < 4096) break;
    }
    return out;
}
