// The score of the show's music and its mix. The piece is D minor at about
// 147 beats per minute, in four sections whose first bars fall on the scene
// changes at 11.03, 23.994 and 68 seconds; the cues inside the sections (the
// flash, the fill, the text stabs, the breakdown under the ribbons, the
// build-up) are placed on the sixteenth-note grid nearest to the picture's
// times, or on the picture's times themselves where the grid is too coarse for
// them. The finale from 82 s runs at 150 beats per minute, the overlay's own
// cycle, so that its kicks land where the overlay's picture changes most.
//
// The show reads its beat from 64 spectrum bands 344 Hz apart, so the mix is
// made for them: every kick starts with a broadband knock that fills those
// bands for a few hundredths of a second, and between the kicks the grooves
// keep little sustained energy there (quiet pads, few open hats, a dark bass).
#include "tools/music/MusicComposer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/Timeline.h"
#include "math/Pi.h"
#include "tools/music/BeatGrid.h"
#include "tools/music/DrumMachine.h"
#include "tools/music/EffectSynth.h"
#include "tools/music/Reverb.h"
#include "tools/music/StereoBuffer.h"
#include "tools/music/StereoDelay.h"
#include "tools/music/ToneSynth.h"

namespace music {

namespace {

constexpr double pieceLength = 100.5;  // seconds, silence after the fade
constexpr double fadeStart = 96.5;
constexpr double fadeEnd = 99.0;
// Bus levels into the master.
constexpr float drumLevel = 0.46f;
constexpr float toneLevel = 1.75f;

// Scene changes of the show, in seconds, from its timeline.
constexpr double grooveEntry = timeline::torusStackStart;
constexpr double fullGroove = timeline::objectFanStart;
constexpr double capture = timeline::captureTime;
constexpr double slide = timeline::slideStart;
// Picture cues inside the sections.
constexpr double blobFlood = 10.83;
constexpr double raggedShell = 6.9;
constexpr double torusFlash = 17.136;
constexpr double fillStart = 20.5;
constexpr double fillEnd = 21.5;
constexpr double textFlashes[4] = {29.55, 30.4, 50.1, 50.95};
constexpr double ribbonsStart = 37.6;
// The ribbons leave and the fan is alone again: the kick comes back.
constexpr double fanReturn = 48.5;
constexpr double buildStart = 58.0;

// Cues that must meet their picture within this are placed on the picture's
// time when no sixteenth-note line is that close.
constexpr double cueTolerance = 0.02;

// Beat lengths. The entry section fits 32 beats between its two scene
// changes. The groove's 27 bars run on two grids a hair apart (146.9 and
// 147.7 beats per minute), its 15 bars up to the fan's return and its 12 from
// there to the capture, so that the kick comes back exactly with the fan; the
// tempo changes inside the breakdown, where no drum marks it. The intro uses
// the groove's first tempo.
constexpr int returnBar = 15;
constexpr double grooveBeat = (fanReturn - fullGroove) / (4.0 * returnBar);
constexpr double returnBeat = (capture - fanReturn) / 48.0;
constexpr double entryBeat = (fullGroove - grooveEntry) / 32.0;
// The closing's quiet half stretches its eight bars from the capture to the
// slide, so that the drums return with the slide.
constexpr double quietBeat = (slide - capture) / 32.0;
// The finale's beat: the overlay re-picks its front layers every 12 frames
// and its back layers every 8 at the show's 60 frames per second, so its
// picture repeats every 24 frames, 0.4 s, and changes most on the frame the
// slide starts (every slot that picks then picks together, the first back
// layer opening on it). 150 beats per minute from the slide put every kick on
// that frame.
constexpr double finaleBeat = 24.0 / timeline::beatFrameRate;

// The grids of the sections. The groove has two, the second from the fan's
// return (groove bar 15); the closing has two: the quiet bars 0 to 7 from the
// capture, and the drums from bar 8, which falls on the slide.
BeatGrid introGrid() { return BeatGrid(grooveEntry, grooveBeat); }
BeatGrid entryGrid() { return BeatGrid(grooveEntry, entryBeat); }
BeatGrid grooveGrid() { return BeatGrid(fullGroove, grooveBeat); }
BeatGrid returnGrid() { return BeatGrid(fanReturn, returnBeat); }
BeatGrid quietGrid() { return BeatGrid(capture, quietBeat); }
BeatGrid closingGrid() { return BeatGrid(slide - 32.0 * finaleBeat, finaleBeat); }

// The groove's last bar, cut one beat short of the capture, and the bar the
// closing lands on.
constexpr int grooveLastBar = 26;
constexpr int closingLastBar = 17;

// The groove's grid for one of its bars, and the bar's number on it.
const BeatGrid& grooveBarGrid(const BeatGrid& first, const BeatGrid& second, int bar) {
    return bar < returnBar ? first : second;
}
int grooveBarOn(int bar) { return bar < returnBar ? bar : bar - returnBar; }

// A cue on the grid when a sixteenth-note line lies close enough before or
// after the picture, otherwise on the picture itself.
double cueTime(const BeatGrid& grid, double picture) {
    const double line = grid.snap(picture, cueTolerance);
    return line <= picture + cueTolerance ? line : picture;
}

// Every kick of the piece and the cue hits, from the grids; the composer plays
// its kicks and places its cues from this.
MusicTimes schedule() {
    MusicTimes times;
    const BeatGrid entry = entryGrid(), groove = grooveGrid(), back = returnGrid(),
                   closing = closingGrid();
    for (int beat = 0; beat < 32; ++beat) {
        const double t = entry.at(0, beat * 4);
        if (!(t > fillStart && t < fillEnd)) times.kicks.push_back(t);  // the fill has none
    }
    // The breakdown under the ribbons has none, from their start to the fan's
    // return.
    for (int bar = 0; bar < grooveLastBar; ++bar)
        for (int beat = 0; beat < 4; ++beat) {
            const double t = grooveBarGrid(groove, back, bar).at(grooveBarOn(bar), beat * 4);
            if (t < ribbonsStart || t >= fanReturn) times.kicks.push_back(t);
        }
    for (int bar = 8; bar < closingLastBar; ++bar)
        for (int beat = 0; beat < 4; ++beat) times.kicks.push_back(closing.at(bar, beat * 4));
    times.kicks.push_back(closing.at(closingLastBar));  // the last hit

    times.cues.push_back({"blob flood", blobFlood, blobFlood});
    times.cues.push_back({"torus flash", torusFlash, cueTime(entry, torusFlash)});
    for (double flash : textFlashes)
        times.cues.push_back(
            {"text flash", flash, cueTime(flash < fanReturn ? groove : back, flash)});
    times.cues.push_back({"ribbons", ribbonsStart, cueTime(groove, ribbonsStart)});
    times.cues.push_back({"fan return", fanReturn, back.at(0)});
    times.cues.push_back({"build", buildStart, cueTime(back, buildStart)});
    times.cues.push_back({"capture", capture, capture});
    times.cues.push_back({"closing drums", slide, closing.at(8)});
    return times;
}

using Chord = std::vector<float>;

struct Harmony {
    float root;  // bass note
    Chord pad;   // sustained voicing
    Chord stab;  // bright voicing for stabs and arpeggios
};

// The groove's four-bar loop: D minor, B-flat, F, C.
const Harmony grooveLoop[4] = {
    {38, {57, 62, 65, 69}, {62, 65, 69, 74}},
    {34, {58, 62, 65, 70}, {62, 65, 70, 74}},
    {41, {57, 60, 65, 69}, {60, 65, 69, 72}},
    {36, {55, 60, 64, 67}, {60, 64, 67, 72}},
};

// The entry section, two bars per chord: D minor, B-flat, G minor, A.
const Harmony entryLoop[4] = {
    {38, {57, 62, 65, 69}, {62, 65, 69, 74}},
    {34, {58, 62, 65, 70}, {62, 65, 70, 74}},
    {31, {55, 62, 67, 70}, {62, 67, 70, 74}},
    {33, {57, 61, 64, 69}, {61, 64, 69, 73}},
};

// The closing theme, two bars per chord: B-flat, C, A minor, D minor.
const Harmony closingLoop[4] = {
    {34, {58, 62, 65, 69}, {62, 65, 69, 74}},
    {36, {55, 60, 64, 67}, {60, 64, 67, 72}},
    {33, {57, 60, 64, 69}, {60, 64, 69, 72}},
    {38, {57, 62, 65, 69}, {62, 65, 69, 74}},
};

// A melody as (sixteenth from the phrase start, length in sixteenths, note).
struct MelodyNote {
    int start;
    int length;
    float pitch;
};

// A slow bell figure over the intro pad, six bars before the groove: it
// outlines D minor, B-flat and G minor and stops on the dominant's fifth.
const MelodyNote introFigure[] = {
    {0, 8, 69},  {8, 8, 74},  {16, 12, 76}, {28, 4, 74},  // Dm
    {32, 8, 77}, {40, 8, 74}, {48, 16, 72},               // Bb
    {64, 8, 70}, {72, 8, 69}, {80, 16, 76},               // Gm, A
};

// The lead under the ribbons, eight bars over the groove loop. It enters
// on the upbeat where the ribbons appear.
const MelodyNote ribbonLead[] = {
    {6, 2, 69},    {8, 4, 74},   {12, 2, 76},  {14, 2, 77},                             // Dm
    {16, 6, 77},   {22, 2, 74},  {24, 2, 77},  {26, 2, 79},  {28, 2, 77}, {30, 2, 74},  // Bb
    {32, 6, 72},   {38, 2, 69},  {40, 4, 72},  {44, 4, 77},                             // F
    {48, 8, 76},   {56, 4, 74},  {60, 4, 72},                                           // C
    {64, 6, 74},   {70, 2, 69},  {72, 2, 74},  {74, 2, 76},  {76, 2, 77}, {78, 2, 81},  // Dm
    {80, 6, 82},   {86, 2, 81},  {88, 4, 79},  {92, 4, 77},                             // Bb
    {96, 6, 81},   {102, 2, 79}, {104, 4, 77}, {108, 4, 72},                            // F
    {112, 14, 76},                                                                      // C
};

// The closing theme: sixteen bars in two phrases, the second climbing higher,
// then the bar that resolves it and the landing.
const MelodyNote closingTheme[] = {
    {0, 16, 77},   {16, 8, 74},  {24, 8, 77},                 // Bb
    {32, 16, 79},  {48, 8, 76},  {56, 8, 72},                 // C
    {64, 16, 76},  {80, 8, 72},  {88, 8, 76},                 // Am
    {96, 32, 74},                                             // Dm
    {128, 16, 77}, {144, 8, 74}, {152, 8, 77},                // Bb
    {160, 16, 79}, {176, 8, 81}, {184, 8, 79},                // C
    {192, 16, 76}, {208, 8, 81}, {216, 8, 84},                // Am
    {224, 32, 86},                                            // Dm
    {256, 4, 86},  {260, 4, 81}, {264, 4, 82}, {268, 4, 76},  // Dm, Bb, C
    {272, 24, 74},                                            // Dm
};

// Number of notes of a melody that start before the given bar.
template <size_t count>
size_t notesBefore(const MelodyNote (&notes)[count], int bar) {
    size_t n = 0;
    while (n < count && notes[n].start < bar * 16) ++n;
    return n;
}

Patch padPatch() {
    Patch p;
    p.waveform = Waveform::Saw;
    p.voices = 5;
    p.detune = 22.0f;
    p.width = 0.8f;
    p.amp = Envelope(0.9f, 1.0f, 1.0f, 0.9f);
    p.cutoff = 900.0f;
    p.resonance = 0.8f;
    p.wobbleOctaves = 0.35f;
    p.wobbleRate = 0.11f;
    p.gain = 0.055f;
    return p;
}

Patch bassPatch() {
    Patch p;
    p.waveform = Waveform::Saw;
    p.voices = 2;
    p.detune = 8.0f;
    p.amp = Envelope(0.002f, 0.12f, 0.6f, 0.03f);
    p.filterEnvelope = Envelope(0.001f, 0.06f, 0.0f, 0.05f);
    p.cutoff = 200.0f;
    p.envelopeOctaves = 1.4f;
    p.resonance = 1.1f;
    p.drive = 0.3f;
    p.gain = 0.42f;
    return p;
}

Patch subBassPatch() {
    Patch p;
    p.waveform = Waveform::Triangle;
    p.amp = Envelope(0.25f, 1.0f, 1.0f, 0.6f);
    p.cutoff = 220.0f;
    p.gain = 0.3f;
    return p;
}

Patch pluckPatch() {
    Patch p;
    p.waveform = Waveform::Square;
    p.voices = 2;
    p.detune = 10.0f;
    p.width = 0.6f;
    p.amp = Envelope(0.001f, 0.14f, 0.0f, 0.08f);
    p.filterEnvelope = Envelope(0.001f, 0.07f, 0.0f, 0.05f);
    p.cutoff = 600.0f;
    p.envelopeOctaves = 2.0f;
    p.keyTracking = 0.5f;
    p.resonance = 1.6f;
    p.gain = 0.085f;
    return p;
}

Patch leadPatch() {
    Patch p;
    p.waveform = Waveform::Saw;
    p.voices = 3;
    p.detune = 14.0f;
    p.width = 0.35f;
    p.amp = Envelope(0.008f, 0.4f, 0.75f, 0.18f);
    p.filterEnvelope = Envelope(0.005f, 0.3f, 0.4f, 0.2f);
    p.cutoff = 1200.0f;
    p.envelopeOctaves = 1.8f;
    p.keyTracking = 0.4f;
    p.resonance = 1.2f;
    p.vibratoDepth = 0.18f;
    p.vibratoRate = 5.3f;
    p.vibratoDelay = 0.25f;
    p.gain = 0.13f;
    return p;
}

Patch bellPatch() {
    Patch p;
    p.waveform = Waveform::Triangle;
    p.voices = 2;
    p.detune = 7.0f;
    p.width = 0.5f;
    p.amp = Envelope(0.002f, 0.9f, 0.15f, 1.2f);
    p.filterEnvelope = Envelope(0.001f, 0.25f, 0.2f, 0.5f);
    p.cutoff = 1800.0f;
    p.envelopeOctaves = 2.0f;
    p.keyTracking = 0.5f;
    p.gain = 0.12f;
    return p;
}

Patch stabPatch() {
    Patch p;
    p.waveform = Waveform::Saw;
    p.voices = 7;
    p.detune = 30.0f;
    p.width = 0.9f;
    p.amp = Envelope(0.001f, 0.25f, 0.0f, 0.15f);
    p.filterEnvelope = Envelope(0.001f, 0.12f, 0.2f, 0.2f);
    p.cutoff = 1500.0f;
    p.envelopeOctaves = 2.5f;
    p.resonance = 1.0f;
    p.gain = 0.13f;
    return p;
}

class MusicComposer {
public:
    explicit MusicComposer(int sampleRate);

