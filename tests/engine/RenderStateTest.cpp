// Render states: every row of the value table read back from GL, the state
// stack's push and pop, the pending texture states and the stencil slots.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TestEngine.h"

namespace {

// One GL query and the value it should answer.
enum class Query { Enabled, Integer, ClientArray, TextureEnv, TextureParameter, PolygonMode };

struct Expect {
    Query query;
    GLenum name;
    GLint value;
};

struct Row {
    int type;
    int value;
    int stage;
    std::vector<Expect> expected;
};

// Answers with the integer GL reports for one expectation. The result starts at -1, so a query
// kind left out of the switch gives -1, and no expectation in the table uses -1.
GLint readBack(const Expect& e) {
    GLint result = -1;
    switch (e.query) {
    case Query::Enabled:
    // glIsEnabled serves both capabilities and client arrays. Its GLboolean is turned into 1 or 0
    // so it compares with expectations built from true and false.
    case Query::ClientArray: return glIsEnabled(e.name) ? 1 : 0;
    case Query::Integer: glGetIntegerv(e.name, &result); return result;
    // Texture environment and parameter queries read the active unit and the 2D texture bound
    // there. The test therefore selects the row's stage, with its own bound texture, before it
    // reads.
    case Query::TextureEnv: glGetTexEnviv(GL_TEXTURE_ENV, e.name, &result); return result;
    case Query::TextureParameter:
        glGetTexParameteriv(GL_TEXTURE_2D, e.name, &result);
        return result;
    // GL_POLYGON_MODE gives two values, front then back. The mode counts only when both agree;
    // otherwise -1 comes back, so a change to one face alone fails the row.
    case Query::PolygonMode: {
        GLint modes[2] = {-1, -1};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        return modes[0] == modes[1] ? modes[0] : -1;
    }
    }
    return result;
}

// These helpers build the common expectations. colourArray's bool becomes 1 or 0, and wrap reads
// only the S coordinate of the bound texture.
const Expect on(GLenum cap) { return {Query::Enabled, cap, 1}; }
const Expect off(GLenum cap) { return {Query::Enabled, cap, 0}; }
const Expect is(GLenum name, GLint value) { return {Query::Integer, name, value}; }
const Expect colourArray(bool enabled) { return {Query::ClientArray, GL_COLOR_ARRAY, enabled}; }
const Expect environment(GLint mode) { return {Query::TextureEnv, GL_TEXTURE_ENV_MODE, mode}; }
const Expect wrap(GLint mode) { return {Query::TextureParameter, GL_TEXTURE_WRAP_S, mode}; }

// A state set from an opposite starting point, so every expected value is a change.
struct Start {
    // The type and a value that every row of that type is set against first.
    int type;
    int value;
};

}  // namespace

