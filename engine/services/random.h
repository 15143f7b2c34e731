// The one seedable source of random numbers (--seed; tests seed it).
//
// PCG32 (O'Neill's XSH-RR output on a 64-bit LCG): small, fast, and the same sequence on
// every machine for the same seed, so headless runs and their traces are reproducible.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

class Random {
public:
    static void seed(uint64_t s);
    // Uniform over all 32-bit values. Inline: a burst of particles draws a dozen a particle.
    static uint32_t next() {
        const uint64_t old = state_;
        state_ = step(old);
        return output(old);
    }
    // The next n values of next(), in order, into out (one call for a particle's many draws).
    static void fill(uint32_t* out, size_t n) {
        uint64_t state = state_;  // in a register for the whole run
        for (size_t i = 0; i < n; ++i) {
            out[i] = output(state);
            state = step(state);
        }
        state_ = state;
    }
    // Uniform in [0, n) without modulo bias; 0 when n is 0.
    static uint32_t below(uint32_t n);
    // Uniform in [lo, hi], both included; lo when hi < lo.
    static int range(int lo, int hi);
    // Uniform in [0, 1).
    static float nextFloat();

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    // The stream of the reference implementation's demo (sequence 54), so its published
    // outputs double as a check of this one.
    static constexpr uint64_t kIncrement = (54u << 1) | 1u;
    static inline uint64_t state_ = 0x853c49e6748fea9bULL;

    static uint64_t step(uint64_t state) { return state * kMultiplier + kIncrement; }
    // XSH-RR: the output for the state before a step.
    static uint32_t output(uint64_t old) {
        const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
    }
};

}  // namespace eng
