// Lights and fog: the choice of GL light indices, switching lights on and off
// with GL_LIGHTING, the parameters each kind of light sets, and the fog and
// ambient slots.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/Light.h"
#include "engine/Vertex.h"
#include "tests/support/EngineHarness.h"

namespace {

class LightEngine : public HarnessEngine {
public:
    using HarnessEngine::HarnessEngine;
    // Returns the engine's lights vector by value, including the null positions that deleted
    // lights leave, so a test can compare the whole list.
    std::vector<Light*> listed() const { return lights; }
};

// Reads a four-float parameter of GL light `index`; the -9 fill shows any component GL did not
// write.
std::array<float, 4> lightVector(int index, GLenum name) {
    std::array<float, 4> v = {-9, -9, -9, -9};
    glGetLightfv(GL_LIGHT0 + index, name, v.data());
    return v;
}

// Reads a one-float parameter of GL light `index`, with -9 left when GL writes nothing.
float lightValue(int index, GLenum name) {
    float v = -9;
    glGetLightfv(GL_LIGHT0 + index, name, &v);
    return v;
}

// Builds a description whose position, direction, colour and attenuation values all differ, so
// each GL parameter can be traced back to its field; the tests use type 0 as directional, 1 as
// spot and 2 as point.
LightDesc describe(int type) {
    LightDesc d = {};
    d.type = type;
    d.position[0] = 4;
    d.position[1] = 5;
    d.position[2] = 6;
    d.direction[0] = 1;
    d.direction[1] = 2;
    d.direction[2] = 3;
    d.colour[0] = 0.5f;
    d.colour[1] = 0.25f;
    d.colour[2] = 1;
    d.extent = 700;
    d.constantAttenuation = 0.75f;
    d.linearAttenuation = 0.125f;
    return d;
}

}  // namespace

TEST(Lights, IndicesReuseFreedPositionsAndAppendAtTheEnd) {
    LightEngine engine([](Engine& e) {
        auto& self = static_cast<LightEngine&>(e);
        Light* a = self.createLight();
        Light* b = self.createLight();
        Light* c = self.createLight();
        EXPECT_EQ(a->getIndex(), 0);
        EXPECT_EQ(b->getIndex(), 1);
        EXPECT_EQ(c->getIndex(), 2);

        delete b;
        // d is appended at position 3 yet takes index 1, the free position whose index no live
        // light holds, so the list becomes {a, null, c, d}.
        Light* d = self.createLight();
        EXPECT_EQ(d->getIndex(), 1);
        EXPECT_EQ(self.listed(), (std::vector<Light*>{a, nullptr, c, d}));

        // Position 1 is empty but light d holds index 1; position 0 is free.
        delete a;
        Light* e2 = self.createLight();
        EXPECT_EQ(e2->getIndex(), 0);
        // Positions 0 and 1 are empty and both indices are taken: use the length.
        Light* f = self.createLight();
        // When f is made the list is {null, null, c, d, e2}, and indices 0 and 1 are held by e2
        // and d, so f takes the length 5 and the list grows to 6.
        EXPECT_EQ(f->getIndex(), 5);
        EXPECT_EQ(self.listed().size(), 6u);
    });
    ASSERT_TRUE(runEngine(engine));
}

TEST(Lights, LightingGoesOffWithTheLastEnabledLight) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        LightDesc d = describe(2);
        Light* first = createLight(&d);
        Light* second = createLight(&d);
        engine.setLight(first, true);
        engine.setLight(second, true);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

        // With second still on, GL_LIGHTING stays enabled; only switching off the last enabled
        // light disables it.
        engine.setLight(first, false);
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        engine.setLight(second, false);
        EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

        // Destroying a light leaves its GL light on, but it no longer counts.
        engine.setLight(first, true);
        engine.setLight(second, true);
        delete first;
        engine.setLight(second, false);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    }));
}

