#include "engine/services/random.h"

namespace eng {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The stream of the reference implementation's demo (sequence 54), so its published
// outputs double as a check of this one.
constexpr uint64_t kIncrement = (54u << 1) | 1u;

uint64_t g_state = 0x853c49e6748fea9bULL;

// XSH-RR: the output for the state before a step.
inline uint32_t output(uint64_t old) {
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

}  // namespace

void Random::seed(uint64_t s) {
    // The reference seeding: step once, add the seed, step again.
    g_state = 0;
    next();
    g_state += s;
    next();
}

uint32_t Random::next() {
    uint64_t old = g_state;
    g_state = old * kMultiplier + kIncrement;
    return output(old);
}

void Random::fill(uint32_t* out, size_t n) {
    uint64_t state = g_state;
    for (size_t i = 0; i < n; ++i) {
        out[i] = output(state);
        state = state * kMultiplier + kIncrement;
    }
    g_state = state;
}

uint32_t Random::below(uint32_t n) {
    if (n == 0) return 0;
    // Rejects the top sliver of the range that would favour small results.
    uint32_t threshold = (0u - n) % n;
    while (true) {
        uint32_t r = next();
        if (r >= threshold) return r % n;
    }
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    auto span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo) + 1u;
    if (span == 0) return static_cast<int>(static_cast<int64_t>(lo) + next());  // the full int range
    return static_cast<int>(static_cast<int64_t>(lo) + below(span));
}

float Random::nextFloat() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

}  // namespace eng
