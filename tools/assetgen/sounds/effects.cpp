/*
 * Maps sound file names to functions that synthesise the sound at a requested length. Most recipes
 * take a silent buffer of d seconds, mix tones, bells and noise into it at set times, and hand it
 * over through pure, which reports success. The Panda recipes go through cute instead, which asks
 * the Studio for speech and can lay a synth gesture under it; only these can return false. The
 * table is built at the first call of effectRecipes, while the recipes run later, when a caller
 * wants a sound.
 */
#include "tools/assetgen/sounds/effects.h"

#include <cmath>

#include "tools/assetgen/sounds/synth.h"

namespace sndgen {

namespace {

using namespace synth;

// The C major scale from C5 down, one note a stair: the panda walks down the scale.
constexpr int kStairNotes[8] = {84, 83, 81, 79, 77, 76, 74, 72};

Pcm click(double d, double f0, double f1, double decay) {
    Pcm p = silence(d);
    const Signal tone = glide(f0, f1, std::min(d, 0.08));
    // The lambda holds tone by reference, so the signal mustn't be kept beyond this function.
    mix(p, 0, d, [&](double t) { return tone(t) * attackDecay(t, 0.002, decay); });
    const auto n = burst(noise(0.02, 7, 6000, 1500), 0.001, 0.005);
    mix(p, 0, n, 0.15);
    return p;
}

// Starts a note every step seconds while earlier ones may still ring: with a step of 0.07, four
// notes begin at 0, 0.07, 0.14 and 0.21 s.
Pcm arpeggio(double d, std::initializer_list<int> notes, double step, double decay) {
    Pcm p = silence(d);
    int i = 0;
    for (int n : notes) mix(p, i++ * step, d, mallet(noteHz(n), decay), 0.6);
    return p;
}

Pcm sparkles(double d, int count, uint32_t seed, double low, double high) {
    Pcm p = silence(d);
    uint32_t s = seed;
    auto next = [&] {
        // A linear congruential step, relying on unsigned overflow to wrap. The low bits of such a
        // generator repeat quickly, so the top 24 are kept and divided by 2^24, giving a value
        // from 0 to just under 1.
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i) {
        // Starts fall in the first three quarters, which leaves each bell at least d / 4 to ring:
        // in a 2 s clip, none starts after 1.5 s.
        const double at = next() * d * 0.75;
        // Interpolates by ratio, so octaves are filled evenly. Between 1200 and 5200 Hz a draw of
        // 0.5 gives about 2498 Hz, not the linear 3200.
        const double f = low * std::pow(high / low, next());
        mix(p, at, d - at, bell(f, 0.12 + 0.2 * next()), 0.18 + 0.1 * next());
    }
    return p;
}

// A thump: a falling low sine and a little dull noise.
void thump(Pcm& p, double at, double gain) {
    // Adds to the caller's buffer, so it can be layered over other sounds. One gain sets both
    // parts, with the noise at half the tone's level.
    const Signal drop = glide(150, 55, 0.15);
    mix(p, at, 0.3, [&](double t) { return drop(t) * attackDecay(t, 0.003, 0.07); }, gain);
    const auto n = burst(noise(0.08, 11, 900, 60), 0.002, 0.02);
    mix(p, at, n, gain * 0.5);
}

// Filtered noise shaped by a swelling envelope; with `around` the result is a seamless loop.
Pcm breath(double d, uint32_t seed, double low, double high, int swells, double depth, bool around) {
    Pcm p = silence(d);
    // The loop below indexes p.samples by the length of n, so noise and silence have to give the
    // same sample count for the same d.
    const auto n = noise(d, seed, low, high, around);
    for (size_t i = 0; i < n.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Moves between 1 - depth and 1, lowest at the start: with depth 0.35 it begins at 0.65
        // and peaks halfway through a swell. A whole number of swells brings it back to its
        // starting level at d, as a loop needs.
        const double env = 1 - depth * 0.5 * (1 + std::cos(2 * kPi * swells * t / d));
        p.samples[i] = static_cast<float>(n[i] * env);
    }
    return p;
}

bool pure(Pcm pcm, Pcm& out) {
    out = std::move(pcm);
    return true;
}

// A character's little noise: a few cheerful words, high and quick, over a synth gesture.
bool cute(Studio& studio, const std::string& words, int pitch, int speed, double d, Pcm& out, std::string& error,
          const std::function<void(Pcm&)>& under = {}) {
    Voice v;
    v.pitch = pitch;
    v.wordsPerMinute = speed;
    std::string warning;
    if (!studio.speakFitted(words, v, d, out, error, warning)) return false;
    // An empty function means speech alone, and calling it would throw. The gesture gets its own
    // buffer, so its times count from the start of the clip.
    if (under) {
        Pcm bed = silence(d);
        under(bed);
        // Stops at the shorter buffer, so the speech keeps its length and a longer gesture is cut
        // off.
        for (size_t i = 0; i < out.samples.size() && i < bed.samples.size(); ++i) out.samples[i] += bed.samples[i];
    }
    return true;
}

}  // namespace

// The reference stays valid for the rest of the program, and the static is built once even if
// several threads call. Keys have to match file names exactly.
const std::map<std::string, EffectRecipe>& effectRecipes() {
    static const std::map<std::string, EffectRecipe> recipes = [] {
        std::map<std::string, EffectRecipe> r;
        r["Other button.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            return pure(click(d, 900, 1400, 0.05), out);
        };
        r["tap button.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            return pure(click(d, 700, 620, 0.035), out);
        };
        r["Home_play button.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            return pure(arpeggio(d, {72, 76, 79, 84}, 0.07, 0.18), out);
        };
        r["particle1.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = sparkles(d, 14, 3, 1400, 4200);
            const Signal up = glide(500, 2200, 0.5);
            mix(p, 0, 0.6, [&](double t) { return up(t) * fadeInOut(t, 0.6, 0.05, 0.4); }, 0.15);
            return pure(std::move(p), out);
        };
        r["Ending Sparkle.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = sparkles(d, 40, 5, 1200, 5200);
            int i = 0;
            for (int n : {72, 76, 79, 84, 88, 91, 96}) mix(p, 0.08 * i++, d, bell(noteHz(n), 0.6), 0.2);
            // Holds a soft C major chord from 0.7 s on. Its fades take 0.3 and 1.5 s, so they have
            // room without overlapping from a length of 2.5 s.
            for (int n : {72, 76, 79}) mix(p, 0.7, d - 0.7, [&, n](double t) {
                    return sine(t, noteHz(n)) * fadeInOut(t, d - 0.7, 0.3, 1.5);
                }, 0.08);
            return pure(std::move(p), out);
        };
        r["Water Drop.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = silence(d);
            const Signal plip = glide(500, 1500, 0.06);
            mix(p, 0.01, d, [&](double t) { return plip(t) * attackDecay(t, 0.002, 0.05); }, 0.8);
            return pure(std::move(p), out);
        };
        r["Tap_Off.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = silence(d);
            const Signal squeak = glide(1300, 900, 0.12);
            mix(p, 0, 0.14, [&](double t) { return squeak(t) * fadeInOut(t, 0.14, 0.01, 0.05); }, 0.3);
            thump(p, 0.13, 0.8);
            return pure(std::move(p), out);
        };
        r["put sound.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = silence(d);
            thump(p, 0.0, 0.9);
            mix(p, 0.02, d, mallet(noteHz(67), 0.08), 0.25);
            return pure(std::move(p), out);
        };
        r["Food & Object Tap Sound.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = silence(d);
            const Signal pop = glide(320, 960, 0.07);
            mix(p, 0, d, [&](double t) { return pop(t) * attackDecay(t, 0.003, 0.06); }, 0.7);
            mix(p, 0.06, d, mallet(noteHz(88), 0.1), 0.2);
            return pure(std::move(p), out);
        };
        r["Door bell.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            // Ding-dong.
            Pcm p = silence(d);
            mix(p, 0.0, d, bell(noteHz(76), 0.7), 0.45);
            mix(p, 0.55, d - 0.55, bell(noteHz(72), 0.9), 0.45);
            return pure(std::move(p), out);
        };
        r["Door open.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            // A friendly creak: a slow wobbling buzz, then the latch.
            Pcm p = silence(d);
            mix(p, 0.0, 0.05, [](double t) { return sine(t, 1800) * attackDecay(t, 0.001, 0.01); }, 0.4);
            // The phase counts cycles, and its rate of change is 210 + 60 sin(2 pi 1.3 t) + 30
            // sin(2 pi 7 t), so the pitch stays within 120 to 300 Hz. Multiplying a changing
            // frequency by t instead would make the swings grow with time.
            mix(p, 0.08, d - 0.1, [&](double t) {
                    // The pitch wobbles slowly around 210 Hz; this is its phase, integrated.
                    const double phase = 210 * t - 60 / (2 * kPi * 1.3) * std::cos(2 * kPi * 1.3 * t) -
                                         30 / (2 * kPi * 7) * std::cos(2 * kPi * 7 * t);
                    const double buzz = std::sin(2 * kPi * phase) + 0.3 * std::sin(6 * kPi * phase) +
                                        0.15 * std::sin(10 * kPi * phase);
                    return buzz * fadeInOut(t, d - 0.1, 0.1, 0.3);
                }, 0.16);
            return pure(std::move(p), out);
        };
        r["Door close.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = silence(d);
            thump(p, 0.0, 1.0);
            mix(p, 0.12, 0.06, [](double t) { return sine(t, 2200) * attackDecay(t, 0.001, 0.012); }, 0.35);
            mix(p, 0.16, 0.06, [](double t) { return sine(t, 1700) * attackDecay(t, 0.001, 0.012); }, 0.3);
            return pure(std::move(p), out);
        };
        r["Chain pull open.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            Pcm p = silence(d);
            // Nine ticks, 70 ms apart, from 0.03 to 0.59 s. The pitch cycles through 2300, 2440
            // and 2580 Hz, so neighbours differ.
            for (int i = 0; i < 9; ++i) {
                const double at = 0.03 + i * 0.07;
                mix(p, at, 0.2, [i](double t) {
                        return harmonics(t, 2300 + 140 * (i % 3), {{1, 1}, {1.5, 0.5}, {2.3, 0.3}}) * attackDecay(t, 0.001, 0.03);
                    }, 0.22);
            }
            mix(p, 0.72, d - 0.72, bell(noteHz(84), 0.25), 0.3);
            return pure(std::move(p), out);
        };
        r["Drag on Line.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            // Depth 0 switches the swell off, and the noise isn't wrapped around; the fades
            // applied next bring down both ends instead.
            Pcm p = breath(d, 21, 5000, 900, 1, 0, false);
            for (size_t i = 0; i < p.samples.size(); ++i)
                p.samples[i] *= static_cast<float>(fadeInOut(static_cast<double>(i) / kRate, d, 0.05, 0.25));
            const Signal zip = glide(400, 1200, d);
            mix(p, 0, d, [&](double t) { return zip(t) * fadeInOut(t, d, 0.05, 0.25); }, 0.06);
            return pure(std::move(p), out);
        };
        // Each recipe copies i, because it runs after this loop has ended. Stair_1 takes index 0,
        // note 84, and Stair_8 takes index 7, note 72.
        for (int i = 0; i < 8; ++i) {
            r["Stair_" + std::to_string(i + 1) + ".mp3"] = [i](Studio&, double d, Pcm& out, std::string&) {
                Pcm p = silence(d);
                mix(p, 0, d, mallet(noteHz(kStairNotes[i]), 0.16), 0.7);
                return pure(std::move(p), out);
            };
        }
        r["Air Blow.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            // Steady breath with two gentle swells a loop; filtered around, so it never clicks.
            return pure(breath(d, 31, 1800, 250, 2, 0.35, true), out);
        };
        r["mop sweep.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            // Swish one way, swish back.
            Pcm p = silence(d);
            const auto n = noise(d, 41, 3500, 700, true);
            for (size_t i = 0; i < n.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                // Zero at 0, d / 2 and d, with peaks at d / 4 and 3d / 4, one for each way. The
                // 0.12 added below keeps the turns faintly audible and gives both ends of the loop
                // the same level.
                const double swish = std::pow(std::fabs(std::sin(2 * kPi * t / d)), 1.5);
                p.samples[i] = static_cast<float>(n[i] * (0.12 + swish));
            }
            return pure(std::move(p), out);
        };
        r["MAIN SCREEN.mp3"] = [](Studio&, double d, Pcm& out, std::string&) { return pure(titleMusic(d), out); };

        // Character noises.
        r["Panda Front_Drop_To_Stair.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Whoa! Oof! Ouchie!", 72, 160, d, out, e, [](Pcm& p) {
                const Signal fall = glide(900, 200, 0.5);
                mix(p, 0, 0.5, [&](double t) { return fall(t) * fadeInOut(t, 0.5, 0.02, 0.1); }, 0.12);
                thump(p, 0.55, 0.7);
            });
        };
        r["Panda Front_Sad.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Ow! Hot!", 75, 170, d, out, e);
        };
        r["Panda Front_Vertigo_Drop_Down.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Whoa, oh, I feel so dizzy!", 70, 130, d, out, e, [d](Pcm& p) {
                mix(p, 0, d, [](double t) {
                        // An integrated phase like that of the door's creak: its rate is 600 + 80
                        // sin(2 pi 3 t), so the pitch swings between 520 and 680 Hz.
                        return std::sin(2 * kPi * (600 * t + 80 / (2 * kPi * 3) * -std::cos(2 * kPi * 3 * t)));
                    }, 0.05);
            });
        };
        r["Panda Side_Impinge.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Ow!", 74, 170, d, out, e, [](Pcm& p) { thump(p, 0.0, 0.8); });
        };
        r["Panda Side_Slide.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Whoa, whoa, whoa! Oopsie!", 74, 150, d, out, e, [](Pcm& p) {
                const Signal slide = glide(1200, 300, 1.2);
                mix(p, 0, 1.2, [&](double t) { return slide(t) * fadeInOut(t, 1.2, 0.05, 0.2); }, 0.1);
                thump(p, 1.3, 0.6);
            });
        };
        r["Panda Female Front_Smile.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Hee hee hee!", 85, 170, d, out, e);
        };
        r["Panda Face_Happy.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Yummy!", 78, 160, d, out, e);
        };
        r["Panda Face_Silent_No.mp3"] = [](Studio& s, double d, Pcm& out, std::string& e) {
            return cute(s, "Mm mm, no!", 72, 150, d, out, e);
        };
        r["Bird_Dance.mp3"] = [](Studio&, double d, Pcm& out, std::string&) {
            // A little tweeting tune.
            Pcm p = silence(d);
            const int notes[] = {88, 91, 93, 91, 88, 86, 88, 93, 96, 93};
            // Ten notes over eleven steps leave a quiet step at the end. In a 2.2 s clip a step is
            // 0.2 s and the last note starts at 1.8 s.
            const double step = d / 11;
            for (int i = 0; i < 10; ++i) {
                const double f = noteHz(notes[i]);
                // The slide takes 60% of the step and the envelope 70%, so the notes stay apart
                // instead of running together.
                const Signal chirp = glide(f * 0.8, f * 1.15, step * 0.6);
                mix(p, i * step, step, [&, step](double t) { return chirp(t) * fadeInOut(t, step * 0.7, 0.01, 0.05); }, 0.35);
            }
            return pure(std::move(p), out);
        };
        return r;
    }();
    return recipes;
}

}  // namespace sndgen
