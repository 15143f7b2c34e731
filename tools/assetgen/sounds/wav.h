// Mono sound in memory, and 16-bit PCM WAV files in and out (the format espeak-ng, sox and
// lame all speak).
#pragma once

#include <string>
#include <vector>

namespace sndgen {

inline constexpr int kRate = 44100;

struct Pcm {
    int rate = kRate;
    std::vector<float> samples;  // -1..1
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

// 16-bit PCM (any channel count, mixed down to mono). False with `error` on anything else.
bool readWav(const std::string& path, Pcm& out, std::string& error);
// 16-bit mono; samples are clipped to -1..1.
bool writeWav(const std::string& path, const Pcm& pcm, std::string& error);

}  // namespace sndgen
