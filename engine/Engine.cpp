// Engine lifecycle: construction, run and the main loop, the per-frame routine,
// the object lists with releaseAll, device information, extension loading and
// the current-engine pointer.
#include "engine/Engine.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/CursorImage.h"
#include "engine/EngineConstants.h"
#include "engine/GlDriverResidency.h"
#include "engine/IndexBuffer.h"
#include "engine/Light.h"
#include "engine/OffscreenFramebuffer.h"
#include "engine/SwapInterval.h"
#include "engine/Texture.h"
#include "engine/VertexBuffer.h"
#include "resources/StopSignals.h"

namespace {

Engine* theEngine = nullptr;

// The side of the window that carries the context of an off-screen run.
constexpr int offscreenWindowSize = 256;

// The largest window the screen holds: the desktop's size, or in fullscreen
// the largest mode SDL lists for it. False when any size goes.
bool largestWindow(const SDL_VideoInfo& info, Uint32 flags, int& width, int& height) {
    width = info.current_w;
    height = info.current_h;
    if (flags & SDL_FULLSCREEN) {
        SDL_Rect** modes = SDL_ListModes(info.vfmt, flags);
        if (modes == reinterpret_cast<SDL_Rect**>(-1)) return false;
        for (int i = 0; modes && modes[i]; ++i) {
            width = std::max<int>(width, modes[i]->w);
            height = std::max<int>(height, modes[i]->h);
        }
    }
    return width > 0 && height > 0;
}

// Starts SDL's video subsystem. Of SDL 1.2's video drivers only the X11 one
// gives an OpenGL context; without a display SDL would otherwise fall back to
// a text-terminal driver that takes over the terminal and then cannot do GL.
// A driver the user chose through SDL_VIDEODRIVER is kept. SDL's fatal-signal
// handler is left out: it shuts video down inside the handler, which can
// deadlock in Xlib; Ctrl-C and SIGTERM arrive as a quit event, or, in a
// program that takes them itself (StopSignals), end the loop before the next
// frame.
int startVideo() {
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
}

// Destroys every listed object once. The list is read afresh at each step: a
// destructor calls the engine's release operation, which nulls its own entry.
template <typename T>
void destroyListed(std::vector<T*>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        T* object = list[i];
        if (object) {
            delete object;
            list[i] = nullptr;
        }
    }
    std::vector<T*>().swap(list);
}

template <typename T>
void unlist(std::vector<T*>& list, T* object) {
    if (!object) return;
    for (T*& entry : list) {
        if (entry == object) {
            entry = nullptr;
            return;
        }
    }
}

}  // namespace

Engine* currentEngine() { return theEngine; }

void setCurrentEngine(Engine* engine) { theEngine = engine; }

Engine::Engine() {
    setCurrentEngine(this);
    fillKeyBindings();
}

Engine::~Engine() {
    keyBindings.clear();
    // run has already destroyed the objects through releaseAll; an engine that
    // never ran owns none that a GL context could still release.
    indexBuffers.clear();
    vertexBuffers.clear();
    textures.clear();
    lights.clear();
    if (theEngine == this) theEngine = nullptr;
}

