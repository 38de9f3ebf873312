// π, defined once for the whole program, in the precision of the code that
// uses it: pi<float> for the effects and the data builder's art, pi<double>
// for the signal code.
#pragma once

template <typename T>
constexpr T pi = static_cast<T>(3.14159265358979323846264338327950288L);
