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
    // Uniform over all 32-bit values.
    static uint32_t next();
    // The next n values of next(), in order, into out (one call for a particle's many draws).
    static void fill(uint32_t* out, size_t n);
    // Uniform in [0, n) without modulo bias; 0 when n is 0.
    static uint32_t below(uint32_t n);
    // Uniform in [lo, hi], both included; lo when hi < lo.
    static int range(int lo, int hi);
    // Uniform in [0, 1).
    static float nextFloat();
};

}  // namespace eng