    std::vector<int16_t> compose();

private:
    void intro();
    void entry();
    void groove();
    void closing();
    std::vector<int16_t> mixDown();

    void kick(double time, float velocity = 1.0f);
    void chord(const Patch& patch, const Chord& notes, double time, float gate, float velocity,
               const Routing& routing, float brightness = 1.0f);
    void rollingBass(const BeatGrid& grid, int bar, float root, float brightness,
                     double until = 1e9);
    void arpeggio(const BeatGrid& grid, int bar, const Chord& notes, float brightness,
                  float velocity);
    void melody(const MelodyNote* notes, size_t count, const BeatGrid& grid, int firstBar,
                const Patch& patch, const Routing& routing, float transpose = 0.0f);
    void stab(double time, const Harmony& harmony, float velocity = 1.0f);

    int rate;
    StereoBuffer drums;  // drums and effects, never ducked
    StereoBuffer tones;  // bass and instruments, ducked by the kick
    StereoBuffer reverbSend;
    StereoBuffer echoSend;
    std::vector<double> kicks;
    double gapStart = 0.0, gapEnd = 0.0;  // the whole mix is silent in between
    DrumMachine drumMachine;
    ToneSynth synth;
    EffectSynth effects;
    const Patch bass = bassPatch();
    const Patch pluck = pluckPatch();
    const Patch stabSound = stabPatch();
    Routing dry, wet, echoing;
    BeatGrid introGrid, entryGrid, grooveGrid, returnGrid, quietGrid, closingGrid;
    const MusicTimes times = schedule();
};

MusicComposer::MusicComposer(int sampleRate)
    : rate(sampleRate),
      drums(sampleRate, static_cast<size_t>(pieceLength * sampleRate)),
      tones(sampleRate, drums.frames()),
      reverbSend(sampleRate, drums.frames()),
      echoSend(sampleRate, drums.frames()),
      drumMachine(0xD121),
      synth(0x5EED),
      effects(0xF00D),
      introGrid(music::introGrid()),
      entryGrid(music::entryGrid()),
      grooveGrid(music::grooveGrid()),
      returnGrid(music::returnGrid()),
      quietGrid(music::quietGrid()),
      closingGrid(music::closingGrid()) {
    drumMachine.setReverbSend(&reverbSend);
    dry.dry = &tones;
    wet = dry;
    wet.reverb = &reverbSend;
    wet.reverbLevel = 0.5f;
    echoing = wet;
    echoing.reverbLevel = 0.25f;
    echoing.echo = &echoSend;
    echoing.echoLevel = 0.35f;
}

void MusicComposer::kick(double time, float velocity) {
    drumMachine.kick(drums, time, velocity * 0.95f);
    kicks.push_back(time);
}

void MusicComposer::chord(const Patch& patch, const Chord& notes, double time, float gate,
                          float velocity, const Routing& routing, float brightness) {
    for (size_t i = 0; i < notes.size(); ++i) {
        Note note;
        note.time = time;
        note.gate = gate;
        note.pitch = notes[i];
        note.velocity = velocity;
        note.pan = notes.size() > 1 ? 0.5f * (2.0f * i / (notes.size() - 1) - 1.0f) : 0.0f;
        note.brightness = brightness;
        synth.play(patch, note, routing);
    }
}

// Three bass notes between the kicks of every beat: the roll that drives the
// groove, with an octave jump at the end of every other beat. Notes from
// `until` on are left out.
void MusicComposer::rollingBass(const BeatGrid& grid, int bar, float root, float brightness,
                                double until) {
    for (int beat = 0; beat < 4; ++beat) {
        for (int step = 1; step < 4; ++step) {
            if (grid.at(bar, beat * 4 + step) >= until) return;
            Note note;
            note.time = grid.at(bar, beat * 4 + step);
            note.gate = static_cast<float>(grid.beat() * 0.2);
            note.pitch = (step == 3 && beat % 2 == 1) ? root + 12.0f : root;
            note.velocity = step == 2 ? 1.0f : 0.8f;
            note.brightness = brightness;
            synth.play(bass, note, dry);
        }
    }
}

void MusicComposer::arpeggio(const BeatGrid& grid, int bar, const Chord& notes, float brightness,
                             float velocity) {
    static const int order[16] = {0, 1, 2, 3, 2, 1, 0, 2, 1, 3, 2, 0, 3, 1, 2, 3};
    for (int step = 0; step < 16; ++step) {
        Note note;
        note.time = grid.at(bar, step);
        note.gate = static_cast<float>(grid.beat() * 0.2);
        note.pitch = notes[order[step] % notes.size()] + 12.0f;
        note.velocity = velocity * (step % 4 == 2 ? 1.0f : 0.7f);
        note.pan = (step % 2 == 0 ? -0.35f : 0.35f);
        note.brightness = brightness;
        synth.play(pluck, note, echoing);
    }
}

void MusicComposer::melody(const MelodyNote* notes, size_t count, const BeatGrid& grid,
                           int firstBar, const Patch& patch, const Routing& routing,
                           float transpose) {
    for (size_t i = 0; i < count; ++i) {
        Note note;
        note.time = grid.at(firstBar, notes[i].start);
        note.gate = static_cast<float>(grid.beat() * 0.25 * notes[i].length * 0.9);
        note.pitch = notes[i].pitch + transpose;
        note.velocity = 1.0f;
        note.pan = 0.1f;
        synth.play(patch, note, routing);
    }
}

// A chord hit for the text flashes: a wide saw chord with its root below,
// a clap, and a reversed swell leading into it.
void MusicComposer::stab(double time, const Harmony& harmony, float velocity) {
    Chord notes = harmony.stab;
    notes.push_back(harmony.root + 24.0f);
    Routing routing = echoing;
    routing.reverbLevel = 0.8f;
    chord(stabSound, notes, time, 0.12f, velocity, routing, 1.4f);
    drumMachine.clap(drums, time, 0.55f * velocity);
    effects.reverseSwell(drums, time, 0.3, 0.12f * velocity);
}

// Intro: a slow pad over a drone while the blob hides; a riser and a ragged
// grain texture as its shell grows; an impact when it floods the volume.
void MusicComposer::intro() {
    const Patch pad = padPatch();
    Routing padRouting = wet;
    padRouting.reverbLevel = 0.7f;
    const double changes[4] = {introGrid.at(-4), introGrid.at(-2), introGrid.at(-1),
                               introGrid.at(-1, 8)};
    const Chord chords[5] = {{50, 57, 60, 64, 65},
                             {46, 53, 57, 62, 65},
                             {43, 50, 53, 57, 58},
                             {45, 52, 55, 62, 64},
                             {45, 52, 55, 61, 64}};
    double from = 0.0;
    for (int i = 0; i < 5; ++i) {
        const double to = i < 4 ? changes[i] : blobFlood;
        chord(pad, chords[i], from, static_cast<float>(to - from), 0.7f, padRouting,
              0.6f + 0.12f * i);
        from = to;
    }
    // Drone on D, swelling in from silence.
    Patch drone = subBassPatch();
    drone.amp = Envelope(3.5f, 1.0f, 1.0f, 0.4f);
    drone.gain = 0.06f;
    Note low;
    low.time = 0.0;
    low.gate = static_cast<float>(blobFlood);
    low.pitch = 38.0f;
    synth.play(drone, low, dry);

    Patch bell = bellPatch();
    bell.gain = 0.07f;
    Routing bellRouting = echoing;
    bellRouting.reverbLevel = 0.8f;
    bellRouting.echoLevel = 0.6f;
    melody(introFigure, sizeof introFigure / sizeof introFigure[0], introGrid, -6, bell,
           bellRouting);

    // The first frame shows the chrome box in full light: the music starts
    // with it, a low boom under a bell chord on D, not out of silence.
    effects.impact(drums, 0.0, 0.3f);
    Patch opening = bellPatch();
    opening.gain = 0.09f;
    chord(opening, {50, 57, 62, 69}, 0.0, 1.2f, 0.9f, bellRouting);

    effects.noiseSweep(drums, 4.5, blobFlood, 300.0, 9000.0, 0.01f, 0.12f);
    effects.toneRiser(tones, 6.2, blobFlood, 62.0f, 86.0f, 0.12f);
    effects.grains(drums, raggedShell, blobFlood, 7.0f, 70.0f, 0.14f);
    effects.reverseSwell(drums, blobFlood, 1.4, 0.15f);
    effects.impact(drums, blobFlood, 0.45f);
    drumMachine.crash(drums, blobFlood, 0.3f);
    Patch hit = stabPatch();
    hit.amp = Envelope(0.001f, 0.8f, 0.0f, 0.6f);
    Routing hitRouting = wet;
    hitRouting.reverbLevel = 0.5f;
    chord(hit, {38, 50, 57, 62, 65, 69}, blobFlood, 0.3f, 0.6f, hitRouting, 0.7f);
}

// Drums and bass enter with the torus scene; a crash and stab on the flash,
// a snare and tom fill under the overlay burst. The kicks come from the
// schedule; between them only a short bass note, a hat and, later, a clap.
void MusicComposer::entry() {
    const BeatGrid& g = entryGrid;
    Patch pad = padPatch();
    pad.amp = Envelope(0.6f, 1.0f, 1.0f, 0.5f);
    pad.cutoff = 600.0f;
    pad.gain *= 0.45f;
    for (int beat = 0; beat < 32; ++beat) {
        const double t = g.at(0, beat * 4);
        const bool inFill = t > fillStart && t < fillEnd;
        const int bar = beat / 4;
        const Harmony& harmony = entryLoop[bar / 2];
        if (!inFill) {
            Note note;
            note.time = g.at(0, beat * 4 + 2);
            note.gate = static_cast<float>(g.beat() * 0.3);
            note.pitch = harmony.root;
            note.brightness = 0.55f + 0.03f * bar;
            synth.play(bass, note, dry);
            drumMachine.closedHat(drums, g.at(0, beat * 4 + 2), 0.45f, 0.2f);
            if (bar >= 4 && beat % 2 == 1) drumMachine.clap(drums, t, 0.55f);
        }
        if (beat % 8 == 0) {
            chord(pad, harmony.pad, t, static_cast<float>(g.bar() * 2 - 0.2), 0.8f, wet,
                  0.6f + 0.05f * bar);
        }
        if (bar >= 4 && beat % 4 == 0)
            arpeggio(g, bar, harmony.stab, 0.45f + 0.05f * (bar - 4), 0.4f);
    }
    // The flash: crash and a stab on the beat that meets it.
    const double flash = cueTime(g, torusFlash);
    drumMachine.crash(drums, flash, 0.45f);
    stab(flash, entryLoop[1], 0.6f);
    // The fill rises to its peak in the middle, where the overlay flashes most.
    int step = 0;
    for (double t = g.snap(fillStart, 0.0); t < fillEnd; t += g.beat() * 0.25, ++step) {
        const float strength =
            0.2f + 0.4f * static_cast<float>(std::sin(pi<double> * (t - fillStart)));
        if (step < 6 || step % 2 == 0) {
            drumMachine.snare(drums, t, strength, step % 2 == 0 ? -0.2f : 0.2f);
        } else {
            const float toms[4] = {52.0f, 48.0f, 45.0f, 41.0f};
            drumMachine.tom(drums, t, strength, toms[std::min((step - 6) / 2, 3)],
                            0.3f - 0.15f * step / 4);
        }
    }
    drumMachine.crash(drums, g.snap(fillEnd, 0.0), 0.6f);
    // Last bar: a sweep up into the groove, and toms rolling down over its
    // second half while the torus scene empties. (Toms sit below the bands
    // the show's beat reads: they leave the camera as it is.)
    effects.noiseSweep(drums, g.at(7), fullGroove, 400.0, 8000.0, 0.01f, 0.12f);
    const float fillToms[4] = {57.0f, 52.0f, 48.0f, 43.0f};
    for (int step = 8; step < 16; ++step)
        drumMachine.tom(drums, g.at(7, step), 0.35f + 0.05f * (step - 8), fillToms[(step - 8) / 2],
                        step % 2 == 0 ? -0.3f : 0.3f);
    effects.reverseSwell(drums, fullGroove, 0.8, 0.2f);
}

// The full groove under the fan scene: 27 bars, stabs on the text flashes, a
// breakdown under the ribbons and a build-up to a silent beat before the
// capture. The pad is quiet and dark and the open hat sparse, so that what the
// spectrum sees between kicks is mostly the hats' and claps' short hits.
//
// The breakdown: from the ribbons' start no kick, bass, clap or hat, only the
// pad opening up, the plucks and the lead; a crash where the ribbons fill the
// screen (bar 12); from bar 13 a snare roll, hats and a riser build back, and
// kick, bass and crash return with the fan at bar 15.
void MusicComposer::groove() {
    const BeatGrid& first = grooveGrid;
    Patch pad = padPatch();
    pad.amp = Envelope(0.6f, 1.0f, 1.0f, 0.35f);  // chords change every bar here
    pad.cutoff = 600.0f;
    pad.gain *= 0.4f;
    Patch openPad = padPatch();  // the breakdown's: brighter, and held over the bar line
    openPad.amp = Envelope(0.5f, 1.0f, 1.0f, 1.2f);
    openPad.cutoff = 800.0f;
    openPad.gain *= 0.55f;
    const Patch lead = leadPatch();
    const int breakdownBar = 8, peakBar = 12, buildBackBar = 13;
    // The build starts on the sixteenth that meets the overlay's build; the
    // arrangement rises from the first whole bar after it.
    const BeatGrid& last = returnGrid;
    const double buildCue = cueTime(last, buildStart);
    const int buildStep =
        static_cast<int>(std::lround((buildCue - last.start()) / (last.beat() * 0.25)));
    const int buildBar = returnBar + (buildStep + 15) / 16;
    const int lastBar = grooveLastBar;
    for (int bar = 0; bar <= lastBar; ++bar) {
        const BeatGrid& g = grooveBarGrid(first, last, bar);
        const int on = grooveBarOn(bar);
        const Harmony& harmony = grooveLoop[bar % 4];
        const bool building = bar >= buildBar;
        const bool breakdown = bar >= breakdownBar && bar < returnBar;
        const float rise =
            building ? static_cast<float>(bar - buildBar + 1) / (lastBar - buildBar + 1) : 0.0f;
        // Drums and bass stop at the ribbons' start within bar 8.
        const double drumsUntil = bar == breakdownBar ? ribbonsStart : breakdown ? 0.0 : 1e9;
        for (int beat = 0; beat < 4; ++beat) {
            const double t = g.at(on, beat * 4), offbeat = g.at(on, beat * 4 + 2),
                         after = g.at(on, beat * 4 + 3);
            if (bar < 25 && (beat == 1 || beat == 3) && t < drumsUntil)
                drumMachine.clap(drums, t, 0.6f);
            if (bar < lastBar && offbeat < drumsUntil)
                drumMachine.closedHat(drums, offbeat, 0.3f, 0.3f);
            if (bar < lastBar && after < drumsUntil)
                drumMachine.closedHat(drums, after, 0.12f, -0.2f);
            if (!building && bar % 2 == 1 && beat == 3 && offbeat < drumsUntil)
                drumMachine.openHat(drums, offbeat, 0.2f, 0.25f);
        }
        if (bar < lastBar) rollingBass(g, on, harmony.root, 0.45f + 0.5f * rise, drumsUntil);
        if (breakdown) {
            // Softer plucks, brightening as the build comes back.
            const float lift = bar >= buildBackBar ? 0.25f * (bar - buildBackBar + 1) : 0.0f;
            arpeggio(g, on, harmony.stab, 0.45f + lift, 0.22f + 0.4f * lift);
            if (bar > breakdownBar)
                chord(openPad, harmony.pad, g.at(on), static_cast<float>(g.bar() - 0.05), 0.9f, wet,
                      1.0f + lift);
        } else {
            arpeggio(g, on, harmony.stab,
                     (bar >= 16 ? 0.8f : 0.55f + 0.03f * (bar % 8)) + 1.2f * rise,
                     bar < 8 ? 0.35f : 0.45f);
        }
        if (!breakdown || bar == breakdownBar)
            chord(pad, harmony.pad, g.at(on), static_cast<float>(g.bar() - 0.05),
                  0.7f + 0.5f * rise, wet, 0.8f + rise);
        if (bar == 0) drumMachine.crash(drums, g.at(on), 0.35f);
    }
    // Into the breakdown: the open pad swells in under the ribbons from their
    // start, over a crash and a swell that stops dead on it.
    const double ribbons = cueTime(first, ribbonsStart);
    chord(openPad, grooveLoop[breakdownBar % 4].pad, ribbons,
          static_cast<float>(first.at(breakdownBar + 1) - ribbons - 0.05), 0.9f, wet, 1.0f);
    drumMachine.crash(drums, ribbons, 0.45f);
    effects.reverseSwell(drums, ribbons, 0.6, 0.15f);
    // Where the ribbons fill the screen: a crash and a swell, no drums yet.
    drumMachine.crash(drums, first.at(peakBar), 0.55f);
    effects.reverseSwell(drums, first.at(peakBar), 1.6, 0.2f);
    // The build back: a snare roll in quarters, eighths, then sixteenths, the
    // hats again in the last bar, a noise sweep and a riser; the kick, the
    // bass and a crash come back with the fan.
    for (int step = 0; step < 32; ++step) {
        const int division = step < 8 ? 4 : (step < 16 ? 2 : 1);
        if (step % division != 0) continue;
        const float progress = static_cast<float>(step) / 32.0f;
        drumMachine.snare(drums, first.at(buildBackBar, step), 0.1f + 0.25f * progress,
                          step % 2 == 0 ? -0.1f : 0.1f);
    }
    for (int step = 2; step < 16; step += 4)
        drumMachine.closedHat(drums, first.at(buildBackBar + 1, step), 0.3f, 0.3f);
    effects.noiseSweep(drums, first.at(buildBackBar), fanReturn, 300.0, 6000.0, 0.005f, 0.05f);
    effects.toneRiser(tones, first.at(buildBackBar), fanReturn, 50.0f, 74.0f, 0.12f);
    effects.reverseSwell(drums, fanReturn, 1.0, 0.1f);
    drumMachine.crash(drums, fanReturn, 0.5f);

    // The lead over the breakdown, its last note landing with the fan's return.
    Routing leadRouting = echoing;
    leadRouting.echoLevel = 0.3f;
    Patch breakdownLead = lead;  // nothing ducks it here: a little under full
    breakdownLead.gain *= 0.6f;
    const int ribbonBar = static_cast<int>(std::floor((ribbonsStart - fullGroove) / first.bar()));
    melody(ribbonLead, sizeof ribbonLead / sizeof ribbonLead[0], first, ribbonBar, breakdownLead,
           leadRouting);
    // After the ribbons the bell answers the lead's first four bars an octave down.
    Patch bell = bellPatch();
    bell.gain = 0.07f;
    melody(ribbonLead, notesBefore(ribbonLead, 4), last, 1, bell, echoing, -12.0f);
    // Stabs on the four text flashes, each on the chord of its bar.
    for (double flash : textFlashes) {
        const BeatGrid& g = flash < fanReturn ? first : last;
        const double t = cueTime(g, flash);
        const int bar = static_cast<int>(std::floor((t - g.start()) / g.bar() + 1e-9)) +
                        (flash < fanReturn ? 0 : returnBar);
        stab(t, grooveLoop[bar % 4]);
    }
    // Build-up: a crash on the overlay's build, then a snare roll that doubles
    // its speed every two bars, a noise sweep and a rising chord, cut one beat
    // short of the capture.
    const double cut = last.at(lastBar - returnBar, 14);
    drumMachine.crash(drums, buildCue, 0.6f);
    for (int step = buildStep;; ++step) {
        const double t = last.at(0, step);
        if (t >= cut) break;
        const int since = step - buildStep;
        const int division = since < 32 ? 4 : (since < 64 ? 2 : 1);
        if (since % division != 0) continue;
        const float progress = static_cast<float>((t - buildCue) / (cut - buildCue));
        drumMachine.snare(drums, t, 0.2f + 0.35f * progress, 0.0f);
    }
    gapStart = cut;
    gapEnd = capture;
    effects.noiseSweep(drums, buildCue, cut, 200.0, 10000.0, 0.01f, 0.1f);
    effects.toneRiser(tones, last.at(buildBar - returnBar + 2), cut, 50.0f, 86.0f, 0.2f);
}

// The closing: the impact at the capture, a quiet theme over the captured
// picture, then drums again from the slide at 82 s, a climax, and the fade.
// The quiet half runs on its own, slightly slower grid so that its eight bars
// end on the slide.
void MusicComposer::closing() {
    const BeatGrid& q = quietGrid;
    const BeatGrid& g = closingGrid;
    const Patch pad = padPatch();
    Patch drumsPad = padPatch();
    drumsPad.cutoff = 650.0f;
    drumsPad.gain *= 0.3f;
    const Patch bell = bellPatch();
    const Patch lead = leadPatch();
    effects.impact(drums, capture, 1.0f);
    drumMachine.crash(drums, capture, 1.0f);
    Patch hit = stabPatch();
    hit.amp = Envelope(0.001f, 1.2f, 0.0f, 0.8f);
    Routing hitRouting = wet;
    hitRouting.reverbLevel = 1.0f;
    chord(hit, {34, 46, 58, 62, 65, 69}, capture, 0.4f, 1.0f, hitRouting);

    Patch sub = subBassPatch();
    sub.gain = 0.12f;
    Routing bellRouting = echoing;
    bellRouting.reverbLevel = 0.6f;
    bellRouting.echoLevel = 0.4f;
    for (int bar = 0; bar < 16; bar += 2) {
        const Harmony& harmony = closingLoop[(bar / 2) % 4];
        const bool drumsBack = bar >= 8;
        const BeatGrid& grid = drumsBack ? g : q;
        const float lift = drumsBack ? 0.15f + 0.05f * (bar - 8) : 0.0f;
        chord(drumsBack ? drumsPad : pad, harmony.pad, grid.at(bar),
              static_cast<float>(grid.bar() * 2 - 0.1), 0.4f + lift, wet, 0.7f + lift);
        if (!drumsBack) {
            Note low;
            low.time = grid.at(bar);
            low.gate = static_cast<float>(grid.bar() * 2 - 0.2);
            low.pitch = harmony.root;
            synth.play(sub, low, dry);
        }
    }
    // The last bar: D minor, then B-flat and C, landing on D minor.
    const int end = closingLastBar;
    const float gateHalf = static_cast<float>(g.bar() * 0.5 - 0.05);
    const float gateQuarter = static_cast<float>(g.bar() * 0.25 - 0.05);
    chord(drumsPad, grooveLoop[0].pad, g.at(end - 1), gateHalf, 1.3f, wet, 1.4f);
    chord(drumsPad, grooveLoop[1].pad, g.at(end - 1, 8), gateQuarter, 1.3f, wet, 1.4f);
    chord(drumsPad, grooveLoop[3].pad, g.at(end - 1, 12), gateQuarter, 1.3f, wet, 1.4f);
    Patch last = padPatch();
    last.amp = Envelope(0.01f, 1.0f, 1.0f, 1.5f);
    chord(last, {50, 57, 62, 65, 69, 74}, g.at(end), 1.5f, 1.4f, wet, 1.3f);

    // The first phrase on the bell alone over the quiet grid; the second on the
    // lead, doubled by the bell an octave down, with the drums.
    const size_t phrase = notesBefore(closingTheme, 8);
    const size_t total = sizeof closingTheme / sizeof closingTheme[0];
    melody(closingTheme, phrase, q, 0, bell, bellRouting);
    Patch quietBell = bell;  // both under the kicks, with a softer bite
    quietBell.gain *= 0.5f;
    melody(closingTheme + phrase, total - phrase, g, 0, quietBell, bellRouting, -12.0f);
    Patch quietLead = lead;
    quietLead.gain *= 0.45f;
    quietLead.envelopeOctaves = 0.8f;
    melody(closingTheme + phrase, total - phrase, g, 0, quietLead, echoing);

    // Shaker in the quiet part, a swell back into the drums.
    for (int step = 64; step < 128; ++step)
        drumMachine.shaker(drums, q.at(0, step), step % 4 == 2 ? 0.45f : 0.25f, 0.3f);
    for (int step = 112; step < 128; step += 2)
        drumMachine.snare(drums, q.at(0, step), 0.1f + 0.3f * (step - 112) / 16.0f, -0.1f);
    effects.reverseSwell(drums, g.at(8), 1.2, 0.25f);

    for (int bar = 8; bar < end; ++bar) {
        const Harmony& harmony = bar < 16 ? closingLoop[((bar - 8) / 2) % 4] : grooveLoop[0];
        const float energy = std::min(1.0f, 0.55f + 0.06f * (bar - 8));
        for (int beat = 0; beat < 4; ++beat) {
            if (bar >= 12 && (beat == 1 || beat == 3))
                drumMachine.clap(drums, g.at(bar, beat * 4), 0.6f);
            drumMachine.closedHat(drums, g.at(bar, beat * 4 + 2), 0.35f * energy, 0.3f);
            drumMachine.closedHat(drums, g.at(bar, beat * 4 + 3), 0.12f * energy, -0.2f);
            if (bar >= 12 && bar % 2 == 1 && beat == 3)
                drumMachine.openHat(drums, g.at(bar, beat * 4 + 2), 0.2f, 0.25f);
        }
        rollingBass(g, bar, harmony.root, 0.4f + 0.3f * energy);
        if (bar >= 12) arpeggio(g, bar, harmony.stab, 0.55f + 0.4f * energy, 0.4f);
    }
    effects.noiseSweep(drums, g.at(14), g.at(16), 300.0, 9000.0, 0.01f, 0.15f);
    for (int bar : {8, 12, 16}) drumMachine.crash(drums, g.at(bar), 0.35f);
    // The last hit.
    drumMachine.crash(drums, g.at(end), 0.9f);
    effects.impact(drums, g.at(end), 0.6f);
}

std::vector<int16_t> MusicComposer::compose() {
    intro();
    entry();
    groove();
    closing();
    for (double t : times.kicks) kick(t);
    return mixDown();
}

std::vector<int16_t> MusicComposer::mixDown() {
    const size_t frames = drums.frames();
    Reverb(0.86f, 0.35f, 0.025f).process(reverbSend, tones, 1.0f);
    StereoDelay(grooveBeat * 0.75, grooveBeat * 0.75, 0.45f, 3500.0f)
        .process(echoSend, tones, 1.0f);

    // Sidechain: the instruments dip under each kick and recover over a
    // sixteenth or two, which keeps the low end clear for the kick.
    std::vector<float> duck(frames, 1.0f);
    for (double k : kicks) {
        const long first = drums.frameAt(k);
        const int length = static_cast<int>(0.3 * rate);
        for (int i = 0; i < length; ++i) {
            const long f = first + i;
            if (f < 0 || static_cast<size_t>(f) >= frames) continue;
            const float t = static_cast<float>(i) / rate;
            const float depth = t < 0.004f ? t / 0.004f : std::exp(-(t - 0.004f) / 0.075f);
            duck[f] = std::min(duck[f], 1.0f - 0.5f * depth);
        }
    }

    std::vector<float> mix(2 * frames);
    const float* d = drums.samples();
    const float* m = tones.samples();
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        float fade = 1.0f;
        if (t >= fadeEnd) {
            fade = 0.0f;
        } else if (t > fadeStart) {
            const double x = (t - fadeStart) / (fadeEnd - fadeStart);
            fade = static_cast<float>(0.5 + 0.5 * std::cos(pi<double> * x));
        }
        // The dead stop before the capture cuts every tail, reverb included.
        const double gapFade = 0.004;
        if (t > gapStart - gapFade && t < gapEnd)
            fade *= static_cast<float>(
                std::clamp(std::max(gapStart - t, t - gapEnd + gapFade) / gapFade, 0.0, 1.0));
        for (int c = 0; c < 2; ++c)
            mix[2 * f + c] = (d[2 * f + c] * drumLevel + m[2 * f + c] * duck[f] * toneLevel) * fade;
    }

