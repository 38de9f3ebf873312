// Pi for the tests' own reference values: sine tones, windows and angles. In a
// namespace of its own so that it never meets a pi of the code under test.
#pragma once

namespace tests {

inline constexpr double pi = 3.14159265358979323846;

}  // namespace tests
