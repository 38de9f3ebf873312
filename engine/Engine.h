// The engine: application framework and fixed-function render device in one
// class. Applications derive from it, override the four hooks and call run().
// The order of the virtual operations below is the slot table of the engine;
// derived classes and tests rely on it, so keep new operations out of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/RenderStateStack.h"
#include "math/Matrix.h"

class Texture;
class Light;
class VertexBuffer;
class IndexBuffer;
class TweakOverlay;
class OffscreenFramebuffer;
struct Vertex;

struct DisplayMode {
    int width;
    int height;
};

struct DeviceInfo {
    std::string api;
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string extensions;
    bool extendedFeatures = false;
    std::vector<DisplayMode> fullscreenModes;
};

struct DeviceCarry;

class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Framework (slots 0 to 22).
    virtual void run(int width, int height, bool fullscreen, const std::string& caption, bool vsync,
                     bool allowExtendedFeatures);
    virtual void onInit();
    virtual void onUpdate(float dtSeconds);
    virtual void onAction(int actionCode);
    virtual void releaseLight(Light* light);
    virtual void releaseTexture(Texture* texture);
    virtual void releaseVertexBuffer(VertexBuffer* buffer);
    virtual void releaseIndexBuffer(IndexBuffer* buffer);
    virtual void onExit();
    virtual void quit();
    virtual int getWidth();
    virtual int getHeight();
    virtual void getDeviceInfo(DeviceInfo& out);
    virtual IndexBuffer* createIndexBuffer(bool systemMemory, int count);
    virtual VertexBuffer* createVertexBuffer(bool systemMemory, int count);
    virtual Texture* createTexture(bool singleLevel, const uint32_t* pixels, int width, int height);
    virtual Light* createLight();
    virtual void releaseAll();
    virtual void setOverlay(TweakOverlay* overlay);
    virtual void setQuitKey(int actionCode);
    virtual void warpMouse(int x, int y);
    virtual void getMousePosition(int& x, int& y);
    virtual void setCursor(const uint8_t* data, const uint8_t* mask, int hotX, int hotY);

    // Render device (slots 23 to 68).
    virtual void setViewport(int x, int y, int width, int height);
    virtual void setMatrixMode(int mode);
    virtual int getMatrixMode();
    virtual Matrix getMatrix();
    virtual void pushMatrix();
    virtual void popMatrix();
    virtual void loadIdentity();
    virtual void loadMatrix(const Matrix& matrix);
    virtual void rotate(float angleDegrees, float x, float y, float z);
    virtual void translate(float x, float y, float z);
    virtual void scale(float x, float y, float z);
    virtual void multMatrix(const Matrix& matrix);
    virtual int getFps();
    virtual int getPrimitiveCount();
    virtual void setClearColor(uint32_t packedColour);
    virtual void clear(int flags);
    virtual void drawLine(const Vertex* v);
    virtual void drawIndexedLines(int firstVertex, int vertexCount, int firstIndex, int indexCount);
    virtual void drawLineStrip(int firstVertex, int vertexCount);
    virtual void drawTriangle(const Vertex* v);
    virtual void drawIndexedTriangles(int firstVertex, int vertexCount, int firstIndex,
                                      int indexCount);
    virtual void drawTriangleStrip(int firstVertex, int vertexCount);
    virtual void setRenderTarget(Texture* target);
    virtual void setVertexBuffer(VertexBuffer* buffer);
    virtual void setIndexBuffer(IndexBuffer* buffer);
    virtual int getTextureStage();
    virtual void setTextureStage(int stage);
    virtual void setTexture(Texture* texture);
    virtual void setStencilRef(int ref);
    virtual void setStencilFuncMask(int mask);
    virtual void setStencilOp(int fail, int depthFail, int depthPass);
    virtual void setStencilWriteMask(unsigned mask);
    virtual void setFogStart(float value);
    virtual void setFogEnd(float value);
    virtual void setFogDensity(float value);
    virtual void setFogColor(float r, float g, float b);
    virtual void setAmbientLight(float r, float g, float b);
    virtual void setLight(Light* light, bool enable);
    virtual void setRenderState(int type, int value);
    virtual int getRenderState(int type);
    virtual void pushRenderStates();
    virtual void popRenderStates();
    virtual void setColorMask(bool r, bool g, bool b, bool a);
    virtual void setFrustum(double left, double right, double bottom, double top, double zNear,
                            double zFar);
    virtual void beginFrame();
    virtual void swapBuffers();

    // Slot 69.
    virtual ~Engine();

    // Not in the slot table.
    // The back buffer's pixels in a rectangle of the window (bars and all)
    // given with a top-left origin, as packed 0xAARRGGBB words, top row
    // first: what this frame has drawn so far.
    std::vector<uint32_t> readPixels(int x, int y, int width, int height);
    // Lays the textures over one screen rectangle with the same coordinates,
    // each added to the picture as Texture::drawRect under the additive blend
    // would add it, nulls left out. Where several texture units can add
    // (GL_COMBINE), a group of up to eight opaque layers is summed in the units
    // and the rectangle filled once; otherwise, or for a single layer, every
    // layer is its own drawRect. The caller sets the blend as for drawRect.
    void drawLayers(Texture* const* layers, int count, int left, int top, int right, int bottom,
                    float uLeft, float vBottom, float uRight, float vTop);
    // How many layers drawLayers sums in one pass (1 when it draws one per pass).
    int layerUnits();
    // Runs `draws` into the back buffer and waits for them, then clears the
    // buffer and puts back every GL state and every state the engine keeps:
    // the driver builds the code for those state combinations now instead of
    // in the frame that first needs them. Nothing drawn is ever shown.
    void warmUp(const std::function<void()>& draws);
    // Keeps the device's state as it is now, above any state kept before:
    // every GL attribute and client attribute (one level of GL's attribute
    // stacks each, held until released) and the render states, texture stage,
    // matrix mode, clear colour and stencil settings the engine keeps.
    // Textures' pictures, buffers and matrices are not part of it.
    void keepDeviceState();
    // Puts back the state kept last, and keeps it still.
    void restoreDeviceState();
    // Puts back the state kept last and forgets it.
    void releaseDeviceState();
    // The device as a frame of a show starts: the state kept last put back
    // (nothing, when none is kept), then the settings frames hand on to the
    // next set from `carry`.
    void startFrameFrom(const DeviceCarry& carry);
    int keptDeviceStates() const { return static_cast<int>(kept.size()); }
    void pollEvents();
    void handleKeys();
    void frame();
    void loadExtensions();
    bool hasExtendedFeatures();
    void setExtendedFeatures(bool on);
    bool getExtendedFeatures() const { return extendedFeatures; }
    const std::map<int, int>& getKeyBindings() const { return keyBindings; }
    const RenderStateStack& getRenderStateStack() const { return renderStates; }
    // Makes run draw every frame into an off-screen framebuffer of run's size
    // instead of the window, which then only carries the GL context and opens
    // small: frames of any size up to the driver's limit, whatever the screen's.
    // readPixels reads the off-screen frame. Call before run.
    void setOffscreen(bool on) { offscreenRequested = on; }
    bool isOffscreen() const { return offscreenRequested; }
    // True when run could not start SDL video or open the window; it then wrote
    // one line to standard error and returned without calling any hook.
    bool failed() const { return runFailed; }
    // Shows or hides the pointer over the window (the show hides it in
    // fullscreen).
    void showPointer(bool visible);
    // The shape of the picture: run draws it into the largest centred area of
    // the window (or off-screen frame) whose sides are in the ratio across :
    // down, and keeps the bars beside or above it black. getWidth and
    // getHeight then answer the picture's size, and the viewport, setViewport,
    // the screen rectangles of Texture::drawRect and drawLayers, and render
    // targets all lie in the picture. 0 : 0, the default, is the whole window.
    // Call before run.
    void setPictureAspect(int across, int down);
    // The size run opened, the window's or the off-screen frame's, bars and
    // all; readPixels reads within it.
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }
    // The picture's top-left corner in the window.
    int getPictureLeft() const { return pictureLeft; }
    int getPictureTop() const { return pictureTop; }
    // Binds the key of one of the actions the table leaves out
    // (ActionCode::plus, equals and minus); any other action changes nothing.
    void bindKey(int action);
    // Makes every bound key act once per press: onAction gets its action once
    // for each time the key went down, read from SDL's event queue, so a
    // press that begins and ends between two frames counts and a key held
    // over many frames acts once; the quit key ends the run on its press the
    // same way; a mouse button's press acts once too, besides the frames it
    // is held in. An attached overlay still gets the held keys in every frame,
    // pacing them itself. Off, the default, keys act in every frame they are
    // held, and a press between two frames is not seen.
    void setActionsOnPress(bool on) { actionsOnPress = on; }
    // While onAction reports a press: whether a Shift key was down when the
    // key went down.
    bool isPressShifted() const { return pressShifted; }
    // Makes handleKeys read the held keys (indexed by SDL key code, keyCount
    // entries) and the mouse-button mask from the caller's arrays instead of
    // SDL's; null keys go back to SDL. For tests and input replays.
    void setHeldInput(const uint8_t* keys, int keyCount, const uint8_t* buttons);