TEST(RenderStates, EveryValueReachesGl) {
    // clang-format off
    const std::vector<Row> rows = {
        {0, 0, 0, {off(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_NEVER)}},
        {0, 1, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_LESS)}},
        {0, 2, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_LEQUAL)}},
        {0, 3, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_EQUAL)}},
        {0, 4, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_GEQUAL)}},
        {0, 5, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_GREATER)}},
        {0, 6, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_NOTEQUAL)}},
        {0, 7, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_ALWAYS)}},
        {0, 99, 0, {on(GL_DEPTH_TEST), is(GL_DEPTH_FUNC, GL_NEVER)}},  // from value 0: kept
        {1, 8, 0, {off(GL_STENCIL_TEST)}},
        {1, 9, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_LESS)}},
        {1, 10, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_LEQUAL)}},
        {1, 11, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_EQUAL)}},
        {1, 12, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_GEQUAL)}},
        {1, 13, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_GREATER)}},
        {1, 14, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_NOTEQUAL)}},
        {1, 15, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_ALWAYS)}},
        {1, GL_NEVER, 0, {on(GL_STENCIL_TEST), is(GL_STENCIL_FUNC, GL_NEVER)}},
        {3, 22, 0, {off(GL_CULL_FACE)}},
        {3, 23, 0, {on(GL_CULL_FACE), is(GL_CULL_FACE_MODE, GL_BACK), is(GL_FRONT_FACE, GL_CCW)}},
        {3, 24, 0, {on(GL_CULL_FACE), is(GL_CULL_FACE_MODE, GL_BACK), is(GL_FRONT_FACE, GL_CW)}},
        {4, 25, 0, {off(GL_BLEND), colourArray(false)}},
        {4, 26, 0, {on(GL_BLEND), colourArray(true), is(GL_BLEND_SRC, GL_SRC_ALPHA), is(GL_BLEND_DST, GL_ONE)}},
        {4, 27, 0, {on(GL_BLEND), colourArray(true), is(GL_BLEND_SRC, GL_ONE), is(GL_BLEND_DST, GL_ONE_MINUS_SRC_COLOR)}},
        {4, 28, 0, {on(GL_BLEND), colourArray(true), is(GL_BLEND_SRC, GL_SRC_ALPHA), is(GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA)}},
        {4, 29, 0, {colourArray(false), off(GL_BLEND)}},
        {4, 30, 0, {on(GL_BLEND), colourArray(true), is(GL_BLEND_SRC, GL_SRC_COLOR), is(GL_BLEND_DST, GL_ONE)}},
        {4, 26, 1, {off(GL_BLEND), colourArray(false), environment(GL_ADD)}},
        {4, 27, 1, {off(GL_BLEND), colourArray(false), environment(GL_COMBINE_ARB),
                    {Query::TextureEnv, GL_COMBINE_RGB_ARB, GL_SUBTRACT_ARB}}},
        {4, 28, 1, {off(GL_BLEND), colourArray(true), environment(GL_MODULATE)}},
        {4, 29, 1, {colourArray(false), {Query::TextureEnv, GL_COMBINE_RGB_ARB, GL_MODULATE}}},
        {4, 30, 1, {off(GL_BLEND), colourArray(false), environment(GL_ADD)}},
        {5, 31, 0, {off(GL_TEXTURE_2D), wrap(GL_REPEAT), off(GL_TEXTURE_GEN_S)}},
        {5, 32, 0, {on(GL_TEXTURE_2D), wrap(GL_CLAMP_TO_EDGE), {Query::TextureParameter, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}}},
        {5, 33, 0, {on(GL_TEXTURE_2D), wrap(GL_REPEAT), {Query::ClientArray, GL_TEXTURE_COORD_ARRAY, 1}}},
        {5, 34, 0, {on(GL_TEXTURE_2D), on(GL_TEXTURE_GEN_S), on(GL_TEXTURE_GEN_T), {Query::ClientArray, GL_TEXTURE_COORD_ARRAY, 0}}},
        {5, 31, 1, {off(GL_TEXTURE_2D)}},
        {5, 33, 1, {on(GL_TEXTURE_2D)}},
        {6, 36, 0, {{Query::PolygonMode, 0, GL_LINE}}},
        {6, 35, 0, {{Query::PolygonMode, 0, GL_FILL}}},
        {7, 37, 0, {off(GL_FOG)}},
        {7, 38, 0, {on(GL_FOG), is(GL_FOG_MODE, GL_LINEAR)}},
        {7, 39, 0, {on(GL_FOG), is(GL_FOG_MODE, GL_EXP)}},
        {7, 40, 0, {on(GL_FOG), is(GL_FOG_MODE, GL_EXP2)}},
        {7, GL_EXP, 0, {on(GL_FOG), is(GL_FOG_MODE, GL_EXP)}},
    };
    // clang-format on
    // Each row starts from a state that differs from what it expects.
    const std::vector<Start> starts = {{0, 0}, {1, 8}, {3, 22}, {4, 25}, {5, 31}, {6, 35}, {7, 37}};

    // The lambda runs inside the engine with a live GL context, and ASSERT_TRUE requires
    // runInEngine to report success. One texture is made per stage, bound there, and given
    // GL_MODULATE, so each stage has its own texture to read parameters from and a known
    // environment to start from.
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        GLuint textures[2];
        glGenTextures(2, textures);
        for (int stage = 0; stage < 2; ++stage) {
            engine.setTextureStage(stage);
            glBindTexture(GL_TEXTURE_2D, textures[stage]);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        for (const Row& row : rows) {
            // The stage is chosen before the start state is applied, so the start state and the
            // row's own state land on the same texture unit.
            engine.setTextureStage(row.stage);
            for (const Start& start : starts) {
                // The start of the row's type is applied first, so each expected value has to be
                // produced by the row itself. For example, row (3, 23) is preceded by (3, 22),
                // which turns culling off. The (0, 99) row skips this and is handled below.
                if (start.type == row.type && !(row.type == 0 && row.value == 99))
                    engine.setRenderState(start.type, start.value);
            }
            // Texturing rows first get mirrored S wrapping and S generation switched on by hand.
            // Row (5, 31, 0) expects GL_REPEAT and generation off, so the engine must set both
            // itself and cannot pass on leftovers.
            if (row.type == 5) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
                glEnable(GL_TEXTURE_GEN_S);
            }
            // Value 0 leaves the depth function at GL_NEVER. Value 99 then switches the depth test
            // on and keeps that function, which is what the row marked "kept" expects.
            if (row.type == 0 && row.value == 99) engine.setRenderState(0, 0);
            engine.setRenderState(row.type, row.value);
            // Each failure names the type, value and stage, and gives the queried GL name in hex.
            for (const Expect& e : row.expected)
                EXPECT_EQ(readBack(e), e.value)
                    << "type " << row.type << " value " << row.value << " stage " << row.stage
                    << " query 0x" << std::hex << e.name;
            // The environment mode changes only where a row expects it.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        // No row made GL reject a call.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Stage 0 is selected again before both textures are deleted.
        engine.setTextureStage(0);
        glDeleteTextures(2, textures);
    }));
}

