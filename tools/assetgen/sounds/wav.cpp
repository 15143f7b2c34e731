/*
 * Converts between 16-bit PCM WAV files and mono float samples. Reading walks the file's chunks
 * and needs the format before the data; writing builds a fixed header and the samples in memory
 * and puts them out in one go. Both handle numbers byte by byte, so the machine's byte order does
 * not matter.
 */
#include "tools/assetgen/sounds/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sndgen {

namespace {

// The top byte is made unsigned first, since shifting it as an int could reach the sign bit.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

}  // namespace

bool readWav(const std::string& path, Pcm& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string data = ss.str();
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    if (!in || data.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        error = path + ": not a WAV file";
        return false;
    }
    int channels = 0, bits = 0, rate = 0;
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        const uint32_t size = le32(p + pos + 4);
        const size_t body = pos + 8;
        // Streamed WAVs (espeak-ng writing to a pipe) leave the data size open; take the rest.
        const size_t avail = std::min<size_t>(size, data.size() - body);
        if (std::memcmp(p + pos, "fmt ", 4) == 0 && avail >= 16) {
            if (le16(p + body) != 1) {
                error = path + ": not PCM";
                return false;
            }
            channels = le16(p + body + 2);
            rate = static_cast<int>(le32(p + body + 4));
            bits = le16(p + body + 14);
        } else if (std::memcmp(p + pos, "data", 4) == 0) {
            // These are still 0 when data comes before fmt, so such a file is refused here too.
            // out is first touched after this check, so a failed read leaves it as it was.
            if (channels < 1 || bits != 16 || rate <= 0) {
                error = path + ": only 16-bit PCM is read";
                return false;
            }
            const size_t frames = avail / (2 * static_cast<size_t>(channels));
            out.rate = rate;
            out.samples.assign(frames, 0.0f);
            for (size_t f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<int16_t>(le16(p + body + 2 * (f * channels + c)));
                // Dividing by the channel count averages them: a stereo frame of 16384 and 0 gives
                // 0.25.
                out.samples[f] = static_cast<float>(sum) / (32768.0f * channels);
            }
            return true;
        }
        // Chunks are padded to an even length, and the pad byte is not counted in size.
        pos = body + size + (size & 1);
    }
    error = path + ": no sound data";
    return false;
}

bool writeWav(const std::string& path, const Pcm& pcm, std::string& error) {
    std::string s;
    const uint32_t bytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    s += "RIFF";
    // 36 covers the 4 bytes of WAVE, the 24 of the fmt chunk and the 8 of the data header. One
    // second at 44.1 kHz has 88200 data bytes, so this field holds 88236.
    put32(s, 36 + bytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, static_cast<uint32_t>(pcm.rate));
    put32(s, static_cast<uint32_t>(pcm.rate * 2));
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, bytes);
    for (float v : pcm.samples) {
        // Without the clamp 1.2 would become 39320, which turns negative as an int16_t and is
        // heard as a click.
        const float c = std::clamp(v, -1.0f, 1.0f);
        put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    if (!out) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace sndgen
