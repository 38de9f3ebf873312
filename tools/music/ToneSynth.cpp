/*
 * Renders one note at a time straight into its routed buses. The unison voices, an optional sine
 * an octave down and noise are summed for each channel, filtered, optionally saturated and scaled
 * by the amplitude envelope. The result goes to the dry bus and to any reverb or echo send. The
 * voices' start phases, the noise seed and the wobble phase are drawn from the synth's own
 * generator in a fixed order for each note.
 */
#include "tools/music/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace music {

namespace {

// Caps the unison so the arrays for each note's voices can live on the stack.
constexpr int maxVoices = 9;
constexpr int controlInterval = 16;  // samples between filter cutoff updates

}  // namespace

ToneSynth::ToneSynth(uint64_t seed) : random(seed) {}

void ToneSynth::play(const Patch& patch, const Note& note, const Routing& routing) {
    // A note without a dry bus renders nothing, not even into its sends.
    if (!routing.dry) return;
    StereoBuffer& bus = *routing.dry;
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(note.time);
    const float duration = patch.amp.length(note.gate);
    // Covers the envelope's full length for this gate plus one frame; for example, 0.5 s at 48000
    // Hz gives 24001 frames.
    const int length = static_cast<int>(duration * rate) + 1;
    const int voices = std::clamp(patch.voices, 1, maxVoices);

    Oscillator oscillators[maxVoices];
    double ratio[maxVoices];
    float leftGain[maxVoices], rightGain[maxVoices];
    for (int v = 0; v < voices; ++v) {
        oscillators[v] = Oscillator(patch.waveform, random.unit());
        // Voices spread evenly from -1 to 1, so three voices sit at -1, 0 and 1; detune is
        // measured between the outermost pair, so each outer voice sits half of it from the
        // centre, and 20 cents gives ratios of exp2(+-10/1200).
        const float spread = voices == 1 ? 0.0f : 2.0f * v / (voices - 1) - 1.0f;
        ratio[v] = std::exp2(spread * patch.detune * 0.5 / 1200.0);
        panGains(note.pan + spread * patch.width, leftGain[v], rightGain[v]);
        // Dividing by sqrt(voices) keeps the loudness of the unison close to that of one voice as
        // voices are added.
        const float norm = 1.0f / std::sqrt(static_cast<float>(voices));
        leftGain[v] *= norm;
        rightGain[v] *= norm;
    }
    Oscillator sub(Waveform::Sine, 0.0);
    Random noise(random.nextWord());
    Filter filterLeft(patch.filterMode), filterRight(patch.filterMode);
    float subLeft, subRight;
    panGains(note.pan, subLeft, subRight);

    const double base = noteFrequency(note.pitch);
    // With keyTracking 1 the cutoff scales with pitch relative to 261.63 Hz, so an octave up
    // doubles it; with 0 the cutoff stays fixed.
    const double keyFactor = std::pow(base / 261.63, patch.keyTracking);
    const float gain = patch.gain * note.velocity;
    const double wobblePhase = random.unit();
    double pitchFactor = 1.0;
    // The amplitude envelope is evaluated at control rate and interpolated in
    // between: a straight line over 16 samples is inaudible, an exp per sample
    // per voice is not free.
    float level = 0.0f, levelStep = 0.0f;
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        if (i % controlInterval == 0) {
            level = patch.amp.level(t, note.gate) * gain;
            const float next =
                patch.amp.level(static_cast<float>(i + controlInterval) / rate, note.gate) * gain;
            levelStep = (next - level) / controlInterval;
            const float filterLevel = patch.filterEnvelope.level(t, note.gate);
            const double wobble =
                patch.wobbleOctaves *
                std::sin(6.283185307 * (wobblePhase + patch.wobbleRate * (note.time + t)));
            const double cutoff = patch.cutoff * note.brightness * keyFactor *
                                  std::exp2(patch.envelopeOctaves * filterLevel + wobble);
            filterLeft.set(cutoff, patch.resonance, rate);
            filterRight.set(cutoff, patch.resonance, rate);
            // Vibrato is computed once per block and fades in linearly over 0.4 s after its delay.
            pitchFactor = 1.0;
            if (patch.vibratoDepth > 0.0f && t > patch.vibratoDelay) {
                const float fade = std::min(1.0f, (t - patch.vibratoDelay) / 0.4f);
                pitchFactor = std::exp2(patch.vibratoDepth * fade *
                                        std::sin(6.283185307 * patch.vibratoRate * t) / 12.0);
            }
        }
        // The pitch factor is held for the whole block; each voice then scales the increment by
        // its own detune ratio.
        const double increment = base * pitchFactor / rate;
        float left = 0.0f, right = 0.0f;
        for (int v = 0; v < voices; ++v) {
            const float s = oscillators[v].next(increment * ratio[v]);
            left += s * leftGain[v];
            right += s * rightGain[v];
        }
        if (patch.subLevel > 0.0f) {
            // Half the base increment puts the sub an octave down, unaffected by the unison
            // detune.
            const float s = sub.next(increment * 0.5) * patch.subLevel;
            left += s * subLeft;
            right += s * subRight;
        }
        if (patch.noiseLevel > 0.0f) {
            const float n = noise.white() * patch.noiseLevel;
            // The same noise sample goes to both channels, so the noise sits in the centre.
            left += n;
            right += n;
        }
        left = filterLeft.process(left);
        right = filterRight.process(right);
        if (patch.drive > 0.0f) {
            // A drive of 1 gives k = 5; dividing tanh by k keeps small signals at unit gain while
            // large ones clip softly.
            const float k = 1.0f + patch.drive * 4.0f;
            left = std::tanh(k * left) / k;
            right = std::tanh(k * right) / k;
        }
        left *= level;
        right *= level;
        level += levelStep;
        // Frames outside the bus are dropped by add, so a tail running past the end needs no check
        // here.
        bus.add(first + i, left, right);
        if (routing.reverb)
            routing.reverb->add(first + i, left * routing.reverbLevel, right * routing.reverbLevel);
        if (routing.echo)
            routing.echo->add(first + i, left * routing.echoLevel, right * routing.echoLevel);
    }
}

}  // namespace music
