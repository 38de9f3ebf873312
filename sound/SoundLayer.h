// The sound layer's C-style interface: one audio device with a software mixer,
// tracker modules played as songs, MPEG audio played as streams, and a
// spectrum of what is audible. All calls belong on the main thread; mixing
// runs on SDL's audio thread.
//
// Handles are pointers to the layer's own objects. The layer owns every song
// and stream it returns until FSOUND_Stream_Close or FSOUND_Close; handles it
// does not know (never returned, or already closed) are ignored.
#pragma once

#include <cstdint>

class ModuleSong;
class MpegStream;
class SpectrumAnalyser;

// Mode flags for FMUSIC_LoadSongEx and FSOUND_Stream_Open.
constexpr unsigned FSOUND_LOOP_OFF = 0x0001;    // play once (songs loop without it)
constexpr unsigned FSOUND_LOADMEMORY = 0x8000;  // data points at the bytes, not a name

// Channel argument of FSOUND_Stream_Play: any free channel.
constexpr int FSOUND_FREE = -1;

// Where FSOUND_Init sends the mix: the audio device, or no device at all, the
// caller pulling the mix with FSOUND_Render as fast as it likes (for offline
// analysis and capture). The choice applies to the next FSOUND_Init and ends
// with FSOUND_Close; it cannot change while the layer is open.
constexpr int FSOUND_OUTPUT_DEVICE = 0;
constexpr int FSOUND_OUTPUT_NONREALTIME = 1;
bool FSOUND_SetOutput(int output);
// What FSOUND_Init opened: FSOUND_OUTPUT_DEVICE for a device someone may
// hear, FSOUND_OUTPUT_NOSOUND for one that plays in time but silently (SDL's
// dummy driver, the fallback without a sound card) or for no device at all,
// FSOUND_OUTPUT_NONREALTIME for none that plays by itself; -1 while closed.
constexpr int FSOUND_OUTPUT_NOSOUND = 2;
int FSOUND_GetOutput();

// Opens the audio device at `mixRate` Hz, 16-bit stereo, with
// `maxSoftwareChannels` mixer channels; `flags` is reserved. Falls back to a
// silent real-time device without a sound card. False when already open, for
// an unusable rate or channel count, or when no device at all could be
// opened (the layer then accepts every call and plays nothing). With
// non-real-time output no device is opened and nothing mixes until
// FSOUND_Render asks.
bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned flags);
// Stops the device and frees every song, stream and buffer still held.
void FSOUND_Close();

// Non-real-time output only: mixes the next `frames` stereo frames of what
// plays into `out` (interleaved 16-bit, as the device would get them); the
// spectrum then reads the latest of them. The same calls give the same
// samples on every run. False, leaving `out` untouched, with device output
// or while closed.
bool FSOUND_Render(int16_t* out, int frames);

// The volume of what leaves the mix for the device or FSOUND_Render, from 0
// (silence) to 1 (the samples as mixed, the volume FSOUND_Init starts with).
// The spectrum reads the mix before the volume, so it does not change with
// it. False, changing nothing, while closed or for a volume outside 0 to 1.
bool FSOUND_SetOutputVolume(float volume);
// The volume set; 1 while closed.
float FSOUND_GetOutputVolume();

// The spectrum unit (null before FSOUND_Init), and switching it on and off.
SpectrumAnalyser* FSOUND_DSP_GetFFTUnit();
bool FSOUND_DSP_SetActive(SpectrumAnalyser* unit, bool active);
// 512 non-negative band magnitudes of the latest 1024 samples played, lowest
// band first; a full-scale sine centred on a band reads 24.0 there
// (SpectrumAnalyser::fullScaleSine), and nothing caps the values here: the
// sound system caps what it hands out at 1.0. All zero while the unit is
// inactive or the layer is closed. Valid until the next call or FSOUND_Close.
const float* FSOUND_DSP_GetSpectrum();

// Music that makes no sound in its first FSOUND_AUDIBLE_WITHIN seconds (no
// sample reaches FSOUND_AUDIBLE_LEVEL, -60 dBFS) is refused as unplayable by
// both loads below: data that is not music at all can still hold a few
// decodable frames, which give silence.
constexpr int FSOUND_AUDIBLE_WITHIN = 10;
constexpr float FSOUND_AUDIBLE_LEVEL = 0.001f;