// Types 2 and 8 keep answering 41 even after 18 is set. Type -1 is accepted without a GL error.
// Value 99 for type 4 is stored but leaves blending off.
TEST(RenderStates, UntrackedAndUnknownTypesChangeNothing) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setRenderState(2, 18);
        engine.setRenderState(8, 41);
        engine.setRenderState(-1, 5);
        engine.setRenderState(4, 99);
        // 41 is also what RunStartsFromTheDefaults reads for these types, so the call to set 18
        // left no trace.
        EXPECT_EQ(engine.getRenderState(2), 41);
        EXPECT_EQ(engine.getRenderState(8), 41);
        EXPECT_EQ(engine.getRenderState(4), 99);  // tracked, recorded, no GL effect
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }));
}

TEST(RenderStates, RunStartsFromTheDefaults) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        // The defaults as (type, value) pairs. The order 0, 4, 6, 3, 5, 7, 1 is the same order in
        // which a pop reapplies states in the pop test below.
        const int defaults[][2] = {{0, 5}, {4, 25}, {6, 35}, {3, 23}, {5, 33}, {7, 37}, {1, 8}};
        for (const auto& pair : defaults)
            EXPECT_EQ(engine.getRenderState(pair[0]), pair[1]) << "type " << pair[0];
        EXPECT_EQ(engine.getRenderState(2), 41);
        EXPECT_EQ(engine.getRenderState(8), 41);
        // Depth 1 means only the base set is on the stack.
        EXPECT_EQ(engine.getRenderStateStack().depth(), 1);

        GLint depthFunc = 0, frontFace = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        // Default depth value 5 maps to GL_GREATER, as row (0, 5) in the value table shows.
        // Culling 23 gives back faces with counter-clockwise front faces, texturing 33 enables
        // GL_TEXTURE_2D, and blend 25, fog 37 and stencil 8 are all off.
        EXPECT_EQ(depthFunc, GL_GREATER);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(frontFace, GL_CCW);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    }));
}

