// The panda in profile, facing left (the game mirrors it to go right), and the mother panda
// the same way. The drink activity shows it at 0.8 (its head then reaches the steam of the cup
// when it bows to blow); the hub at 0.24, like the front view.
#include <cmath>

#include "tools/assetgen/skeletons/characters.h"
#include "tools/assetgen/skeletons/motion.h"
#include "tools/assetgen/skeletons/parts.h"

namespace skelgen {

namespace {

using namespace motion;
using parts::Eyes;
using parts::Mouth;

// In profile the whole eye is one picture, with no separate pupils to move or hide.
const EyeSet kEye{"eye", "eye_open", "eye_closed", "", ""};

// Breathing for this rig's near and far arms. amount scales every part alike, and the arms turn in
// opposite directions, so they part and close slightly with each breath.
void breathe(Keyer& k, double amount = 1) {
    const int c = cyclesFor(k.duration(), 2.0);
    k.scaleWave("body", 0.012 * amount, 0.02 * amount, c);
    k.rotateWave("head", 2 * amount, c, 0.25);
    k.rotateWave("armNear", 3 * amount, c, 0.1);
    k.rotateWave("armFar", -3 * amount, c, 0.1);
}

// An empty eye or mouth name adds no key, so that slot keeps what an earlier key gave it. "Slide"
// uses this to change the mouth alone at 0.15 and the eye alone at 0.52.
void expression(Keyer& k, double f, const std::string& eye, const std::string& mouthName) {
    if (!eye.empty()) k.attach("eye", {{f, eye}});
    if (!mouthName.empty()) k.attach("mouth", {{f, mouthName}});
}

// The stars have no end time: once shown at `from` they stay until the clip is over.
void stars(Keyer& k, double from) {
    k.attach("stars", {{0, ""}, {from, "dizzy_stars"}});
    const int turns = cyclesFor(k.duration() * (1 - from), 0.9);
    k.sampled("starsSpin", Channel::Rotate, 6 * turns, [&](double f) {
        return std::pair{360.0 * turns * f, 0.0};
    });
}

std::map<std::string, Recipe> sideRecipes() {
    std::map<std::string, Recipe> r;
    r["Idle"] = [](Keyer& k) {
        breathe(k);
        expression(k, 0, "eye_open", "mouth_smile");
    };
    r["Idle_EB"] = [](Keyer& k) {
        breathe(k);
        blink(k, kEye, {0.45});
        k.attach("mouth", {{0, "mouth_smile"}});
    };
    r["Walk_EB"] = [](Keyer& k) {
        const int c = cyclesFor(k.duration(), 1.0);
        // Each arm swings against the leg on its own side, and the far limbs against the near
        // ones, as in a natural walk.
        k.rotateWave("legNear", 26, c);
        k.rotateWave("legFar", -26, c);
        k.rotateWave("armNear", -22, c);
        k.rotateWave("armFar", 22, c);
        // The hip is highest, at 10, when the wave is zero and the legs pass each other, and
        // lowest at full stride. That happens twice per cycle, which is why the body and head
        // waves below use 2 * c.
        k.sampled("hip", Channel::Translate, 16 * c, [&](double f) {
            return std::pair{0.0, 10 * (1 - std::fabs(wave(f, c)))};
        });
        k.rotateWave("body", 2, 2 * c);
        k.rotateWave("head", 2, 2 * c, 0.25);
        blink(k, kEye, {0.55});
        k.attach("mouth", {{0, "mouth_smile"}});
    };
    r["Impinge"] = [](Keyer& k) {
        k.rotate("legNear", {{0, 0}, {0.15, -22}, {0.3, 10}, {0.6, 0}, {1, 0}});
        k.rotate("legFar", {{0, 0}, {0.15, 18}, {0.3, -8}, {0.6, 0}, {1, 0}});
        // The panda faces left, so negative x is forward: it moves 20 ahead, is thrown back to 34
        // and settles at 26. The clip ends there, not at its starting point.
        k.translate("hip", {{0, 0, 0}, {0.25, -20, 6}, {0.35, 34, 0}, {0.5, 26, 0}, {1, 26, 0}});
        // A negative angle leans the body back, here by up to 14 degrees. The wobble comes in
        // between 0.45 and 0.55 and fades from 0.7 to 1, so the body is upright again at the end.
        k.sampled("body", Channel::Rotate, 40, [&](double f) {
            const double wobble = 6 * wave(f, 3) * window(f, 0.45, 0.55) * (1 - window(f, 0.7, 1));
            return std::pair{-14 * plateau(f, 0.25, 0.7, 0.1) + wobble, 0.0};
        });
        k.rotate("head", {{0, 0}, {0.25, 0}, {0.32, -12}, {0.6, -4}, {1, 0}});
        k.rotate("armNear", {{0, 0}, {0.25, -20}, {0.35, -110}, {0.7, -40}, {1, 0}});
        k.rotate("armFar", {{0, 0}, {0.25, -15}, {0.35, -95}, {0.7, -30}, {1, 0}});
        expression(k, 0, "eye_open", "mouth_smile");
        expression(k, 0.26, "eye_squeeze", "mouth_ouch");
        expression(k, 0.45, "eye_dizzy", "mouth_wavy");
        stars(k, 0.34);
    };
    r["Slide"] = [](Keyer& k) {
        k.rotate("legNear", {{0, 0}, {0.15, -15}, {0.32, -88}, {1, -84}});
        k.rotate("legFar", {{0, 0}, {0.15, 10}, {0.32, -64}, {1, -60}});
        // The hip drops 100 by 0.4, bounces to -88, lands again at 0.52 and keeps sliding forward
        // until 0.85. The legs have swung out in front by 0.32, ahead of the landing. The clip
        // ends on the ground, so it does not return to rest.
        k.translate("hip", {{0, 0, 0}, {0.15, -10, 4}, {0.32, -40, -40}, {0.4, -60, -100},
                            {0.46, -70, -88}, {0.52, -80, -100}, {0.85, -110, -100}, {1, -110, -100}});
        k.rotate("body", {{0, 0}, {0.15, 4}, {0.32, -28}, {0.5, -14}, {1, -10}});
        k.sampled("armNear", Channel::Rotate, 48, [&](double f) {
            return std::pair{(-140 + 25 * wave(f, 4)) * plateau(f, 0.15, 0.85, 0.12), 0.0};
        });
        k.sampled("armFar", Channel::Rotate, 48, [&](double f) {
            return std::pair{(-120 + 25 * wave(f, 4, 0.5)) * plateau(f, 0.15, 0.85, 0.12), 0.0};
        });
        k.rotate("head", {{0, 0}, {0.32, -10}, {0.5, 6}, {1, 0}});
        expression(k, 0, "eye_open", "mouth_smile");
        expression(k, 0.15, "", "mouth_o");
        expression(k, 0.4, "eye_squeeze", "mouth_ouch");
        expression(k, 0.52, "eye_dizzy", "");
        k.attach("mouth", {{0.72, "mouth_sad"}});
        stars(k, 0.45);
    };
    // First of three clips that play as one movement. Its last pose, body 22, head 10, hip -10 and
    // -6, arms -30 and -20, is the one the second clip holds and the third starts from, so a
    // change to any of these numbers belongs in all three.
    r["Bow fishing_1"] = [](Keyer& k) {
        k.rotate("body", {{0, 0}, {1, 22}});
        k.rotate("head", {{0, 0}, {1, 10}});
        k.translate("hip", {{0, 0, 0}, {1, -10, -6}});
        k.rotate("armNear", {{0, 0}, {1, -30}});
        k.rotate("armFar", {{0, 0}, {1, -20}});
        blink(k, kEye, {0.1});
        k.attach("mouth", {{0, "mouth_smile"}, {0.6, "mouth_side_closed"}});
        k.attach("cheek", {{0, "cheek_blush"}, {0.65, "cheek_puff"}});
    };
    r["Bow fishing_2"] = [](Keyer& k) {
        const int c = cyclesFor(k.duration(), 0.8);
        k.rotateWave("body", 1.5, c, 0, 22);
        k.rotateWave("head", 2, 2 * c, 0.25, 10);
        k.translate("hip", {{0, -10, -6}, {1, -10, -6}});
        k.rotate("armNear", {{0, -30}, {1, -30}});
        k.rotate("armFar", {{0, -20}, {1, -20}});
        k.attach("eye", {{0, "eye_open"}});
        // Each breath: cheeks puff, then the air streams out towards the drink.
        for (int i = 0; i < c; ++i) {
            // The cast matters: integer division would give 0 for every breath. With c = 2 the
            // second breath starts at 0.5, and its air appears at 0.5 + 0.25 * 0.5 = 0.625.
            const double s = static_cast<double>(i) / c, len = 1.0 / c;
            k.attach("cheek", {{s, "cheek_puff"}, {s + 0.25 * len, "cheek_blush"}});
            k.attach("mouth", {{s, "mouth_side_closed"}, {s + 0.25 * len, "mouth_o"}});
            k.attach("air", {{s, ""}, {s + 0.25 * len, "air"}});
        }
        // fmod turns the clip time into the progress of the current breath, so the air starts
        // again from the muzzle each time. The 0.25 here has to match the 0.25 * len in the keys
        // above, or the air would move before it shows.
        k.sampled("air", Channel::Translate, 16 * c, [&](double f) {
            const double phase = std::fmod(f * c, 1.0);
            return std::pair{-60 * window(phase, 0.25, 1), 0.0};
        });
        // On the same phase the air grows from 0.7 to 1.2 in length and from 0.8 to 1.1 in height
        // as it drifts away.
        k.sampled("air", Channel::Scale, 16 * c, [&](double f) {
            const double phase = std::fmod(f * c, 1.0);
            return std::pair{0.7 + 0.5 * window(phase, 0.25, 1), 0.8 + 0.3 * window(phase, 0.25, 1)};
        });
    };
    // Starts with the blush and open mouth that the last breath ends on, then brings every joint
    // back to zero.
    r["Bow fishing_3"] = [](Keyer& k) {
        k.rotate("body", {{0, 22}, {1, 0}});
        k.rotate("head", {{0, 10}, {1, 0}});
        k.translate("hip", {{0, -10, -6}, {1, 0, 0}});
        k.rotate("armNear", {{0, -30}, {1, 0}});
        k.rotate("armFar", {{0, -20}, {1, 0}});
        k.attach("eye", {{0, "eye_open"}});
        k.attach("cheek", {{0, "cheek_blush"}});
        k.attach("mouth", {{0, "mouth_o"}, {0.4, "mouth_sad"}});
    };
    return r;
}

}  // namespace

// The same steps as for the front view, but with near and far limbs. Both pandas get the same
// recipes, and none of them keys the bow or the dress, which simply follow their bones.
Character buildPandaSide(bool female) {
    Character c;
    RigBuilder b(c.rig);
    using namespace parts;
    b.bone("root", "", 0, 0)
        .bone("hip", "root", 0, 165)
        .bone("legFar", "hip", 28, 6)
        .bone("legNear", "hip", -22, 6)
        .bone("body", "hip", 0, 0)
        .bone("tail", "body", 160, 92)
        .bone("armFar", "body", -4, 300)
        .bone("armNear", "body", 14, 296)
        .bone("head", "body", -24, 335)
        .bone("earFar", "head", 65, 250)
        .bone("earNear", "head", -5, 262)
        .bone("air", "head", -270, 60)
        .bone("stars", "head", 10, 300, 0, 1.35, 0.45)
        .bone("starsSpin", "stars", 0, 0);
    if (female) b.bone("bow", "head", 60, 282, -10);

    // The far limbs and the tail are added before the body, so it hides their inner ends. They
    // have names of their own, such as "arm_far", because they are drawn differently from the near
    // ones.
    b.part("earFar", "earFar", "ear_far", kEarW, kEarH, 0, 0, ear(true))
        .part("armFar", "armFar", "arm_far", 112, 240, 0, -94, arm(true))
        .part("legFar", "legFar", "leg_far", 140, 186, 0, -80, legSide(true))
        .part("tail", "tail", "tail", 76, 76, 0, 0, tail())
        .part("body", "body", "body", 340, 372, 0, 165, bodySide());
    if (female) b.part("dress", "body", "dress", 400, 200, -6, 88, dress());
    // The near leg comes after the dress and so is drawn over it, while the near ear comes before
    // the head, which covers its base.
    b.part("legNear", "legNear", "leg", 140, 186, 0, -80, legSide(false))
        .part("earNear", "earNear", "ear", kEarW, kEarH, 0, 0, ear())
        .part("head", "head", "head", kSideHeadW, kSideHeadH, -20, 120, headSide());
    // The profile has just these four eyes, so side recipes cannot use the happy eyes of the front
    // view.
    const std::pair<Eyes, const char*> eyeKinds[] = {{Eyes::Open, "eye_open"},
                                                     {Eyes::Closed, "eye_closed"},
                                                     {Eyes::Squeeze, "eye_squeeze"},
                                                     {Eyes::Dizzy, "eye_dizzy"}};
    for (const auto& [kind, name] : eyeKinds)
        b.part("eye", "head", name, 84, 84, -92, 140, eyeSide(kind), kind == Eyes::Open);
    b.part("cheek", "head", "cheek_blush", 120, 100, -88, 58, cheekSide(false))
        .part("cheek", "head", "cheek_puff", 120, 100, -88, 58, cheekSide(true), false);
    // The flat mouth is called "mouth_side_closed" here, not "mouth_flat" as in the front view,
    // and there is no grin or munch.
    const std::pair<Mouth, const char*> mouths[] = {{Mouth::Smile, "mouth_smile"},
                                                    {Mouth::O, "mouth_o"},
                                                    {Mouth::Ouch, "mouth_ouch"},
                                                    {Mouth::Sad, "mouth_sad"},
                                                    {Mouth::Wavy, "mouth_wavy"},
                                                    {Mouth::Flat, "mouth_side_closed"}};
    for (const auto& [kind, name] : mouths)
        b.part("mouth", "head", name, 96, 76, -162, 40, mouthSide(kind), kind == Mouth::Smile);
    if (female) b.part("bow", "bow", "bow", 160, 104, 0, 0, bow());
    // Added after the face so that the raised near arm passes in front of the head. The air hangs
    // from the head bone, so it follows the head when the panda bows.
    b.part("armNear", "armNear", "arm", 112, 240, 0, -94, arm())
        .part("air", "air", "air", 200, 120, -70, 0, air(), false)
        .part("stars", "starsSpin", "dizzy_stars", 260, 260, 0, 0, dizzyStars(), false);
    c.recipes = sideRecipes();
    return c;
}

}  // namespace skelgen
