/*
 * Computes sound samples from formulas and seeded noise. Oscillators and instruments give values
 * over time, mix samples them and adds them to a buffer, and normalise and fitLength settle the
 * level and the length. Nothing is kept between calls, so a result depends on the arguments alone.
 * mix does no limiting, so overlapping sounds can pass 1 until normalise scales them down.
 */
#include "tools/assetgen/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace sndgen::synth {

Pcm silence(double seconds) {
    Pcm p;
    p.samples.assign(static_cast<size_t>(std::llround(std::max(0.0, seconds) * p.rate)), 0.0f);
    return p;
}

void mix(Pcm& out, double start, double length, const Signal& signal, double gain, bool around) {
    const long n = static_cast<long>(out.samples.size());
    if (n == 0) return;
    const long first = std::lround(start * out.rate);
    const long count = std::lround(length * out.rate);
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (around) {
            at %= n;
            // % keeps the sign in C++: with n = 100, position -3 is still -3 here and becomes 97,
            // while 103 has already become 3.
            if (at < 0) at += n;
        } else if (at < 0 || at >= n) {
            continue;
        }
        out.samples[static_cast<size_t>(at)] += static_cast<float>(gain * signal(static_cast<double>(i) / out.rate));
    }
}

void mix(Pcm& out, double start, const std::vector<float>& samples, double gain, bool around) {
    mix(out, start, static_cast<double>(samples.size()) / out.rate,
        [&](double t) {
            // The samples are taken to be at kRate. min keeps rounding from stepping past the end;
            // with no samples the count in mix is 0, so this is not called and size() - 1 cannot
            // wrap.
            const size_t i = std::min(samples.size() - 1, static_cast<size_t>(std::lround(t * kRate)));
            return static_cast<double>(samples[i]);
        },
        gain, around);
}

