// The title music. Our own little tune: twelve bars in C major over an oom-pah accompaniment,
// mallet melody with a soft flute doubling it, bass, plucked chords and a light shaker.
#include <cmath>

#include "tools/assetgen/sounds/effects.h"
#include "tools/assetgen/sounds/synth.h"

namespace sndgen {

namespace {

using namespace synth;

struct Note {
    int midi;     // 0 is a rest
    int eighths;  // length
};

// One bar a row, eight eighths each.
const std::vector<std::vector<Note>> kTune = {
    {{76, 2}, {79, 1}, {76, 1}, {72, 2}, {74, 2}},
    {{74, 2}, {71, 1}, {74, 1}, {79, 2}, {0, 2}},
    {{72, 2}, {76, 1}, {81, 1}, {79, 2}, {76, 2}},
    {{77, 2}, {76, 1}, {74, 1}, {72, 4}},
    {{76, 2}, {79, 1}, {76, 1}, {84, 2}, {83, 2}},
    {{81, 2}, {79, 1}, {77, 1}, {74, 4}},
    {{72, 1}, {74, 1}, {76, 1}, {77, 1}, {81, 2}, {79, 2}},
    {{79, 2}, {77, 1}, {76, 1}, {74, 2}, {67, 2}},
    {{81, 3}, {79, 1}, {77, 2}, {81, 2}},
    {{79, 3}, {77, 1}, {76, 2}, {74, 2}},
    {{76, 1}, {77, 1}, {79, 1}, {81, 1}, {83, 2}, {84, 2}},
    {{86, 2}, {83, 2}, {79, 2}, {0, 2}},
};

struct Chord {
    int root;  // midi of the bass note
    bool minor;
};
// One chord for each row of kTune, in the same order. titleMusic wraps this index at a literal 12,
// so the two tables and that number have to change together.
const Chord kChords[] = {{48, false}, {43, false}, {45, true},  {41, false}, {48, false}, {43, false},
                         {41, false}, {43, false}, {41, false}, {48, false}, {50, true},  {43, false}};

// Copies freq and length into the signal, which outlives this call.
Signal flute(double freq, double length) {
    return [=](double t) {
        const double vibrato = 1 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.3);
        return std::sin(2 * kPi * freq * vibrato * t) * fadeInOut(t, length, 0.04, length * 0.4);
    };
}

}  // namespace

Pcm titleMusic(double seconds) {
    Pcm p = silence(seconds);
    // Takes the bar count nearest to 2 s a bar, then stretches the bars to fill the clip exactly:
    // 24.6 s gives 12 bars of 2.05 s. Beyond twelve bars the tune starts again.
    const int bars = std::max(1, static_cast<int>(std::lround(seconds / 2.0)));
    const double bar = seconds / bars, beat = bar / 4, eighth = beat / 2;
    const auto shaker = burst(noise(0.05, 51, 9000, 4000), 0.003, 0.012);
    for (int b = 0; b < bars; ++b) {
        const double at = b * bar;
        double t = at;
        // Each bar restarts from its own start time, so a row longer than eight eighths would
        // overlap the next one.
        for (const Note& n : kTune[b % kTune.size()]) {
            const double len = n.eighths * eighth;
            if (n.midi) {
                // The mallet rings 0.6 s past its note; the final true wraps what passes the end
                // round to the start.
                mix(p, t, len + 0.6, mallet(noteHz(n.midi), std::min(0.45, len)), 0.32, true);
                mix(p, t, len, flute(noteHz(n.midi), len), 0.1, true);
            }
            t += len;
        }
        const Chord& c = kChords[b % 12];
        // In semitones. The bass plays root and fifth on beats one and three, and the chord
        // answers two octaves up on two and four: a major root of 48 gives 72, 76 and 79.
        const int third = c.minor ? 3 : 4;
        mix(p, at, beat * 1.5, bass(noteHz(c.root), 0.35), 0.34, true);
        mix(p, at + 2 * beat, beat * 1.5, bass(noteHz(c.root + 7), 0.35), 0.3, true);
        for (int k : {1, 3})
            for (int interval : {0, third, 7})
                mix(p, at + k * beat, beat, pluck(noteHz(c.root + 24 + interval), 0.16), 0.09, true);
        for (int k : {0, 2}) {
            const Signal kick = glide(120, 50, 0.12);
            mix(p, at + k * beat, 0.2, [&](double x) { return kick(x) * attackDecay(x, 0.002, 0.06); }, 0.22, true);
        }
        for (int e = 0; e < 8; ++e) mix(p, at + e * eighth, shaker, e % 2 ? 0.05 : 0.08, true);
    }
    // Comes last, since only the finished sum, wrapped tails included, has the final peak.
    normalise(p, 0.85);
    return p;
}

}  // namespace sndgen