// Loads a module from `length` bytes at `data` + `offset` (mode must contain
// FSOUND_LOADMEMORY). The bytes may be freed once this returns. The sample
// list is not supported and is ignored. Null when the data is not a module,
// or a silent one.
ModuleSong* FMUSIC_LoadSongEx(const void* data, int offset, int length, unsigned mode,
                              const int* sampleList, int sampleListCount);
// Plays the song from its beginning (restarting it when it plays already).
bool FMUSIC_PlaySong(ModuleSong* song);
// Stops the song; it stays loaded and can be played again.
bool FMUSIC_StopSong(ModuleSong* song);
// Pauses or resumes the song where it is (FSOUND_SetPaused on its channel).
// False for a song that does not play.
bool FMUSIC_SetPaused(ModuleSong* song, bool paused);
bool FMUSIC_GetPaused(ModuleSong* song);
// The song counterpart of FSOUND_Stream_SetPosition: the next samples are
// exactly those of playing from the beginning to `position` sample frames; a
// song that had played to its end plays on from there.
bool FMUSIC_SetPosition(ModuleSong* song, unsigned position);

// Opens MPEG audio from `length` bytes at `data` + `offset` (mode must contain
// FSOUND_LOADMEMORY). The bytes are read as the stream plays and must stay
// valid until FSOUND_Stream_Close. Null when the data is not MPEG audio, or
// silent MPEG audio.
MpegStream* FSOUND_Stream_Open(const void* data, unsigned mode, int offset, int length);
// Plays the stream on `channel` (FSOUND_FREE: any free one) and returns the
// channel, or -1. A stream that plays already keeps playing; one that has
// ended starts again from its beginning.
int FSOUND_Stream_Play(int channel, MpegStream* stream);
// Stops the stream if it plays and frees it. Safe while the audio plays.
bool FSOUND_Stream_Close(MpegStream* stream);
// Moves the stream to `position` sample frames (at the mix rate) from its
// beginning, playing or not. With non-real-time output the next samples mixed
// are exactly those that playing through from the beginning gives there,
// which costs decoding up to there. On a device the decoder jumps there
// directly, in a millisecond or two, and lands on the same frame; for some
// files its samples then differ from playing through in the last bit. At or
// past the end the stream has ended; a stream that had played to its end
// plays on from there (on any free channel). Safe while the audio plays.
bool FSOUND_Stream_SetPosition(MpegStream* stream, unsigned position);
// The same in milliseconds, rounded to the nearest sample frame.
bool FSOUND_Stream_SetTime(MpegStream* stream, int milliseconds);
// The sample frame the stream's next samples come from; 0 for an unknown stream.
unsigned FSOUND_Stream_GetPosition(MpegStream* stream);
// The channel the stream plays on, or -1 when it does not play.
int FSOUND_Stream_GetChannel(MpegStream* stream);
// Where a listener is in the stream now, in seconds from its beginning: its
// frames handed to the device, each block played from when the one before
// it ends, but not before it was handed over nor later than the device's
// buffer after that (PlaybackSchedule). Between two hand-offs it moves on
// with the clock; while the device is starved it stays at the last frame
// handed; after a move it stays at the new place until that is played. False
// for a stream that does not play or is paused, and without a device playing
// in real time (a silent one keeps time too: FSOUND_GetOutput tells which).
bool FSOUND_Stream_GetHeardTime(MpegStream* stream, double* seconds);
// The same for a song.
bool FMUSIC_GetHeardTime(ModuleSong* song, double* seconds);

// Pauses or resumes what plays on `channel` (as FSOUND_Stream_Play returned
// it): a paused channel adds nothing to the mix, so the spectrum reads
// silence from it, and what it plays keeps its place. The pause ends when
// what plays there ends, is stopped, or something starts on the channel.
// False for a channel that does not exist or while closed.
bool FSOUND_SetPaused(int channel, bool paused);
bool FSOUND_GetPaused(int channel);