private:
    void fillKeyBindings();
    void stopAfterFailedStart();
    void placePicture();
    bool hasBars() const { return width != windowWidth || height != windowHeight; }
    void clearBars();
    void bindFrame();
    void initialiseExtensions();
    void handleHeldInput(const uint8_t* keys, int keyCount, uint8_t buttons);
    void notePress(int key, bool shifted);
    void applyRenderState(int type, int value);
    void startOverlay();
    void updateOverlay(float dt);
    void shutdownOverlay();
    void drawImmediate(unsigned primitive, const Vertex* v, int count);
    void drawLayerGroup(Texture* const* layers, int count, int left, int top, int right, int bottom,
                        float uLeft, float vBottom, float uRight, float vTop);
    bool overlayIsActive();
    void sendKeyToOverlay(int action);

protected:
    // Framework members.
    bool quitRequested = false;
    uint32_t lastTicks = 0;
    int width = 0;  // the picture's size: the window's unless a picture aspect is set
    int height = 0;
    bool extensionsLoaded = false;
    bool extendedFeatures = false;
    std::vector<IndexBuffer*> indexBuffers;
    std::vector<VertexBuffer*> vertexBuffers;
    std::vector<Texture*> textures;
    std::vector<Light*> lights;
    TweakOverlay* overlay = nullptr;
    std::map<int, int> keyBindings;
    int quitAction = ActionCode::escape;
    int pointerX = 0;
    int pointerY = 0;
    bool runFailed = false;
    const uint8_t* heldKeys = nullptr;
    int heldKeyCount = 0;
    const uint8_t* heldButtons = nullptr;
    bool actionsOnPress = false;
    // Actions whose keys went down since the last frame, with Shift or not.
    std::vector<std::pair<int, bool>> presses;
    bool pressShifted = false;
    void* installedCursor = nullptr;  // SDL_Cursor made by setCursor, freed by SDL_Quit
    bool offscreenRequested = false;
    OffscreenFramebuffer* offscreen = nullptr;  // bound for the whole run when requested
    // A render target larger than the picture is drawn here instead, made
    // when first needed.
    OffscreenFramebuffer* targetFrame = nullptr;
    bool targetFrameBound = false;
    // Where the current render target is drawn, GL's lower-left origin.
    int targetLeft = 0;
    int targetBottom = 0;
    // The picture within the window; width and height above are its size.
    int pictureAcross = 0;
    int pictureDown = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int pictureLeft = 0;
    int pictureTop = 0;

    // Render-device members.
    int matrixMode = MatrixMode::modelView;
    uint32_t clearColour = 0;
    float fps = 0;
    float fpsFrameCount = 0;
    float fpsLastUpdate = 0;
    int primitiveCount = 0;
    RenderStateStack renderStates;
    int stencilRef = 0;
    int stencilMask = 0;
    int currentStage = 0;
    const uint8_t* vertexBase = nullptr;
    const uint8_t* indexBase = nullptr;
    Texture* renderTarget = nullptr;

    // What keepDeviceState keeps beside GL's own stacks.
    struct KeptDevice {
        RenderStateStack renderStates;
        int stage = 0;
        int matrixMode = 0;
        uint32_t clearColour = 0;
        int stencilRef = 0;
        int stencilMask = 0;
    };
    std::vector<KeptDevice> kept;  // the last one is the top
};

// The one engine, set by its constructor; null once it is destroyed.
Engine* currentEngine();
void setCurrentEngine(Engine* engine);