namespace {

using Calls = std::vector<std::pair<int, int>>;

// Every setRenderState that reached the slot while the engine recorded,
// whoever made it, as (type, value).
Calls renderStateCalls(const TestEngine& engine) {
    // Keeps only the recorded renderState operations, in call order, with their two arguments cast
    // to int.
    Calls calls;
    for (const RecordedCall& call : engine.calls)
        if (call.op == RecordedCall::renderState)
            calls.emplace_back(static_cast<int>(call.a), static_cast<int>(call.b));
    return calls;
}

}  // namespace

TEST(RenderStates, PopReappliesOnlyDifferingStatesInTableOrder) {
    // A case lists the setRenderState calls made between push and pop, and the exact calls the pop
    // must make.
    struct Case {
        const char* name;
        Calls changes;    // made between push and pop
        Calls reapplied;  // what the pop must call
    };
    // Pop compares values, not whether a call happened. In "changed and changed back", depth goes
    // 5 to 1 to 5 and nothing is reapplied. In "table order", seven shuffled changes are undone in
    // the fixed order 0, 4, 6, 3, 5, 7, 1.
    const Case cases[] = {
        {"cull off", {{3, 22}}, {{3, 23}}},
        {"equal to the top", {{3, 23}}, {}},
        {"changed and changed back", {{0, 1}, {0, 5}}, {}},
        {"table order, not call order",
         {{1, 9}, {7, 38}, {5, 31}, {3, 24}, {6, 36}, {4, 28}, {0, 7}},
         {{0, 5}, {4, 25}, {6, 35}, {3, 23}, {5, 33}, {7, 37}, {1, 8}}},
        {"untracked types are not restored", {{2, 17}, {8, 42}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh TestEngine per case, so every case starts from the defaults.
        TestEngine engine([&](Engine& e) {
            // The cast assumes the Engine handed to the lambda is this TestEngine.
            auto& self = static_cast<TestEngine&>(e);
            self.pushRenderStates();
            for (const auto& [type, value] : c.changes) self.setRenderState(type, value);
            // Recording covers only the pop, so the changes made before it stay out of the record.
            self.recording = true;
            self.popRenderStates();
            self.recording = false;
            EXPECT_EQ(renderStateCalls(self), c.reapplied) << c.name;
            // After every case the depth state is back at its default of 5, and the stack is down
            // to its base.
            EXPECT_EQ(self.getRenderState(0), 5) << c.name;
            EXPECT_EQ(self.getRenderStateStack().depth(), 1) << c.name;
        });
        // Recording stays off until the lambda turns it on around the pop.
        engine.recording = false;
        ASSERT_TRUE(runEngine(engine));
    }
}

// The inner push captures culling at 22, not the default. Its pop therefore gives back 22 and
// depth 5, and GL follows: culling off, depth function GL_GREATER. Only the outer pop returns
// culling to 23.
TEST(RenderStates, NestedPushesRestoreTheirOwnLevel) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.pushRenderStates();
        engine.setRenderState(3, 22);
        engine.pushRenderStates();
        engine.setRenderState(3, 24);
        engine.setRenderState(0, 7);
        engine.popRenderStates();
        EXPECT_EQ(engine.getRenderState(3), 22);
        EXPECT_EQ(engine.getRenderState(0), 5);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_GREATER);
        engine.popRenderStates();
        EXPECT_EQ(engine.getRenderState(3), 23);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    }));
}

// Popping the base set, even twice, makes no call, keeps depth 1, and keeps the changed value 22
// in place rather than going back to the defaults.
TEST(RenderStates, PopOfTheBaseSetChangesNothing) {
    TestEngine engine([](Engine& e) {
        auto& self = static_cast<TestEngine&>(e);
        self.setRenderState(3, 22);
        self.recording = true;
        self.popRenderStates();
        self.popRenderStates();
        self.recording = false;
        EXPECT_TRUE(renderStateCalls(self).empty());
        EXPECT_EQ(self.getRenderStateStack().depth(), 1);
        EXPECT_EQ(self.getRenderState(3), 22);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    });
    engine.recording = false;
    ASSERT_TRUE(runEngine(engine));
}

