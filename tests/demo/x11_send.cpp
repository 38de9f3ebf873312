// A small X11 client for the end-to-end tests: waits for a window by title,
// presses a key in it through XTest, or asks it to close the way a window
// manager does (WM_DELETE_WINDOW).
//
//   x11-send wait TITLE SECONDS
//   x11-send key TITLE KEYSYM [HOLD_MS]   KEYSYM may be a chord: Shift_L+Right
//   x11-send type TITLE TEXT [HOLD_MS]    each character a key of its own
//   x11-send click TITLE X Y [HOLD_MS]    the left button at (X, Y) in the window
//   x11-send close TITLE
//   x11-send geometry TITLE      prints "x y width height" in root coordinates
//   x11-send digest TITLE        prints a digest of the window's pixels
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/demo/ToolSupport.h"

namespace {

// Windows come and go while the tree is walked (other clients, the previous
// show closing): errors about vanished windows are expected and ignored.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

Window waitFor(Display* display, const std::string& title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    for (;;) {
        if (Window w = findByTitle(display, DefaultRootWindow(display), title)) return w;
        if (std::chrono::steady_clock::now() > deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int pressKey(Display* display, Window window, const std::string& chord, int holdMs) {
    // The keys of a chord go down in order and come up in reverse.
    std::vector<KeyCode> codes;
    for (size_t from = 0; from <= chord.size();) {
        size_t plus = chord.find('+', from + 1);
        if (plus == std::string::npos) plus = chord.size();
        const std::string name = chord.substr(from, plus - from);
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) {
            std::fprintf(stderr, "x11-send: unknown key \"%s\"\n", name.c_str());
            return 2;
        }
        codes.push_back(code);
        from = plus + 1;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(codes.size() > 1 ? 30 : 0));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, 0);
        XSync(display, False);
    }
    return 0;
}

// The keys of `text` one after the other, lower-case letters, digits, blanks,
// '.' and '-', each held `holdMs` and let go for as long.
int typeText(Display* display, Window window, const std::string& text, int holdMs) {
    for (char c : text) {
        const std::string name = c == ' '   ? "space"
                                 : c == '.' ? "period"
                                 : c == '-' ? "minus"
                                            : std::string(1, c);
        if (const int status = pressKey(display, window, name, holdMs)) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    }
    return 0;
}

int click(Display* display, Window window, int x, int y, int holdMs) {
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    return 0;
}

// FNV-1a over the pixels' bytes, row by row, without the rows' padding.
int printDigest(Display* display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "x11-send: cannot read the window\n");
        return 1;
    }
    uint64_t hash = 1469598103934665603ull;
    const int rowBytes = image->width * image->bits_per_pixel / 8;
    for (int y = 0; y < image->height; ++y) {
        const unsigned char* row =
            reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line;
        for (int x = 0; x < rowBytes; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
    }
    XDestroyImage(image);
    std::printf("%016llx\n", static_cast<unsigned long long>(hash));
    return 0;
}

int closeWindow(Display* display, Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11-send wait|key|close TITLE [...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11-send: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];
    const double waitSeconds = command == "wait" && argc > 3 ? std::atof(argv[3]) : 10.0;
    Window window = waitFor(display, argv[2], waitSeconds);
    int status = 0;
    if (!window) {
        std::fprintf(stderr, "x11-send: no window titled \"%s\"\n", argv[2]);
        status = 1;
    } else if (command == "key" && argc > 3) {
        status = pressKey(display, window, argv[3], argc > 4 ? std::atoi(argv[4]) : 100);
    } else if (command == "type" && argc > 3) {
        status = typeText(display, window, argv[3], argc > 4 ? std::atoi(argv[4]) : 60);
    } else if (command == "click" && argc > 4) {
        status = click(display, window, std::atoi(argv[3]), std::atoi(argv[4]),
                       argc > 5 ? std::atoi(argv[5]) : 100);
    } else if (command == "digest") {
        status = printDigest(display, window);
    } else if (command == "close") {
        status = closeWindow(display, window);
    } else if (command == "geometry") {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
    } else if (command != "wait") {
        std::fprintf(stderr, "x11-send: unknown command \"%s\"\n", command.c_str());
        status = 2;
    }
    XCloseDisplay(display);
    return status;
}
