// Channels of a packed 0xAARRGGBB colour as floats: byte x 1/255.
#pragma once

#include <cstdint>

constexpr float channelScale = 1.0f / 255.0f;

inline float redOf(uint32_t colour) { return ((colour >> 16) & 0xFF) * channelScale; }
inline float greenOf(uint32_t colour) { return ((colour >> 8) & 0xFF) * channelScale; }
inline float blueOf(uint32_t colour) { return (colour & 0xFF) * channelScale; }
inline float alphaOf(uint32_t colour) { return ((colour >> 24) & 0xFF) * channelScale; }