void Engine::run(int width, int height, bool fullscreen, const std::string& caption, bool vsync,
                 bool allowExtendedFeatures) {
    windowWidth = width;
    windowHeight = height;
    placePicture();
    runFailed = false;

    if (startVideo() < 0) {
        std::fprintf(stderr, "Video initialization failed: %s\n", SDL_GetError());
        stopAfterFailedStart();
        return;
    }

    uint8_t cursorData[cursorImageBytes];
    uint8_t cursorMask[cursorImageBytes];
    int hotX = 0;
    int hotY = 0;
    buildCursorImage(cursorData, cursorMask, hotX, hotY);
    setCursor(cursorData, cursorMask, hotX, hotY);

    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info) {
        std::fprintf(stderr, "Video query failed: %s\n", SDL_GetError());
        stopAfterFailedStart();
        return;
    }

    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_OPENGL;
    if (fullscreen) flags |= SDL_FULLSCREEN;
    SDL_WM_SetCaption(caption.c_str(), nullptr);

    // No size is the desktop's: fullscreen then needs no mode switch.
    if (width <= 0 || height <= 0) {
        windowWidth = info->current_w;
        windowHeight = info->current_h;
        placePicture();
    }
    // Off-screen frames need no window of their size: a small one holds the
    // context.
    const int openWidth =
        offscreenRequested ? std::min(windowWidth, offscreenWindowSize) : windowWidth;
    const int openHeight =
        offscreenRequested ? std::min(windowHeight, offscreenWindowSize) : windowHeight;
    if (offscreenRequested) flags &= ~static_cast<Uint32>(SDL_FULLSCREEN);
    // A window larger than the screen is refused before the driver allocates
    // buffers for it (gigabytes for the largest before it fails).
    int screenWidth = 0;
    int screenHeight = 0;
    if (!offscreenRequested && largestWindow(*info, flags, screenWidth, screenHeight) &&
        (openWidth > screenWidth || openHeight > screenHeight)) {
        std::fprintf(stderr, "Video mode %dx%d%s failed: larger than the screen's %dx%d\n",
                     openWidth, openHeight, fullscreen ? " fullscreen" : "", screenWidth,
                     screenHeight);
        stopAfterFailedStart();
        return;
    }
    if (!SDL_SetVideoMode(openWidth, openHeight, info->vfmt->BitsPerPixel, flags)) {
        std::fprintf(stderr, "Video mode %dx%d%s failed: %s\n", openWidth, openHeight,
                     fullscreen ? " fullscreen" : "", SDL_GetError());
        stopAfterFailedStart();
        return;
    }
    keepGlDriverResident();

    // Without GLEW's entry points the engine still draws through GL 1.1, on
    // client memory and one texture unit.
    loadExtensions();
    if (offscreenRequested) {
        offscreen = new OffscreenFramebuffer;
        std::string error;
        if (!offscreen->create(windowWidth, windowHeight, error)) {
            std::fprintf(stderr, "Off-screen frame %dx%d failed: %s\n", windowWidth, windowHeight,
                         error.c_str());
            delete offscreen;
            offscreen = nullptr;
            stopAfterFailedStart();
            return;
        }
    }
    if (hasExtendedFeatures()) setSwapInterval(vsync ? 1 : 0);
    if (!allowExtendedFeatures) setExtendedFeatures(false);

    renderStates.initialise(*this);

    onInit();
    startOverlay();
    quitRequested = false;  // a quit asked for during onInit is dropped
    // A stop signal is not: it ends the run before the next frame, the first
    // included.
    while (!StopSignals::requested()) {
        pollEvents();
        if (StopSignals::requested()) break;
        frame();
        if (quitRequested) break;
    }
    shutdownOverlay();
    overlay = nullptr;

    onExit();
    releaseAll();
    delete targetFrame;
    targetFrame = nullptr;
    delete offscreen;
    offscreen = nullptr;
    SDL_Quit();
    installedCursor = nullptr;
}

void Engine::stopAfterFailedStart() {
    runFailed = true;
    SDL_Quit();
    installedCursor = nullptr;
}

void Engine::frame() {
    Uint32 now = SDL_GetTicks();
    if (lastTicks == 0) lastTicks = now;
    // Unsigned difference: stays right when the tick counter wraps.
    uint32_t elapsed = now - lastTicks;
    float dt = static_cast<float>(elapsed) * 0.001f;
    lastTicks = now;

    float seconds = static_cast<float>(now) * 0.001f;
    fpsFrameCount += 1;
    if (seconds - fpsLastUpdate > 1) {
        fpsLastUpdate = seconds;
        fps = fpsFrameCount;
        fpsFrameCount = 0;
    }

    primitiveCount = 0;
    beginFrame();

    // Forget last frame's target without copying into it, then restore the
    // picture's viewport.
    if (targetFrameBound) {
        targetFrameBound = false;
        bindFrame();
    }
    renderTarget = nullptr;
    setRenderTarget(nullptr);
    clearBars();
    setTextureStage(0);

    onUpdate(dt);
    updateOverlay(dt);
    swapBuffers();
}

void Engine::onInit() {}
void Engine::onUpdate(float) {}
void Engine::onAction(int) {}
void Engine::onExit() {}

void Engine::quit() { quitRequested = true; }

void Engine::setPictureAspect(int across, int down) {
    const bool shaped = across > 0 && down > 0;
    pictureAcross = shaped ? across : 0;
    pictureDown = shaped ? down : 0;
}

void Engine::placePicture() {
    width = windowWidth;
    height = windowHeight;
    if (pictureAcross > 0 && windowWidth > 0 && windowHeight > 0) {
        const long long wide = static_cast<long long>(windowWidth) * pictureDown;
        const long long tall = static_cast<long long>(windowHeight) * pictureAcross;
        if (wide > tall)
            width = std::max(1, static_cast<int>(tall / pictureDown));
        else
            height = std::max(1, static_cast<int>(wide / pictureAcross));
    }
    pictureLeft = (windowWidth - width) / 2;
    pictureTop = (windowHeight - height) / 2;
}

