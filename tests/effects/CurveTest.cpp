// Key-frame curve: clamping, exact keys, replacement, linear and cubic values
// against hand-computed numbers, and degenerate key sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/Curve.h"

namespace {

// Keys (value @ time): 0 @ 0, 10 @ 1, 30 @ 2, 20 @ 3, added out of order.
void addSampleKeys(Curve& curve) {
    curve.addKey(30, 2);
    curve.addKey(0, 0);
    curve.addKey(20, 3);
    curve.addKey(10, 1);
}

struct Case {
    const char* what;
    int mode;
    float t;
    float expected;
};

// Cubic values worked by hand from the Hermite form with tangents
//   mA = (tB - tA) / (tB - tP) * ((vA - vP) + d),  mB = (tB - tA) / (tN - tA) * ((vN - vB) + d)
// t = 1.5: A = 10@1, B = 30@2, P = 0@0, N = 20@3, d = 20, mA = 15, mB = 5, s = 0.5:
//   10 * 0.5 + 30 * 0.5 + 15 * 0.125 + 5 * (-0.125) = 21.25
// t = 0.5: no predecessor, mA = d = 10, mB = 0.5 * (20 + 10) = 15:
//   10 * 0.5 + 10 * 0.125 + 15 * (-0.125) = 4.375
// t = 2.5: A = 30@2, B = 20@3, P = 10@1, no successor, d = -10, mA = 0.5 * (20 - 10) = 5,
//   mB = d = -10: 30 * 0.5 + 20 * 0.5 + 5 * 0.125 + (-10) * (-0.125) = 26.875
const Case cases[] = {
    {"exact first key", 0, 0, 0},
    {"exact inner key", 0, 1, 10},
    {"exact inner key, cubic", 1, 2, 30},
    {"exact last key", 1, 3, 20},
    {"exact key, other mode", 2, 2, 30},
    {"before first key", 0, -5, 0},
    {"before first key, cubic", 1, -0.001f, 0},
    {"after last key", 0, 7, 20},
    {"after last key, cubic", 1, 1e6f, 20},
    {"after last key, other mode", 2, 4, 20},
    {"linear midpoint", 0, 1.5f, 20},
    {"linear quarter", 0, 2.25f, 27.5f},
    {"cubic, inner segment", 1, 1.5f, 21.25f},
    {"cubic, first segment", 1, 0.5f, 4.375f},
    {"cubic, last segment", 1, 2.5f, 26.875f},
    {"mode 2 between keys", 2, 1.5f, 0},
    {"mode -1 between keys", -1, 0.5f, 0},
};

TEST(CurveTest, EvaluatesTableOfCases) {
    for (const Case& c : cases) {
        Curve curve(c.mode);
        addSampleKeys(curve);
        EXPECT_NEAR(curve.evaluate(c.t), c.expected, 1e-5f) << c.what << " at t = " << c.t;
    }
}

TEST(CurveTest, KeyAtAnExistingTimeReplacesIt) {
    Curve curve(0);
    addSampleKeys(curve);
    curve.addKey(99, 2);
    EXPECT_EQ(curve.keyCount(), 4);
    EXPECT_FLOAT_EQ(curve.evaluate(2), 99);
    // The neighbours now interpolate towards the new value.
    EXPECT_FLOAT_EQ(curve.evaluate(1.5f), 54.5f);
    EXPECT_FLOAT_EQ(curve.evaluate(2.5f), 59.5f);

    // Replacing the first and the last key keeps the ends in place.
    curve.addKey(-1, 0);
    curve.addKey(-3, 3);
    EXPECT_EQ(curve.keyCount(), 4);
    EXPECT_FLOAT_EQ(curve.evaluate(-10), -1);
    EXPECT_FLOAT_EQ(curve.evaluate(10), -3);
}

TEST(CurveTest, FewKeys) {
    Curve empty(1);
    EXPECT_EQ(empty.evaluate(0), 0);
    EXPECT_EQ(empty.evaluate(5), 0);

    for (int mode : {0, 1}) {
        Curve one(mode);
        one.addKey(7, 2);
        for (float t : {-1.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(one.evaluate(t), 7) << t;

        // Two keys: a cubic with no neighbours has both tangents equal to the
        // chord, which is the straight line.
        Curve two(mode);
        two.addKey(10, 1);
        two.addKey(0, 0);
        EXPECT_EQ(two.evaluate(-1), 0);
        EXPECT_EQ(two.evaluate(2), 10);
        EXPECT_NEAR(two.evaluate(0.25f), 2.5f, 1e-5f) << "mode " << mode;
        EXPECT_NEAR(two.evaluate(0.5f), 5.0f, 1e-5f) << "mode " << mode;
    }
}

TEST(CurveTest, CloseKeysNeverDivideByZero) {
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float one = 1.0f;
    const float next = std::nextafter(one, 2.0f);
    for (int mode : {0, 1}) {
        Curve curve(mode);
        curve.addKey(0, 0);
        curve.addKey(1, denormal);
        curve.addKey(5, 2 * denormal);
        curve.addKey(2, one);
        curve.addKey(-2, next);
        curve.addKey(3, 4);
        const float probes[] = {denormal, 1.5f * denormal, 2 * denormal,  0.5f, one, next,
                                1.5f,     3.999f,          std::nanf(""), -0.0f};
        for (float t : probes) {
            const float v = curve.evaluate(t);
            EXPECT_TRUE(std::isfinite(v)) << "mode " << mode << " t " << t;
        }
        EXPECT_EQ(curve.evaluate(denormal), 1);
        EXPECT_EQ(curve.evaluate(next), -2);
    }
}

}  // namespace
