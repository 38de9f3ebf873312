#include <cmath>
// Vec3 and Matrix: normalising, products, transpose and the camera matrices.
#include <gtest/gtest.h>

#include "math/Matrix.h"
#include "math/Pi.h"
#include "math/Vec3.h"

namespace {

// Row r, column c of a matrix in GL array order.
float at(const Matrix& m, int r, int c) { return m.m[4 * c + r]; }

// Clip coordinates of an eye-space point.
void project(const Matrix& m, float x, float y, float z, float clip[4]) {
    for (int r = 0; r < 4; ++r)
        clip[r] = at(m, r, 0) * x + at(m, r, 1) * y + at(m, r, 2) * z + at(m, r, 3);
}

}  // namespace

TEST(Vec3, NormalizeScalesToUnitLengthAndKeepsZero) {
    Vec3 v{3, 0, 4};
    normalize(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    Vec3 zero{};
    normalize(zero);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
}

TEST(Vec3, NormalizeLengthReturnsTheFormerLength) {
    Vec3 v{0, -2, 0};
    EXPECT_FLOAT_EQ(normalizeLength(v), 2);
    EXPECT_FLOAT_EQ(v.y, -1);

    Vec3 zero{};
    EXPECT_EQ(normalizeLength(zero), 0);
    EXPECT_EQ(zero.y, 0);
}

TEST(Matrix, StartsAsIdentityAndKeepsSetValues) {
    Matrix m;
    EXPECT_EQ(m.initialised, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1 : 0);

    m.m[12] = 4;
    m.setIdentityIfUnset();  // already set: unchanged
    EXPECT_EQ(m.m[12], 4);
    m.initialised = 0;
    m.setIdentityIfUnset();
    EXPECT_EQ(m.m[12], 0);
    EXPECT_EQ(m.initialised, 1);

    Matrix copy = m;
    EXPECT_EQ(copy.initialised, 1);
}

TEST(Matrix, MultiplyIsTheRowByColumnProduct) {
    // A translation by (1, 2, 3) times a scale by 2: scale first, then move.
    Matrix move;
    move.m[12] = 1;
    move.m[13] = 2;
    move.m[14] = 3;
    Matrix grow;
    grow.m[0] = grow.m[5] = grow.m[10] = 2;
    move.multiply(grow);
    EXPECT_EQ(at(move, 0, 0), 2);
    EXPECT_EQ(at(move, 0, 3), 1);
    EXPECT_EQ(at(move, 2, 3), 3);

    Matrix a;
    for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i + 1);
    Matrix b;
    b.m[4] = 1;  // row 0, column 1
    a.multiply(b);
    // Column 1 of a x b = column 1 of a + column 0 of a.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(at(a, r, 1), static_cast<float>(r + 5 + r + 1));
}

TEST(Matrix, MultiplyWithItselfSquares) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i % 7) - 2.0f;
    Matrix expected;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(m, r, k) * at(m, k, c);
            expected.m[4 * c + r] = sum;
        }
    m.multiply(m);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected.m[i]) << i;
}

TEST(Matrix, TransposeSwapsRowsAndColumns) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    Matrix t = transpose(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(at(t, r, c), at(m, c, r));
}

TEST(Matrix, PerspectiveMapsNearToZeroAndFarToOne) {
    for (float aspect : {1.0f, 4.0f / 3.0f, 0.5f}) {
        Matrix m;
        m.setPerspective(0.1f, 1000, 45, aspect);
        float clip[4];
        project(m, 0, 0, -0.1f, clip);
        EXPECT_NEAR(clip[2] / clip[3], 0, 1e-5);
        project(m, 0, 0, -1000, clip);
        EXPECT_NEAR(clip[2] / clip[3], 1, 1e-4);
        // The edge of the 45-degree field of view lands on the viewport edge.
        float edge = std::tan(22.5f * pi<float> / 180);
        project(m, 0, edge * 10, -10, clip);
        EXPECT_NEAR(clip[1] / clip[3], 1, 1e-4);
        project(m, edge * 10 * aspect, 0, -10, clip);
        EXPECT_NEAR(clip[0] / clip[3], 1, 1e-4);
        EXPECT_EQ(m.m[15], 0);
        EXPECT_EQ(m.m[14], -1);
    }
}

TEST(Matrix, LookAtBuildsTheMirroredView) {
    Matrix view = lookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    const float rows[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(at(view, r, c), rows[r][c], 1e-6) << r << "," << c;
    // The eye moves to the origin before the rotation.
    EXPECT_NEAR(at(view, 2, 3), -5, 1e-6);
    EXPECT_NEAR(at(view, 0, 3), 0, 1e-6);
    EXPECT_EQ(at(view, 3, 3), 1);

    // A point p maps to R (p - eye): the target ends up straight ahead.
    Matrix side = lookAt(2, 3, 4, 2, 3, 0, 0, 1, 0);
    float clip[4];
    project(side, 2, 3, 0, clip);
    EXPECT_NEAR(clip[0], 0, 1e-6);
    EXPECT_NEAR(clip[1], 0, 1e-6);
    EXPECT_NEAR(clip[2], -4, 1e-6);
}