TEST(RenderStates, TextureStatesWaitForTheNextBindAndAreFlushedInOrder) {
    TestEngine engine([](Engine& e) {
        auto& self = static_cast<TestEngine&>(e);
        // A 2x2 black-and-white picture used for two separate textures.
        const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
        Texture* first = self.createTexture(false, pixels, 2, 2);
        Texture* second = self.createTexture(false, pixels, 2, 2);
        // The first bind flushes whatever start-up left pending, so the list starts empty.
        self.setTexture(first);
        EXPECT_TRUE(self.getRenderStateStack().pendingTextureStates().empty());

        // Only types 4 and 5 wait, also when the value does not change.
        self.setRenderState(5, 32);
        // Depth is type 0 and is applied at once, so it never enters the list.
        self.setRenderState(0, 1);
        self.setRenderState(4, 26);
        // The same value set twice is queued twice, so the list keeps every call and does not
        // merge repeats.
        self.setRenderState(4, 26);
        const Calls waiting = {{5, 32}, {4, 26}, {4, 26}};
        Calls pending;
        // Copies the pending (type, value) pairs, oldest first, to compare with the calls made.
        for (const RenderStatePair& pair : self.getRenderStateStack().pendingTextureStates())
            pending.emplace_back(pair.type, pair.value);
        EXPECT_EQ(pending, waiting);

        // Binding the second texture re-applies them, oldest first, without
        // recording them again; clamping now holds for the new texture.
        self.recording = true;
        // The bind replays the pending list through setRenderState. The record therefore shows
        // exactly the waiting calls, in order, and afterwards the list is empty rather than
        // refilled.
        self.setTexture(second);
        self.recording = false;
        EXPECT_EQ(renderStateCalls(self), waiting);
        EXPECT_TRUE(self.getRenderStateStack().pendingTextureStates().empty());
        GLint bound = 0, wrapS = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        EXPECT_EQ(static_cast<unsigned>(bound), second->getGlName());
        // Value 32 clamps both S and T to the edge, per the value table, and the flush now applied
        // it to the second texture.
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // A sum of 4.0 expects every channel of the current colour at 1.
        EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);

        // A second bind has nothing left to flush.
        self.clearRecord();
        self.recording = true;
        self.setTexture(first);
        self.recording = false;
        EXPECT_TRUE(renderStateCalls(self).empty());
    });
    engine.recording = false;
    ASSERT_TRUE(runEngine(engine));
}

// Value 33 is queued. Unbinding then flushes it, and 33 switches GL_TEXTURE_2D back on after the
// unbind.
TEST(RenderStates, FlushAfterUnbindTurnsTexturingBackOn) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setRenderState(5, 33);
        engine.setTexture(nullptr);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        // With nothing pending, the unbind stands.
        engine.setTexture(nullptr);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }));
}

// The pop reapplies (4, 25) and (5, 33) itself, but those calls do not join the pending list. Only
// the two direct calls, 28 and 31, wait there, in call order.
TEST(RenderStates, RestoringStatesDoesNotQueueTextureStates) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setTexture(nullptr);  // empties the list left by run's start-up
        engine.pushRenderStates();
        engine.setRenderState(4, 28);
        engine.setRenderState(5, 31);
        engine.popRenderStates();  // re-applies (4, 25) and (5, 33)
        const auto& pending = engine.getRenderStateStack().pendingTextureStates();
        ASSERT_EQ(pending.size(), 2u);
        EXPECT_EQ(pending[0].value, 28);
        EXPECT_EQ(pending[1].value, 31);
    }));
}

// Value 34 turns on sphere-map coordinate generation and disables the coordinate array. The next
// texturing value, 33, must undo both.
TEST(RenderStates, SphereMappingIsSwitchedOffByTheNextTextureState) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setRenderState(5, 34);
        GLint mode = 0;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, GL_SPHERE_MAP);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        engine.setRenderState(5, 33);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    }));
}

