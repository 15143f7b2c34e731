// The panda from behind, climbing the stairs to the stairs door.
#include <cmath>

#include "tools/assetgen/skeletons/characters.h"
#include "tools/assetgen/skeletons/motion.h"
#include "tools/assetgen/skeletons/parts.h"

namespace skelgen {

namespace {

using namespace motion;

std::map<std::string, Recipe> backRecipes() {
    std::map<std::string, Recipe> r;
    r["Idle"] = [](Keyer& k) { breathe(k); };
    r["Stair_up_Quick"] = [](Keyer& k) {
        // Climbing: each foot in turn lifts high onto the next stair, showing its soles.
        const int c = cyclesFor(k.duration(), 0.8);
        // Sixteen samples for each cycle, so a longer climb keeps the same smoothness.
        const int n = 16 * c;
        // The left foot uses the positive half of the wave and the right foot the negative half,
        // so one stays down while the other lifts. With c = 1, the left is highest at f = 0.25 and
        // the right at 0.75.
        k.sampled("legL", Channel::Translate, n, [&](double f) {
            return std::pair{0.0, 42 * std::max(0.0, wave(f, c))};
        });
        k.sampled("legR", Channel::Translate, n, [&](double f) {
            return std::pair{0.0, 42 * std::max(0.0, -wave(f, c))};
        });
        // The lifted leg shortens in step with its rise, to 0.88 of its height at the top.
        k.sampled("legL", Channel::Scale, n, [&](double f) {
            return std::pair{1.0, 1 - 0.12 * std::max(0.0, wave(f, c))};
        });
        k.sampled("legR", Channel::Scale, n, [&](double f) {
            return std::pair{1.0, 1 - 0.12 * std::max(0.0, -wave(f, c))};
        });
        // fabs gives one rise per step, two per cycle. The legs hang from the hip and rise with
        // it, so a foot at its highest is up 42 + 14 = 56.
        k.sampled("hip", Channel::Translate, n, [&](double f) {
            return std::pair{0.0, 14 * std::fabs(wave(f, c))};
        });
        k.rotateWave("body", 4, c);
        k.rotateWave("armL", 18, c, 0.5, -8);
        k.rotateWave("armR", 18, c, 0.5, 8);
        // Twice the cycles of the body, so the head sways once for each step.
        k.rotateWave("head", 2.5, 2 * c, 0.25);
    };
    return r;
}

}  // namespace

Character buildPandaBack() {
    Character c;
    RigBuilder b(c.rig);
    using namespace parts;
    // Legs and body are separate children of the hip, so the body can sway without turning the
    // legs. The soles end near the origin: 165 + 8 - 83 - 92 = -2.
    b.bone("root", "", 0, 0)
        .bone("hip", "root", 0, 165)
        .bone("legL", "hip", -82, 8)
        .bone("legR", "hip", 82, 8)
        .bone("body", "hip", 0, 0)
        .bone("tail", "body", 0, 40)
        .bone("armL", "body", -150, 300, -10)
        .bone("armR", "body", 150, 300, 10)
        .bone("head", "body", 0, 335)
        .bone("earL", "head", -138, 248)
        .bone("earR", "head", 138, 248);
    // Seen from behind, the tail is drawn over the body, and the head comes last, over the ears.
    // Each slot has a single picture, so the recipes here move bones and swap nothing.
    b.part("legL", "legL", "leg", 124, 184, 0, -83, leg(true))
        .part("legR", "legR", "leg", 124, 184, 0, -83, leg(true))
        .part("body", "body", "body", 384, 372, 0, 165, bodyBack())
        .part("tail", "tail", "tail", 76, 76, 0, 0, tail())
        .part("armL", "armL", "arm", 112, 240, 0, -94, arm())
        .part("armR", "armR", "arm", 112, 240, 0, -94, arm())
        .part("earL", "earL", "ear", kEarW, kEarH, 0, 0, ear())
        .part("earR", "earR", "ear", kEarW, kEarH, 0, 0, ear())
        .part("head", "head", "head", kHeadW, kHeadH, 0, 120, headBack());
    c.recipes = backRecipes();
    return c;
}

}  // namespace skelgen
