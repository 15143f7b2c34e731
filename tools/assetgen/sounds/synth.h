// A very small synthesiser for the pack's effects and title music: signals are plain functions
// of time, mixed into a mono buffer; noise comes from a seeded generator, so the same recipe
// gives the same samples on every machine. A buffer can be mixed "around" (what runs past the
// end wraps to the start), which makes loops that repeat without a click.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/assetgen/sounds/wav.h"

namespace sndgen::synth {

inline constexpr double kPi = 3.14159265358979323846;

using Signal = std::function<double(double t)>;  // t in seconds from the signal's start

Pcm silence(double seconds);

// Adds signal(t) * gain for t in [0, length) at `start`; with `around`, samples past the end
// wrap to the beginning instead of being dropped.
void mix(Pcm& out, double start, double length, const Signal& signal, double gain = 1, bool around = false);
void mix(Pcm& out, double start, const std::vector<float>& samples, double gain = 1, bool around = false);

// Envelopes.
double attackDecay(double t, double attack, double decay);  // quick rise, exponential fall
double fadeInOut(double t, double length, double fadeIn, double fadeOut);

// Oscillators with a fixed frequency; harmonics as (multiple, level) pairs.
double sine(double t, double freq);
double harmonics(double t, double freq, std::initializer_list<std::pair<double, double>> partials);
// A tone whose frequency glides from f0 to f1 over `length` (exponentially), phase-continuous.
Signal glide(double f0, double f1, double length);

// A note of a few instruments: pitch in Hz, length in seconds.
Signal mallet(double freq, double decay);  // marimba-like: sine + a quick bright overtone
Signal bell(double freq, double decay);    // doorbell / sparkle: inharmonic partials
Signal pluck(double freq, double decay);   // soft triangle-ish chord pluck
Signal bass(double freq, double decay);

// Seeded white noise through a one-pole low-pass and high-pass (Hz; 0 leaves it out).
// `around` filters as a loop, so the result joins its own start seamlessly.
std::vector<float> noise(double seconds, uint32_t seed, double lowPass, double highPass, bool around = false);

// A noise burst given a quick rise and an exponential fall, so it starts and ends softly.
std::vector<float> burst(std::vector<float> samples, double attack, double decay);

// Scales so the loudest sample reaches `peak` (0..1); silence stays silence.
void normalise(Pcm& pcm, double peak = 0.89);
// Exactly `seconds` long: pads with silence, or trims with a short fade so the cut never clicks.
void fitLength(Pcm& pcm, double seconds);

double noteHz(int midi);

}  // namespace sndgen::synth