TEST(Lights, EachKindSetsItsOwnParameters) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        // An identity modelview makes GL store positions and directions as given, apart from the
        // engine's sign changes.
        engine.setMatrixMode(MatrixMode::modelView);
        engine.loadIdentity();
        LightDesc directional = describe(0), spot = describe(1), point = describe(2);
        Light* lights[3] = {createLight(&directional), createLight(&spot), createLight(&point)};
        for (Light* light : lights) engine.setLight(light, true);

        using V = std::array<float, 4>;
        // Directions have x and y negated, z kept.
        EXPECT_EQ(lightVector(0, GL_POSITION), (V{-1, -2, 3, 0}));
        // The diffuse colour is the description's colour with alpha 1.
        EXPECT_EQ(lightVector(0, GL_DIFFUSE), (V{0.5f, 0.25f, 1, 1}));

        EXPECT_EQ(lightVector(1, GL_POSITION), (V{4, 5, 6, 1}));
        std::array<float, 4> direction = lightVector(1, GL_SPOT_DIRECTION);
        EXPECT_EQ(direction[0], -1);
        EXPECT_EQ(direction[1], -2);
        EXPECT_EQ(direction[2], 3);
        // The cutoff of 45 and exponent of 25 do not come from the description, and a spot light
        // writes constant attenuation only.
        EXPECT_EQ(lightValue(1, GL_SPOT_CUTOFF), 45);
        EXPECT_EQ(lightValue(1, GL_SPOT_EXPONENT), 25);
        EXPECT_EQ(lightValue(1, GL_CONSTANT_ATTENUATION), 0.75f);
        EXPECT_EQ(lightValue(1, GL_LINEAR_ATTENUATION), 0);  // GL's default

        EXPECT_EQ(lightVector(2, GL_POSITION), (V{4, 5, 6, 1}));
        // A point light writes linear attenuation only, and a cutoff of 180 means it has no spot
        // cone.
        EXPECT_EQ(lightValue(2, GL_LINEAR_ATTENUATION), 0.125f);
        EXPECT_EQ(lightValue(2, GL_CONSTANT_ATTENUATION), 1);  // GL's default
        EXPECT_EQ(lightValue(2, GL_SPOT_CUTOFF), 180);

        // The last light switched on decides the front material.
        V ambient{}, diffuse{};
        // The point light was switched on last, so the front material's ambient and diffuse both
        // take its colour (0.5, 0.25, 1).
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient.data());
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse.data());
        EXPECT_EQ(ambient, (V{0.5f, 0.25f, 1, 1}));
        EXPECT_EQ(diffuse, (V{0.5f, 0.25f, 1, 1}));
    }));
}

// GL transforms a light position by the modelview current when it is set, so a light at the origin
// after translate(10, 0, 0) is stored at (10, 0, 0, 1).
TEST(Lights, PositionsGoThroughTheCurrentModelview) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setMatrixMode(MatrixMode::modelView);
        engine.loadIdentity();
        engine.translate(10, 0, 0);
        LightDesc d = describe(2);
        d.position[0] = d.position[1] = d.position[2] = 0;
        engine.setLight(createLight(&d), true);
        EXPECT_EQ(lightVector(0, GL_POSITION), (std::array<float, 4>{10, 0, 0, 1}));
    }));
}

TEST(Lights, UnknownKindSwitchesOnWithTheOldParameters) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        LightDesc point = describe(2);
        Light* light = createLight(&point);
        engine.setLight(light, true);
        engine.setLight(light, false);
        // getDesc edits the light's description in place; with the unknown type 5, setLight only
        // enables the light, so GL keeps the point light's diffuse red of 0.5 instead of the new
        // 0.
        light->getDesc()->type = 5;
        light->getDesc()->colour[0] = 0;
        engine.setLight(light, true);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        EXPECT_EQ(lightVector(0, GL_DIFFUSE)[0], 0.5f);  // from the point light
    }));
}