    // Block DC and the subsonic rest of the kick sweeps (one pole at 15 Hz).
    const float pole = std::exp(-2.0f * pi<float> * 15.0f / rate);
    for (int c = 0; c < 2; ++c) {
        float previousIn = 0.0f, previousOut = 0.0f;
        for (size_t f = 0; f < frames; ++f) {
            const float in = mix[2 * f + c];
            previousOut = in - previousIn + pole * previousOut;
            previousIn = in;
            mix[2 * f + c] = previousOut;
        }
    }

    // Peak limiter without overshoot: the gain each frame needs is spread
    // backwards (attack) and forwards (release) as smooth curves that never
    // rise above what any frame needs.
    const float ceiling = 0.89f;  // -1 dBFS: room for the MP3 encoder's overshoot
    std::vector<float> gain(frames);
    for (size_t f = 0; f < frames; ++f) {
        const float peak = std::max(std::fabs(mix[2 * f]), std::fabs(mix[2 * f + 1]));
        gain[f] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    const float attack = 1.0f - std::exp(-1.0f / (0.002f * rate));
    const float release = 1.0f - std::exp(-1.0f / (0.12f * rate));
    for (size_t f = frames - 1; f-- > 0;)
        gain[f] = std::min(gain[f], gain[f + 1] + (1.0f - gain[f + 1]) * attack);
    for (size_t f = 1; f < frames; ++f)
        gain[f] = std::min(gain[f], gain[f - 1] + (1.0f - gain[f - 1]) * release);

    std::vector<int16_t> out(2 * frames);
    for (size_t i = 0; i < 2 * frames; ++i) {
        const float value = std::clamp(mix[i] * gain[i / 2], -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(std::lround(value * 32767.0f));
    }
    return out;
}

}  // namespace

}  // namespace music

std::vector<int16_t> composeMusic(int sampleRate) {
    return music::MusicComposer(sampleRate).compose();
}

MusicTimes musicTimes() { return music::schedule(); }

double musicRowsPerMinute() {
    const std::vector<double> kicks = musicTimes().kicks;
    std::vector<double> gaps;
    for (size_t i = 1; i < kicks.size(); ++i) gaps.push_back(kicks[i] - kicks[i - 1]);
    if (gaps.empty()) return 0;
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    const double beatsPerMinute = 60.0 / gaps[gaps.size() / 2];
    return beatsPerMinute * 8;
}