int Engine::getWidth() { return width; }

int Engine::getHeight() { return height; }

void Engine::setOverlay(TweakOverlay* overlay) { this->overlay = overlay; }

void Engine::releaseLight(Light* light) { unlist(lights, light); }

void Engine::releaseTexture(Texture* texture) { unlist(textures, texture); }

void Engine::releaseVertexBuffer(VertexBuffer* buffer) { unlist(vertexBuffers, buffer); }

void Engine::releaseIndexBuffer(IndexBuffer* buffer) { unlist(indexBuffers, buffer); }

void Engine::releaseAll() {
    // Buffers first, then textures, then lights.
    destroyListed(indexBuffers);
    destroyListed(vertexBuffers);
    destroyListed(textures);
    destroyListed(lights);
}

Engine::ObjectMark Engine::markObjects() const {
    return {indexBuffers.size(), vertexBuffers.size(), textures.size(), lights.size()};
}

size_t Engine::listedObjects() const {
    size_t count = 0;
    for (const IndexBuffer* buffer : indexBuffers) count += buffer != nullptr;
    for (const VertexBuffer* buffer : vertexBuffers) count += buffer != nullptr;
    for (const Texture* texture : textures) count += texture != nullptr;
    for (const Light* light : lights) count += light != nullptr;
    return count;
}

namespace {

// Each still listed between the two positions, once: its destructor nulls
// its own entry.
template <typename T>
void destroyBetween(std::vector<T*>& list, size_t from, size_t to) {
    for (size_t i = from; i < to && i < list.size(); ++i) delete list[i];
}

}  // namespace

void Engine::releaseObjectsBetween(const ObjectMark& from, const ObjectMark& to) {
    destroyBetween(indexBuffers, from.indexBuffers, to.indexBuffers);
    destroyBetween(vertexBuffers, from.vertexBuffers, to.vertexBuffers);
    destroyBetween(textures, from.textures, to.textures);
    destroyBetween(lights, from.lights, to.lights);
}

void Engine::getDeviceInfo(DeviceInfo& out) {
    bool startedVideo = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // A GL context is needed for the strings; make a temporary one.
        if (startVideo() < 0)
            std::fprintf(stderr, "Video initialization failed: %s\n", SDL_GetError());
        else if (!SDL_SetVideoMode(640, 480, 32, SDL_OPENGL))
            std::fprintf(stderr, "Video mode 640x480 failed: %s\n", SDL_GetError());
        else
            keepGlDriverResident();
        startedVideo = true;
    }

    auto glString = [](GLenum name) {
        const GLubyte* text = glGetString(name);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    };
    out.api = "OpenGL";
    out.vendor = glString(GL_VENDOR);
    out.renderer = glString(GL_RENDERER);
    out.version = glString(GL_VERSION);
    out.extensions = glString(GL_EXTENSIONS);
    out.extendedFeatures = hasExtendedFeatures();

    // SDL answers null for no modes and -1 for any size; both leave the list empty.
    out.fullscreenModes.clear();
    SDL_PixelFormat format = {};
    format.BitsPerPixel = 32;
    SDL_Rect** modes = SDL_ListModes(&format, SDL_FULLSCREEN | SDL_HWSURFACE);
    if (modes && modes != reinterpret_cast<SDL_Rect**>(-1)) {
        for (int i = 0; modes[i]; ++i) out.fullscreenModes.push_back({modes[i]->w, modes[i]->h});
    }

    if (startedVideo) SDL_Quit();
}

void Engine::initialiseExtensions() {
    if (extensionsLoaded) return;
    // GLEW needs a current context; without one it fails and is tried again
    // at the next call (run's, once the window exists).
    glewExperimental = GL_TRUE;
    if (glewInit() == GLEW_OK) extensionsLoaded = true;
}

void Engine::loadExtensions() {
    initialiseExtensions();
    extendedFeatures = hasExtendedFeatures();
}

bool Engine::hasExtendedFeatures() {
    initialiseExtensions();
    if (!extensionsLoaded) return false;
    // Only the entry points count, not the extension strings.
    return glGenBuffersARB && glDeleteBuffersARB && glBindBufferARB && glBufferDataARB &&
           glMultiTexCoord2fARB && glActiveTextureARB && glClientActiveTextureARB &&
           findSwapInterval();
}

void Engine::setExtendedFeatures(bool on) {
    initialiseExtensions();
    extendedFeatures = on;
    if (on && !hasExtendedFeatures()) extendedFeatures = false;
}
