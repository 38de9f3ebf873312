// A lit, spinning cube drawn through the engine: a vertex and an index buffer,
// a directional light, render states saved and restored around the draw.
// Prints the frame rate once a second; Escape or closing the window ends it.
// Tab opens the tweak overlay: typing SPEED 90 and Return sets the spin to 90
// degrees a second.
//
//     spinning-shape [--seconds N]
// --seconds ends the program after N seconds (for unattended runs).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Light.h"
#include "engine/Vertex.h"
#include "engine/VertexBuffer.h"
#include "math/Matrix.h"
#include "overlay/TweakOverlay.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"

namespace {

class SpinningShape : public Engine {
public:
    explicit SpinningShape(float seconds) : runSeconds(seconds), overlay(&variables) {
        // The overlay's commands land below <example><variables/></example>.
        XmlNode* root = new XmlNode;
        root->setKind(XmlNodeKind::Element);
        root->setName("example");
        root->createChild("variables")->setParent(root);
        variables.setRoot(root);
        setOverlay(&overlay);
    }

    void onInit() override {
        buildCube();

        LightDesc sun = {};
        sun.type = LightType::directional;
        sun.direction[0] = 0.4f;
        sun.direction[1] = -0.6f;
        sun.direction[2] = 1.0f;
        sun.colour[0] = 1.0f;
        sun.colour[1] = 0.62f;
        sun.colour[2] = 0.25f;
        light = ::createLight(&sun);
        setAmbientLight(0.12f, 0.15f, 0.25f);

        setClearColor(0xFF141C2Eu);
    }

    void onUpdate(float dt) override {
        clock += dt;
        angle += spinSpeed() * dt;

        clear(ClearFlag::colour | ClearFlag::depth);
        setViewport(0, 0, getWidth(), getHeight());

        Matrix projection;
        projection.setPerspective(0.1f, 100.0f, 45.0f,
                                  static_cast<float>(getWidth()) / getHeight());
        setMatrixMode(MatrixMode::projection);
        loadMatrix(projection);
        setMatrixMode(MatrixMode::modelView);
        loadIdentity();

        pushRenderStates();
        setRenderState(RenderState::depth, RenderState::depthLess);  // nearer surfaces win
        setRenderState(RenderState::texturing, RenderState::texturingOff);
        setRenderState(RenderState::blend, RenderState::blendOff);
        setLight(light, true);  // the light's direction is fixed in view space

        pushMatrix();
        translate(0, 0, -6);
        rotate(angle, 0.3f, 1.0f, 0.2f);
        rotate(angle * 0.5f, 1.0f, 0.0f, 0.0f);
        setVertexBuffer(vertices);
        setIndexBuffer(indices);
        drawIndexedTriangles(0, 24, 0, 36);
        popMatrix();

        setLight(light, false);
        popRenderStates();

        if (getFps() != shownFps) {
            shownFps = getFps();
            std::printf("spinning-shape: %d fps, %d primitives\n", shownFps, getPrimitiveCount());
            std::fflush(stdout);
        }
        if (runSeconds > 0 && clock >= runSeconds) quit();
    }

    void onExit() override { std::printf("spinning-shape: done after %.1f s\n", clock); }

private:
    // Degrees a second: the SPEED variable when set, 40 otherwise.
    float spinSpeed() const {
        XmlNode* speed = variables.root() ? variables.root()->findElement("SPEED") : nullptr;
        XmlAttribute* value = speed ? speed->findAttribute("value") : nullptr;
        return value ? static_cast<float>(value->asFloat()) : 40.0f;
    }

    void buildCube() {
        // Six faces of four vertices each, every face with its own normal.
        static const float faces[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        vertices = createVertexBuffer(false, 24);
        indices = createIndexBuffer(false, 36);
        Vertex* v = static_cast<Vertex*>(vertices->lock());
        uint32_t* index = static_cast<uint32_t*>(indices->lock());
        for (int face = 0; face < 6; ++face) {
            const float* n = faces[face];
            // Two axes spanning the face, chosen so the corners run counter-clockwise
            // seen from outside.
            float a[3] = {n[1], n[2], n[0]};
            float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2],
                          n[0] * a[1] - n[1] * a[0]};
            static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int c = 0; c < 4; ++c) {
                Vertex& out = v[face * 4 + c];
                out.x = n[0] + corners[c][0] * a[0] + corners[c][1] * b[0];
                out.y = n[1] + corners[c][0] * a[1] + corners[c][1] * b[1];
                out.z = n[2] + corners[c][0] * a[2] + corners[c][1] * b[2];
                out.nx = n[0];
                out.ny = n[1];
                out.nz = n[2];
            }
            static const int quad[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i)
                index[face * 6 + i] = static_cast<uint32_t>(face * 4 + quad[i]);
        }
        vertices->unlock();
        indices->unlock();
    }

    float runSeconds;
    XmlDocument variables;
    TweakOverlay overlay;
    float clock = 0;
    float angle = 0;
    int shownFps = -1;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    Light* light = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    float seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = static_cast<float>(std::atof(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: spinning-shape [--seconds N]\n");
            return 2;
        }
    }
    SpinningShape app(seconds);
    app.run(640, 480, false, "spinning shape", true, true);
    return app.failed() ? 1 : 0;
}