double attackDecay(double t, double attack, double decay) {
    if (t < 0) return 0;
    // With attack 0.004 and decay 0.5 the level is 0.5 at 2 ms, 1 at 4 ms and about 0.37 half a
    // second later. An attack of 0 does not reach this division.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Both ramps are linear and the lower one wins where they overlap, so a short sound may not reach
// full level.
double fadeInOut(double t, double length, double fadeIn, double fadeOut) {
    if (t < 0 || t > length) return 0;
    double g = 1;
    if (fadeIn > 0 && t < fadeIn) g = std::min(g, t / fadeIn);
    if (fadeOut > 0 && t > length - fadeOut) g = std::min(g, (length - t) / fadeOut);
    return g;
}

double sine(double t, double freq) { return std::sin(2 * kPi * freq * t); }

double harmonics(double t, double freq, std::initializer_list<std::pair<double, double>> partials) {
    double v = 0;
    for (const auto& [mult, level] : partials) v += level * std::sin(2 * kPi * freq * mult * t);
    return v;
}

Signal glide(double f0, double f1, double length) {
    const double r = std::log(f1 / f0);
    return [=](double t) {
        // Equal frequencies make r zero, and the formula below would divide by it.
        if (std::fabs(r) < 1e-9) return std::sin(2 * kPi * f0 * t);
        const double u = std::min(t, length) / length;
        // The phase, in cycles, is the integral of the frequency f0 * exp(r * t / length);
        // frequency times t would give the wrong pitch. From 440 to 880 Hz in 1 s, r is 0.693 and
        // the phase reaches about 635 cycles, from where the tone holds f1.
        const double phase = f0 * length * (std::exp(r * u) - 1) / r + (t > length ? f1 * (t - length) : 0);
        return std::sin(2 * kPi * phase);
    };
}

Signal mallet(double freq, double decay) {
    return [=](double t) {
        const double body = std::sin(2 * kPi * freq * t) * attackDecay(t, 0.004, decay);
        const double tick = 0.35 * std::sin(2 * kPi * freq * 3.98 * t) * attackDecay(t, 0.002, decay * 0.12);
        const double sub = 0.25 * std::sin(2 * kPi * freq * 2 * t) * attackDecay(t, 0.003, decay * 0.4);
        return body + tick + sub;
    };
}

Signal bell(double freq, double decay) {
    return [=](double t) {
        return harmonics(t, freq, {{1, 1.0}}) * attackDecay(t, 0.003, decay) +
               harmonics(t, freq, {{2.76, 0.5}}) * attackDecay(t, 0.002, decay * 0.5) +
               harmonics(t, freq, {{5.4, 0.25}}) * attackDecay(t, 0.002, decay * 0.25) +
               harmonics(t, freq, {{2.0, 0.3}}) * attackDecay(t, 0.002, decay * 0.8);
    };
}

Signal pluck(double freq, double decay) {
    return [=](double t) {
        return harmonics(t, freq, {{1, 1.0}, {2, 0.3}, {3, 0.11}, {5, 0.04}}) * attackDecay(t, 0.01, decay);
    };
}

Signal bass(double freq, double decay) {
    return [=](double t) {
        return harmonics(t, freq, {{1, 1.0}, {2, 0.25}}) * attackDecay(t, 0.008, decay);
    };
}

std::vector<float> noise(double seconds, uint32_t seed, double lowPass, double highPass, bool around) {
    const size_t n = static_cast<size_t>(std::llround(seconds * kRate));
    std::vector<float> white(n);
    // A xorshift generator never leaves the state 0, so seed 0 is swapped for 1.
    uint32_t s = seed ? seed : 1;
    for (float& v : white) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v = static_cast<float>(s / 2147483648.0 - 1.0);
    }
    // The share of the gap to the input closed per sample: about 0.133 for 1000 Hz. A low-pass of
    // 0 gives 1, which copies the input; a high-pass of 0 gives 0, so slow stays 0 and nothing is
    // subtracted.
    const double aLow = lowPass > 0 ? 1 - std::exp(-2 * kPi * lowPass / kRate) : 1;
    const double aHigh = highPass > 0 ? 1 - std::exp(-2 * kPi * highPass / kRate) : 0;
    std::vector<float> out(n);
    double low = 0, slow = 0;
    // A loop runs the filters twice and keeps the second pass, which starts from the state
    // the first pass ended in: the end then flows into the start.
    for (int pass = around ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            low += aLow * (white[i] - low);
            slow += aHigh * (low - slow);
            out[i] = static_cast<float>(low - slow);
        }
    }
    return out;
}

std::vector<float> burst(std::vector<float> samples, double attack, double decay) {
    const size_t n = samples.size();
    const size_t tail = std::min<size_t>(n, kRate / 200);
    for (size_t i = 0; i < n; ++i) {
        double g = attackDecay(static_cast<double>(i) / kRate, attack, decay);
        if (i + tail >= n) g *= static_cast<double>(n - i) / tail;  // no step at the very end
        samples[i] = static_cast<float>(samples[i] * g);
    }
    return samples;
}

void normalise(Pcm& pcm, double peak) {
    float top = 0;
    for (float v : pcm.samples) top = std::max(top, std::fabs(v));
    // Near silence is left alone, since the gain would become huge or divide by zero.
    if (top < 1e-6f) return;
    const float g = static_cast<float>(peak / top);
    for (float& v : pcm.samples) v *= g;
}

void fitLength(Pcm& pcm, double seconds) {
    const size_t n = static_cast<size_t>(std::llround(seconds * pcm.rate));
    if (pcm.samples.size() > n) {
        // At 44.1 kHz the last 441 samples fade: the final one is multiplied by 0, the one before
        // it by 1/441.
        const size_t fade = std::min<size_t>(n, static_cast<size_t>(pcm.rate / 100));
        pcm.samples.resize(n);
        for (size_t i = 0; i < fade; ++i) pcm.samples[n - 1 - i] *= static_cast<float>(i) / fade;
    } else {
        pcm.samples.resize(n, 0.0f);
    }
}

// Note 69 is 440 Hz and 12 steps double it; note 60 gives about 261.6 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

}  // namespace sndgen::synth
