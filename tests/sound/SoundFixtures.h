// Inputs for the sound tests, made when the tests run: sine MP3s encoded by
// the lame command-line tool and a small 4-channel tracker module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

// 16-bit mono WAV bytes of a sine of `frequency` Hz.
std::vector<uint8_t> sineWav(double frequency, double seconds, int sampleRate, double amplitude);

// The MP3 lame makes of sineWav(...); empty when lame fails.
std::vector<uint8_t> sineMp3(const TemporaryFolder& folder, double frequency, double seconds,
                             int sampleRate, double amplitude);

// 16-bit mono WAV bytes of a sine sweeping exponentially from `from` to `to`
// Hz: no stretch of it repeats another, so a sample offset shows.
std::vector<uint8_t> sweepWav(double from, double to, double seconds, int sampleRate,
                              double amplitude);

// The MP3 lame makes of `wav` at 128 kbit/s; empty when lame fails.
std::vector<uint8_t> mp3FromWav(const TemporaryFolder& folder, const std::vector<uint8_t>& wav);

// A 4-channel "M.K." module: one pattern that plays a looped square-wave
// sample on channel 1 from its first row, at speed 6 and 125 BPM (64 rows,
// 7.68 seconds).
std::vector<uint8_t> squareWaveModule();

// Index of the largest of `count` values.
int loudestBand(const float* bands, int count);

// The sample rate an MPEG audio file's first frame header gives, or 0.
int mpegSampleRate(const std::vector<uint8_t>& bytes);