// The reference and mask are held by the engine and reach GL only with the next stencil render
// state. So GL_STENCIL_REF is still 0 after setStencilRef(1), and becomes 1 after (1, 11).
TEST(Stencil, ReferenceAndMaskWaitForTheStencilState) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        GLint ref = -1, mask = -1, function = 0;
        engine.setStencilRef(1);
        engine.setStencilFuncMask(0xF0);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        EXPECT_EQ(ref, 0);
        engine.setRenderState(1, 11);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &mask);
        glGetIntegerv(GL_STENCIL_FUNC, &function);
        EXPECT_EQ(ref, 1);
        EXPECT_EQ(mask, 0xF0);
        // Value 11 maps to GL_EQUAL, as row (1, 11) of the value table shows.
        EXPECT_EQ(function, GL_EQUAL);
    }));
}

TEST(Stencil, OperationsAndWriteMask) {
    // Engine operation codes beside the GL operations they must produce: 16 keep, 17 zero, 18
    // replace, 19 increment, 20 decrement, 21 invert.
    struct Case {
        int fail, depthFail, pass;
        GLint glFail, glDepthFail, glPass;
    };
    const Case cases[] = {
        {16, 16, 18, GL_KEEP, GL_KEEP, GL_REPLACE},
        {17, 19, 20, GL_ZERO, GL_INCR, GL_DECR},
        {21, 18, 16, GL_INVERT, GL_REPLACE, GL_KEEP},
    };
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        for (const Case& c : cases) {
            engine.setStencilOp(c.fail, c.depthFail, c.pass);
            GLint fail = 0, depthFail = 0, pass = 0;
            glGetIntegerv(GL_STENCIL_FAIL, &fail);
            glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
            glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass);
            EXPECT_EQ(fail, c.glFail);
            EXPECT_EQ(depthFail, c.glDepthFail);
            EXPECT_EQ(pass, c.glPass);
        }
        // The write mask needs no render state and reaches GL directly.
        engine.setStencilWriteMask(0x0Fu);
        GLint writeMask = 0;
        glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
        EXPECT_EQ(writeMask, 0x0F);
    }));
}

// The stencil slots together: mark a square, then draw only where it is marked.
TEST(Stencil, MarkedPixelsAloneAreDrawn) {
    ASSERT_TRUE(runInEngine([](Engine& engine) {
        engine.setClearColor(0);
        glClearStencil(0);
        engine.clear(0x2 | 0x10);
        // Reference 1 with full masks, so a later "equal" test passes only where the stencil holds
        // exactly 1.
        engine.setStencilRef(1);
        engine.setStencilFuncMask(0xFF);
        engine.setStencilWriteMask(0xFF);
        engine.setStencilOp(16, 16, 18);
        engine.setRenderState(1, 15);  // always pass, write 1
        // The square is marked by clearing rather than drawing. Inside the scissor box the stencil
        // is cleared to 0 and then to 1, so only columns 0 to 31 hold 1.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 32, 64);  // left half
        engine.setClearColor(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glClearStencil(1);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);

        // Stencil "equal"; depth test off (0); culling off (22); texturing off (31). The white
        // triangle then shows only through the marked half.
        engine.setRenderState(1, 11);  // equal to 1
        engine.setRenderState(0, 0);
        engine.setRenderState(3, 22);
        engine.setRenderState(5, 31);
        engine.setMatrixMode(0);
        engine.loadIdentity();
        engine.setMatrixMode(1);
        engine.loadIdentity();
        // Corners (-1, -1), (3, -1) and (-1, 3) under identity matrices make one white triangle
        // that covers the whole [-1, 1] clip square.
        Vertex quad[3] = {};
        quad[0].x = -1;
        quad[0].y = -1;
        quad[0].colour = 0xFFFFFFFFu;
        quad[1].x = 3;
        quad[1].y = -1;
        quad[1].colour = 0xFFFFFFFFu;
        quad[2].x = -1;
        quad[2].y = 3;
        quad[2].colour = 0xFFFFFFFFu;
        engine.drawTriangle(quad);
        // Column 10 lies in the marked left half and is drawn white. Column 50 is unmarked and
        // keeps the black clear colour.
        EXPECT_EQ(readRgb(10, 30), 0xFFFFFFu);
        EXPECT_EQ(readRgb(50, 30), 0u);
    }));
}
