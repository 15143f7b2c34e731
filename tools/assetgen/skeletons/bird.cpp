// A small round bird facing the child, origin at its feet; about 470 units tall, so ~95 design
// units at the 0.2 the title screen and the hub use.
#include <cmath>

#include "tools/assetgen/skeletons/characters.h"
#include "tools/assetgen/skeletons/motion.h"
#include "tools/assetgen/skeletons/parts.h"

namespace skelgen {

namespace {

using namespace motion;
using parts::Eyes;

// The resting motion, in whole cycles of about 1.2 seconds: 3.6 seconds gives 3. The wings get
// opposite signs so that they mirror each other. Only the body's scale and the rotations of head,
// tail and wings are keyed, which leaves head translation and body rotation free for the callers.
void perch(Keyer& k, double amount = 1) {
    const int c = cyclesFor(k.duration(), 1.2);
    k.scaleWave("body", 0.02 * amount, 0.03 * amount, c);
    k.rotateWave("head", 3 * amount, c, 0.25);
    k.rotateWave("tail", 6 * amount, c);
    k.rotateWave("wingL", -3 * amount, c);
    k.rotateWave("wingR", 3 * amount, c);
}

// Moves out by 0.2 of the animation, holds until 0.8 and is back at rest at 1, so the loop closes.
// The body takes 0.3 of the tilt: 12 becomes 3.6 degrees. The pupils' bone is a child of the head,
// so px and py add to the head's own shift.
void turn(Keyer& k, double tilt, double dx, double dy, double px, double py) {
    perch(k, 0.5);
    k.translate("head", {{0, 0, 0}, {0.2, dx, dy}, {0.8, dx, dy}, {1, 0, 0}});
    k.rotate("body", {{0, 0}, {0.2, tilt * 0.3}, {0.8, tilt * 0.3}, {1, 0}});
    k.translate("pupils", {{0, 0, 0}, {0.2, px, py}, {0.8, px, py}, {1, 0, 0}});
    k.attach("eyes", {{0, "eyes_open"}});
    k.attach("pupils", {{0, "pupils"}});
    k.attach("beak", {{0, "beak"}});
}

std::map<std::string, Recipe> birdRecipes() {
    std::map<std::string, Recipe> r;
    r["Idle"] = [](Keyer& k) {
        perch(k);
        k.attach("eyes", {{0, "eyes_open"}});
        k.attach("pupils", {{0, "pupils"}});
        k.attach("beak", {{0, "beak"}});
    };
    r["Idle_EB"] = [](Keyer& k) {
        perch(k);
        blink(k, kEyes, {0.4});
        k.attach("beak", {{0, "beak"}});
    };
    r["Idle_Left"] = [](Keyer& k) { turn(k, 12, -14, 0, -10, 0); };
    r["Idle_Right"] = [](Keyer& k) { turn(k, -12, 14, 0, 10, 0); };
    r["Idle_Up"] = [](Keyer& k) {
        turn(k, 0, 0, 12, 0, 9);
        // These keys come after the closed beak that turn sets at 0, and make two short chirps
        // that end closed.
        k.attach("beak", {{0.4, "beak_open"}, {0.5, "beak"}, {0.56, "beak_open"}, {0.66, "beak"}});
    };
    r["Idle_Down"] = [](Keyer& k) {
        perch(k, 0.5);
        // max keeps one half of each wave, so the head dips twice, by 26 units at f = 0.125 and
        // 0.625, and does not rise above rest in between. plateau softens the first and last
        // tenth.
        k.sampled("head", Channel::Translate, 24, [&](double f) {
            return std::pair{0.0, -26 * std::max(0.0, wave(f, 2, 0)) * plateau(f, 0, 1, 0.1)};
        });
        k.translate("pupils", {{0, 0, 0}, {0.15, 0, -9}, {0.85, 0, -9}, {1, 0, 0}});
        k.attach("eyes", {{0, "eyes_open"}});
        k.attach("pupils", {{0, "pupils"}});
        k.attach("beak", {{0, "beak"}});
    };
    r["Dance"] = [](Keyer& k) {
        const int beats = cyclesFor(k.duration(), 0.5);
        k.translateBounce("body", 40, beats);
        // One sway per two beats. Integer division keeps the cycles whole, and max stops a
        // one-beat dance from getting 0 cycles.
        k.rotateWave("body", 10, std::max(1, beats / 2));
        k.rotateWave("wingL", -40, beats, 0.25, -20);
        k.rotateWave("wingR", 40, beats, 0.25, 20);
        k.rotateWave("head", 8, beats);
        k.rotateWave("tail", 14, beats, 0.5);
        k.attach("eyes", {{0, "eyes_happy"}});
        // The empty name hides the pupils, which would otherwise lie over the happy eyes, until
        // the open eyes return at 0.95.
        k.attach("pupils", {{0, ""}});
        // The beak opens on the beat and shuts half a beat later: with 4 beats, open at 0.25 and
        // shut at 0.375.
        for (int i = 0; i < beats; ++i) {
            const double s = static_cast<double>(i) / beats;
            k.attach("beak", {{s, "beak_open"}, {s + 0.5 / beats, "beak"}});
        }
        k.attach("eyes", {{0.95, "eyes_open"}});
        k.attach("pupils", {{0.95, "pupils"}});
    };
    return r;
}

}  // namespace

Character buildBird() {
    Character c;
    RigBuilder b(c.rig);
    using namespace parts;
    // Positions are relative to the parent bone, y up. The feet rest on the origin: the leg bone
    // is at 46 + 4 = 50, and its picture, 64 high and centred 18 lower, ends at 50 - 18 - 32 = 0.
    // The recipes address bones by these names, so rename both together.
    b.bone("root", "", 0, 0)
        .bone("body", "root", 0, 46)
        .bone("legL", "body", -32, 4)
        .bone("legR", "body", 32, 4)
        .bone("tail", "body", 78, 70, -35)
        .bone("wingL", "body", -96, 160)
        .bone("wingR", "body", 96, 160)
        .bone("head", "body", 0, 175)
        .bone("crest", "head", 0, 172)
        .bone("pupils", "head", 0, 95);
    // The order of first use is the draw order, from the tail at the back to the beak in front.
    // The crest precedes the head, which overlaps its lowest 18 units. The pupils' bone sits at
    // (0, 95), where the eye pictures are centred, so the two line up at rest.
    b.part("tail", "tail", "tail", 130, 110, 0, 40, birdTail())
        .part("legL", "legL", "leg", 56, 64, 0, -18, birdLeg())
        .part("legR", "legR", "leg", 56, 64, 0, -18, birdLeg())
        .part("body", "body", "body", 250, 230, 0, 110, birdBody())
        .part("wingL", "wingL", "wing_left", 110, 140, -39, -56, birdWing(true))
        .part("wingR", "wingR", "wing_right", 110, 140, 39, -56, birdWing(false))
        .part("crest", "crest", "crest", 80, 84, 0, 30, birdCrest())
        .part("head", "head", "head", 210, 196, 0, 80, birdHead())
        .part("eyes", "head", "eyes_open", 130, 64, 0, 95, birdEyes(Eyes::Open))
        .part("eyes", "head", "eyes_closed", 130, 64, 0, 95, birdEyes(Eyes::Closed), false)
        .part("eyes", "head", "eyes_happy", 130, 64, 0, 95, birdEyes(Eyes::Happy), false)
        .part("pupils", "pupils", "pupils", 130, 64, 0, 0, birdPupils())
        .part("beak", "head", "beak", 64, 72, 0, 40, birdBeak(false))
        .part("beak", "head", "beak_open", 64, 72, 0, 36, birdBeak(true), false);
    c.recipes = birdRecipes();
    return c;
}

}  // namespace skelgen
