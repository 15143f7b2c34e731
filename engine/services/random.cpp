#include "engine/services/random.h"

namespace eng {

void Random::seed(uint64_t s) {
    // The reference seeding: step once, add the seed, step again.
    state_ = 0;
    next();
    state_ += s;
    next();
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