TEST(Lights, DescriptionsAreCopiedWhole) {
    ASSERT_TRUE(runInEngine([](Engine&) {
        LightDesc d = describe(1);
        Light* light = createLight(&d);
        d.position[0] = 99;  // the light holds its own copy
        EXPECT_EQ(light->getDesc()->position[0], 4);
        EXPECT_EQ(light->getDesc()->extent, 700);
        EXPECT_EQ(light->getDesc()->linearAttenuation, 0.125f);
        light->getDesc()->position[0] = 1;  // editable in place
        EXPECT_EQ(light->getDesc()->position[0], 1);
        // A light made without a description has every field zero, as its type and colour show.
        Light blank(3);
        EXPECT_EQ(blank.getDesc()->type, 0);
        EXPECT_EQ(blank.getDesc()->colour[2], 0);
    }));
}

// The sign of the direction shows on screen: a red light shining on a face
// lights it fully, from behind only the ambient part remains.
TEST(Lights, DirectionalLightShinesAlongItsDirection) {
    struct Case {
        float z;
        uint32_t rgb;
    };
    // z = 1 lights the face fully red. For z = -1, 0x33 is 0.2 of 255: GL's default light model
    // ambient of 0.2 times the red material.
    const Case cases[] = {{1, 0xFF0000u}, {-1, 0x330000u}};
    for (const Case& c : cases) {
        // The lambda captures c by reference, so each engine run checks its own case.
        ASSERT_TRUE(runInEngine([&](Engine& engine) {
            engine.setClearColor(0);
            engine.clear(ClearFlag::colour);
            engine.setMatrixMode(MatrixMode::projection);
            engine.loadIdentity();
            engine.setMatrixMode(MatrixMode::modelView);
            engine.loadIdentity();
            // Depth, culling and texturing are off, so only lighting decides the pixel colour.
            engine.setRenderState(RenderState::depth, RenderState::depthOff);
            engine.setRenderState(RenderState::culling, RenderState::cullOff);
            engine.setRenderState(RenderState::texturing, RenderState::texturingOff);
            LightDesc d = {};
            d.type = 0;
            d.direction[2] = c.z;
            d.colour[0] = 1;
            engine.setLight(createLight(&d), true);
            Vertex quad[3] = {};
            // The corners (-1, -1), (3, -1) and (-1, 3) cover the whole clip square from -1 to 1,
            // so with identity matrices pixel (32, 32) lies inside the triangle.
            const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
            for (int i = 0; i < 3; ++i) {
                quad[i].x = corners[i][0];
                quad[i].y = corners[i][1];
                // Every normal points along +z, so whether the light lands on the front or the
                // back depends only on the sign of direction z.
                quad[i].nz = 1;
                // White vertex colour, so the lit result is the light's colour scaled by lighting
                // alone.
                quad[i].colour = ~0u;
            }
            engine.drawTriangle(quad);
            // A distance of at most 1 per channel allows for rounding in the lighting.
            EXPECT_LE(channelDistance(readRgb(32, 32), c.rgb), 1)
                << std::hex << readRgb(32, 32) << " for z " << c.z;
        }));
    }
}

TEST(Fog, SlotsReachGl) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setFogStart(10);
        engine.setFogEnd(250);
        engine.setFogDensity(0.5f);
        engine.setFogColor(0.25f, 0.5f, 0.75f);
        // setAmbientLight writes GL_LIGHT_MODEL_AMBIENT, read back below with the fog values.
        engine.setAmbientLight(0.1f, 0.2f, 0.3f);
        float start = 0, end = 0, density = 0;
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        glGetFloatv(GL_FOG_DENSITY, &density);
        EXPECT_EQ(start, 10);
        EXPECT_EQ(end, 250);
        EXPECT_EQ(density, 0.5f);
        std::array<float, 4> colour{}, ambient{};
        glGetFloatv(GL_FOG_COLOR, colour.data());
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
        // The fog colour and ambient are given three components each, and GL reports alpha 1 for
        // both.
        EXPECT_EQ(colour, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}));
        EXPECT_EQ(ambient, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1}));
    }));
}
