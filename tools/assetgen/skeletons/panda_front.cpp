// The panda seen from the front (and the mother panda, with a bow and a dress).
//
// About 800 units from the feet (the origin) to the ears: at the hub's 0.24 it stands ~190
// design units tall beside the stairs door, on the title screen ~200, on the stairs ~265; in
// the completion popup (0.74 x 1, feet at y -329) its head and waving arms fill the middle.
#include <cmath>

#include "tools/assetgen/skeletons/characters.h"
#include "tools/assetgen/skeletons/motion.h"
#include "tools/assetgen/skeletons/parts.h"

namespace skelgen {

namespace {

using namespace motion;
using parts::Eyes;
using parts::Lids;
using parts::Mouth;

// The cup the panda holds while drinking; the hub hides it by this slot's name afterwards.
const std::string kGlassSlot = "glass _2 - Copy - Copy";

// Key times are fractions of the clip, so the glance keeps its shape at whatever length the clip
// has. The pose settles by 0.25, holds to 0.8 and returns to zero, so the clip ends in the pose it
// began with. The mouth is not keyed here; "Up" adds its own after the call.
void look(Keyer& k, double dx, double dy, double tilt, double lift) {
    breathe(k, 0.6);
    k.translate("pupils", {{0, 0, 0}, {0.2, dx, dy}, {0.8, dx, dy}, {1, 0, 0}});
    // The body takes 0.3 of the tilt: "Left" passes 7, which gives 2.1 degrees. A positive angle
    // turns the top of the body to the left, so tilt has the opposite sign to dx.
    k.rotate("body", {{0, 0}, {0.25, tilt * 0.3}, {0.8, tilt * 0.3}, {1, 0}});
    k.translate("head", {{0, 0, 0}, {0.2, 0, lift}, {0.8, 0, lift}, {1, 0, 0}});
    k.attach("eyes", {{0, "eyes_open"}});
    k.attach("pupils", {{0, "pupils"}});
}

// Both variants share the body and cheek motion and differ in who keys the eyes. With blinking
// set, blink drives them and the mouth is keyed separately; otherwise eyes and mouth change
// together at 0.12 and 0.88.
void smile(Keyer& k, bool blinking) {
    breathe(k, 0.8);
    k.translateBounce("hip", 10, cyclesFor(k.duration(), 1.0));
    k.colour("cheeks", {{0, kCheeksSoft}, {0.15, kCheeksBright}, {0.85, kCheeksBright}, {1, kCheeksSoft}});
    if (blinking) {
        blink(k, kEyes, {0.4, 0.8});
        k.attach("mouth", {{0, "mouth_smile"}, {0.1, "mouth_grin"}, {0.9, "mouth_smile"}});
    } else {
        face(k, 0, "eyes_open", "mouth_smile");
        face(k, 0.12, "eyes_happy", "mouth_grin");
        face(k, 0.88, "eyes_open", "mouth_smile");
    }
}

void happy(Keyer& k, bool blinking) {
    const int hops = cyclesFor(k.duration(), 0.7);
    k.translateBounce("hip", 42, hops);
    // The sample count grows with the hops, so each hop gets 12 samples however long the clip is;
    // 3 hops give 36. The plateau eases the arm up from rest and back down over 0.15 at either
    // end, and in between it flaps 15 degrees either side of -125.
    k.sampled("armL", Channel::Rotate, 12 * hops, [&](double f) {
        return std::pair{plateau(f, 0, 1, 0.15) * (-125 + 15 * wave(f, hops)), 0.0};
    });
    // The exact negative of the left arm's angle at the same f, which mirrors the flap. Change
    // both formulas together or the arms fall out of step.
    k.sampled("armR", Channel::Rotate, 12 * hops, [&](double f) {
        return std::pair{plateau(f, 0, 1, 0.15) * (125 - 15 * wave(f, hops)), 0.0};
    });
    k.rotateWave("head", 4, hops, 0.25);
    k.colour("cheeks", {{0, kCheeksBright}, {1, kCheeksBright}});
    if (blinking) {
        blink(k, kEyes, {0.5});
        k.attach("mouth", {{0, "mouth_grin"}});
    } else {
        face(k, 0, "eyes_happy", "mouth_grin");
        face(k, 0.92, "eyes_open", "mouth_smile");
    }
}

// The tear shows from `from` to `to` and slides down 70 units in that time. The keys must rise, so
// callers keep `from` below to - 0.05 and `to` below 1.
void tearDrop(Keyer& k, double from, double to) {
    k.attach("tear", {{0, ""}, {from, "tear"}, {to, ""}});
    k.translate("tear", {{0, 0, 0}, {from, 0, 0}, {to, 0, -70}, {1, 0, 0}});
    // The fade takes the last 0.05 before `to`: with to = 0.8 it runs from 0.75 to 0.8. Colour and
    // position then drift back to their starting values by 1, which goes unseen because the tear
    // is gone by then.
    k.colour("tear", {{0, Rgba{}}, {to - 0.05, Rgba{}}, {to, Rgba{255, 255, 255, 0}}, {1, Rgba{}}});
}

void stars(Keyer& k, double from, double to) {
    k.attach("stars", {{0, ""}, {from, "dizzy_stars"}, {to, ""}});
    const int turns = cyclesFor(k.duration() * (to - from), 0.9);
    // The turn count is an integer, so the last sample is a multiple of 360 degrees and matches
    // the first.
    k.sampled("starsSpin", Channel::Rotate, 6 * turns, [&](double f) {
        return std::pair{360.0 * turns * f, 0.0};
    });
}

// Stepping in place: the legs lift in turn, the body bobs and sways, the arms swing.
void walk(Keyer& k, double period, double lift, double bob, double armsOut, double lookDown) {
    // All the parts below use this one whole cycle count, so feet, hip and arms stay in phase and
    // the last frame meets the first when the clip loops.
    const int c = cyclesFor(k.duration(), period);
    const int n = 16 * c;
    // Each leg takes one half of the wave and rests at 0 during the other half, so the two are not
    // lifted at once. The legs hang from the hip, so the bob adds to the lift: "Walk_EB" raises a
    // foot by 22 + 7 = 29 at the top of a step.
    k.sampled("legL", Channel::Translate, n, [&](double f) {
        return std::pair{0.0, lift * std::max(0.0, wave(f, c))};
    });
    k.sampled("legR", Channel::Translate, n, [&](double f) {
        return std::pair{0.0, lift * std::max(0.0, -wave(f, c))};
    });
    // The absolute value makes two bobs per cycle, one for each step, each peaking as a leg
    // reaches its highest point.
    k.sampled("hip", Channel::Translate, n, [&](double f) {
        return std::pair{0.0, bob * std::fabs(wave(f, c))};
    });
    k.rotateWave("body", 3, c);
    // armsOut is the angle each arm swings around, negative on the left and positive on the right,
    // so a larger value spreads both arms away from the body.
    k.rotateWave("armL", 14, c, 0, -armsOut);
    k.rotateWave("armR", 14, c, 0, armsOut);
    k.rotateWave("head", 2, 2 * c, 0.25);
    // The gaze is held for the whole clip rather than eased in, so looping shows no jump.
    k.translate("pupils", {{0, 0, -lookDown}, {1, 0, -lookDown}});
}

// One step down, with the named leg reaching out first. The arms pass through 34 degrees on their
// way from armsFrom to armsTo, and those two angles are what join consecutive clips:
// "Stair_Down_1" ends at 22, where "Stair_Down_2" begins.
void stairStep(Keyer& k, const std::string& leg, double armsFrom, double armsTo,
               const std::string& endMouth) {
    k.translate(leg, {{0, 0, 0}, {0.35, 0, 30}, {0.7, 0, -10}, {1, 0, 0}});
    k.translate("hip", {{0, 0, 0}, {0.3, 0, 10}, {0.7, 0, -12}, {1, 0, 0}});
    // The body leans away from the moving leg: stepping with "legR" gives -5, any other name gives
    // 5.
    k.rotate("body", {{0, 0}, {0.35, leg == "legR" ? -5 : 5}, {1, 0}});
    k.rotate("armL", {{0, -armsFrom}, {0.35, -34}, {1, -armsTo}});
    k.rotate("armR", {{0, armsFrom}, {0.35, 34}, {1, armsTo}});
    // endMouth also decides the gaze. Ending on "mouth_smile" brings the pupils back to 0; any
    // other mouth leaves them at -12, the height at which the next step and the stair idle start.
    k.translate("pupils", {{0, 0, -12}, {0.8, 0, -12}, {1, 0, endMouth == "mouth_smile" ? 0.0 : -12.0}});
    face(k, 0, "eyes_open", "mouth_flat");
    k.attach("mouth", {{0.85, endMouth}});
}

// Maps clip names to the functions that key them. Nothing is keyed while the map is built; a
// recipe reads the duration from the Keyer it is later given.
std::map<std::string, Recipe> frontRecipes() {
    std::map<std::string, Recipe> r;
    r["Idle"] = [](Keyer& k) {
        breathe(k);
        face(k, 0, "eyes_open", "mouth_smile");
    };
    r["Idle_EB"] = [](Keyer& k) {
        breathe(k);
        blink(k, kEyes, {0.45});
        k.attach("mouth", {{0, "mouth_smile"}});
    };
    r["Left"] = [](Keyer& k) { look(k, -22, -2, 7, 0); };
    r["Right"] = [](Keyer& k) { look(k, 22, -2, -7, 0); };
    r["Up"] = [](Keyer& k) {
        look(k, 0, 15, 0, 8);
        k.attach("mouth", {{0, "mouth_smile"}, {0.25, "mouth_o"}, {0.8, "mouth_smile"}});
    };
    r["Down"] = [](Keyer& k) { look(k, 0, -16, 0, -7); };
    r["Smile"] = [](Keyer& k) { smile(k, false); };
    r["Smile_EB"] = [](Keyer& k) { smile(k, true); };
    r["Happy"] = [](Keyer& k) { happy(k, false); };
    r["Happy_EB"] = [](Keyer& k) { happy(k, true); };
    // The droop is in place by 0.2 and lifts from 0.85. The tear is finished at 0.8, before the
    // sad lids and mouth are swapped back at 0.92, so the face does not cheer up with a tear still
    // on it.
    r["Sad_EB"] = [](Keyer& k) {
        breathe(k, 0.5);
        k.translate("head", {{0, 0, 0}, {0.2, 0, -10}, {0.85, 0, -10}, {1, 0, 0}});
        k.rotate("armL", {{0, 0}, {0.2, 12}, {0.85, 12}, {1, 0}});
        k.rotate("armR", {{0, 0}, {0.2, -12}, {0.85, -12}, {1, 0}});
        k.translate("pupils", {{0, 0, 0}, {0.2, 0, -8}, {0.85, 0, -8}, {1, 0, 0}});
        blink(k, kEyes, {0.62});
        k.attach("lids", {{0, ""}, {0.12, "lids_sad"}, {0.92, ""}});
        k.attach("mouth", {{0, "mouth_smile"}, {0.12, "mouth_sad"}, {0.92, "mouth_smile"}});
        tearDrop(k, 0.25, 0.8);
    };
    r["Hi"] = [](Keyer& k) {
        const int waves = cyclesFor(k.duration(), 0.5);
        // The paw swings 22 degrees either side of 150, from 128 to 172, and the plateau brings it
        // up from rest and down again. The other arm is left to hang.
        k.sampled("armR", Channel::Rotate, 12 * waves, [&](double f) {
            return std::pair{plateau(f, 0, 1, 0.15) * (150 + 22 * wave(f, waves)), 0.0};
        });
        k.rotate("head", {{0, 0}, {0.15, -7}, {0.85, -7}, {1, 0}});
        k.translateBounce("hip", 8, cyclesFor(k.duration(), 1.0));
        k.colour("cheeks", {{0, kCheeksSoft}, {0.15, kCheeksBright}, {0.85, kCheeksBright}, {1, kCheeksSoft}});
        face(k, 0, "eyes_open", "mouth_grin");
        face(k, 0.35, "eyes_happy", "");
        face(k, 0.6, "eyes_open", "");
        k.attach("mouth", {{0.9, "mouth_smile"}});
    };
    r["Walk_EB"] = [](Keyer& k) {
        walk(k, 0.9, 22, 7, 0, 0);
        blink(k, kEyes, {0.5});
        k.attach("mouth", {{0, "mouth_smile"}});
    };
    r["Stair_Down_Quick"] = [](Keyer& k) {
        walk(k, 0.7, 30, 12, 18, 10);
        face(k, 0, "eyes_open", "mouth_smile");
    };
    r["Stair_Down_1"] = [](Keyer& k) { stairStep(k, "legR", 0, 22, "mouth_flat"); };
    r["Stair_Down_2"] = [](Keyer& k) { stairStep(k, "legL", 22, 0, "mouth_smile"); };
    // Shared by the plain and blinking stair idles. The arms sway around -22 and 22, the angles
    // "Stair_Down_1" ends on; their amplitudes have opposite signs, so they open and close
    // together instead of swinging to the same side.
    auto stairIdle = [](Keyer& k, bool blinking) {
        const int c = cyclesFor(k.duration(), 1.6);
        k.rotateWave("armL", 4, c, 0, -22);
        k.rotateWave("armR", -4, c, 0, 22);
        k.translateWave("hip", 0, 3, c, 0.25);
        k.rotateWave("body", 1.5, c);
        // The eyes wander 8 units to either side while staying 12 down, at the steps.
        k.sampled("pupils", Channel::Translate, 12 * c, [&](double f) {
            return std::pair{8 * wave(f, c), -12.0};
        });
        if (blinking)
            blink(k, kEyes, {0.55});
        else
            face(k, 0, "eyes_open", "");
        k.attach("mouth", {{0, "mouth_flat"}});
    };
    // stairIdle is a local of this function and the recipes outlive it, so it is captured by
    // value; a reference would dangle once the map is returned.
    r["Stair_Down_Idle"] = [stairIdle](Keyer& k) { stairIdle(k, false); };
    r["Stair_Down_Idle_EB"] = [stairIdle](Keyer& k) { stairIdle(k, true); };
    r["Stair_Down_No"] = [](Keyer& k) {
        const int shakes = cyclesFor(k.duration(), 0.33);
        // Multiplying the shake by the plateau makes it grow from zero and die away to zero, so
        // the head starts and ends straight.
        k.sampled("head", Channel::Rotate, 12 * shakes, [&](double f) {
            return std::pair{11 * wave(f, shakes) * plateau(f, 0, 1, 0.1), 0.0};
        });
        k.rotate("armL", {{0, -22}, {1, -22}});
        k.rotate("armR", {{0, 22}, {1, 22}});
        face(k, 0, "eyes_open", "mouth_flat");
        k.attach("lids", {{0, ""}, {0.1, "lids_sad"}, {0.95, ""}});
        k.attach("mouth", {{0.3, "mouth_sad"}});
    };
    // Unlike the glances, this clip does not return to rest: it ends seated, with the hip 96
    // lower, the legs splayed to 72 degrees and the arms at 40.
    r["Drop_To_Stair"] = [](Keyer& k) {
        // A small hop to 22, the landing at 0.3, a bounce to -84 and a final settle at 0.42. The
        // leg, squash and face keys share the landing time 0.3, so moving it means moving them
        // too.
        k.translate("hip", {{0, 0, 0}, {0.1, 0, 22}, {0.3, 0, -96}, {0.36, 0, -84}, {0.42, 0, -96}, {1, 0, -96}});
        k.rotate("legL", {{0, 0}, {0.12, 10}, {0.3, -72}, {1, -72}});
        k.rotate("legR", {{0, 0}, {0.12, -10}, {0.3, 72}, {1, 72}});
        k.scale("legL", {{0, 1, 1}, {0.3, 1, 0.8}, {1, 1, 0.8}});
        k.scale("legR", {{0, 1, 1}, {0.3, 1, 0.8}, {1, 1, 0.8}});
        // The body widens to 1.1 and flattens to 0.88 at the landing, then recovers by 0.42, when
        // the bounce ends.
        k.scale("body", {{0, 1, 1}, {0.3, 1.1, 0.88}, {0.42, 1, 1}, {1, 1, 1}});
        k.rotate("armL", {{0, 0}, {0.1, -150}, {0.3, -60}, {0.45, -40}, {1, -40}});
        k.rotate("armR", {{0, 0}, {0.1, 150}, {0.3, 60}, {0.45, 40}, {1, 40}});
        // The window keeps the head still until 0.4 and brings the wobble to full size by 0.5,
        // after the landing.
        k.sampled("head", Channel::Rotate, 48, [&](double f) {
            return std::pair{6 * window(f, 0.4, 0.5) * wave(f, cyclesFor(k.duration(), 0.8) * 2), 0.0};
        });
        face(k, 0, "eyes_open", "mouth_o");
        face(k, 0.3, "eyes_squeeze", "mouth_ouch");
        face(k, 0.42, "eyes_dizzy", "");
        k.attach("mouth", {{0.6, "mouth_sad"}});
        stars(k, 0.34, 1);
        tearDrop(k, 0.62, 0.95);
    };
    // Everything here is a wave with a whole number of cycles, so the clip can loop. The arms run
    // half a cycle apart, which makes them flap as mirror images around -40 and 40.
    r["Vertigo_Drop_Down"] = [](Keyer& k) {
        const int c = cyclesFor(k.duration(), 1.5);
        k.rotateWave("body", 8, c);
        k.translateWave("hip", 16, 0, c, 0.25);
        k.rotateWave("head", 10, c, 0.5);
        k.rotateWave("armL", 16, 2 * c, 0, -40);
        k.rotateWave("armR", 16, 2 * c, 0.5, 40);
        k.rotateWave("legL", 6, c);
        k.rotateWave("legR", 6, c);
        face(k, 0, "eyes_dizzy", "mouth_wavy");
        k.attach("stars", {{0, "dizzy_stars"}});
        const int turns = 2 * c;
        k.sampled("starsSpin", Channel::Rotate, 6 * turns, [&](double f) {
            return std::pair{360.0 * turns * f, 0.0};
        });
    };
    r["Hand_Burn"] = [](Keyer& k) {
        // The terms add up because each window stays at its full value after its ramp. The arm
        // goes to 75, drops to 75 - 65 = 10, shakes 25 either side of that, and ends at 10 - 45 =
        // -35. Changing one amount shifts every later stage.
        k.sampled("armR", Channel::Rotate, 60, [&](double f) {
            double a = 75 * window(f, 0, 0.2);                      // reach for the glass
            a -= 65 * window(f, 0.22, 0.28);                        // snatch the paw back
            a += 25 * wave((f - 0.3) / 0.4, 4) * plateau(f, 0.3, 0.7, 0.05);  // shake it
            a -= 45 * window(f, 0.7, 0.8);                          // hold it, hurt
            return std::pair{a, 0.0};
        });
        k.rotate("armL", {{0, 0}, {0.7, 0}, {0.8, 28}, {1, 28}});
        // The jump starts at 0.22, the moment the paw is snatched back and the face changes, and
        // peaks at 0.3.
        k.translate("hip", {{0, 0, 0}, {0.22, 0, 0}, {0.3, 0, 28}, {0.38, 0, 0}, {1, 0, 0}});
        k.rotate("body", {{0, 0}, {0.2, -4}, {0.26, 6}, {0.4, 0}, {1, 0}});
        k.translate("pupils", {{0, 0, 0}, {0.15, 16, -4}, {0.2, 16, -4}, {0.3, 0, 0}, {1, 0, -6}});
        face(k, 0, "eyes_open", "mouth_o");
        face(k, 0.22, "eyes_squeeze", "mouth_ouch");
        face(k, 0.7, "eyes_open", "mouth_sad");
        k.attach("lids", {{0, ""}, {0.7, "lids_sad"}});
        tearDrop(k, 0.72, 0.98);
    };
    r["Bottle_Eating"] = [](Keyer& k) {
        // At most four bites: the mouth keys of one bite span 0.19 of the clip, and four bites
        // leave 0.2 for each. A fifth would cut that to 0.16 and mix the keys of neighbouring
        // bites.
        const int bites = std::min(4, cyclesFor(k.duration(), 0.8));
        // Gives 0 outside 0.1 to 0.9 and a smooth 0 to 1 to 0 for each bite inside. With 4 bites
        // the first peaks at f = 0.2, where the cosine is cos(pi) = -1 and the result is 0.5 + 0.5
        // = 1.
        auto bite = [bites](double f) {
            if (f < 0.1 || f > 0.9) return 0.0;
            return 0.5 - 0.5 * std::cos(2 * kPi * bites * (f - 0.1) / 0.8);
        };
        k.attach("bottle", {{0, "bottle"}, {1, ""}});
        const int n = 16 * bites;
        k.sampled("bottle", Channel::Translate, n, [&](double f) {
            return std::pair{0.0, 110 * bite(f) + 20 * window(f, 0, 0.1) * (1 - window(f, 0.9, 1))};
        });
        k.sampled("bottle", Channel::Rotate, n, [&](double f) { return std::pair{-28 * bite(f), 0.0}; });
        // The arms are not attached to the bottle; the paws keep up with it because the same bite
        // value drives both, from 70 degrees at rest to 110 at the peak.
        k.sampled("armL", Channel::Rotate, n, [&](double f) {
            return std::pair{(70 + 40 * bite(f)) * plateau(f, 0, 1, 0.08), 0.0};
        });
        k.sampled("armR", Channel::Rotate, n, [&](double f) {
            return std::pair{-(70 + 40 * bite(f)) * plateau(f, 0, 1, 0.08), 0.0};
        });
        k.rotateWave("head", 2, 2 * bites, 0.25);
        face(k, 0, "eyes_open", "mouth_smile");
        for (int i = 0; i < bites; ++i) {
            // The middle of bite i, where the bite curve peaks. With 4 bites, i = 0 gives 0.1 +
            // 0.5 * 0.2 = 0.2, so the mouth munches from 0.15, just before the bottle is highest.
            const double top = 0.1 + (i + 0.5) * 0.8 / bites;
            k.attach("mouth", {{top - 0.05, "mouth_munch"}, {top + 0.06, "mouth_smile"},
                               {top + 0.1, "mouth_munch"}, {top + 0.14, "mouth_smile"}});
        }
        face(k, 0.9, "eyes_happy", "mouth_grin");
        k.colour("cheeks", {{0, kCheeksSoft}, {0.3, kCheeksBright}, {1, kCheeksBright}});
    };
    r["Drink"] = [](Keyer& k) {
        k.attach(kGlassSlot, {{0, "glass"}});
        k.rotate("armR", {{0, 0}, {0.1, -45}, {0.28, -113}, {0.75, -113}, {0.9, -45}, {1, -45}});
        k.rotate("armL", {{0, 0}, {0.1, 12}, {1, 12}});
        // The glass hangs from the body, not the arm, so its keys repeat the arm's times 0.1,
        // 0.28, 0.75 and 0.9. Raised, it stands at x 20 - 24 = -4 and y 170 + 190 = 360 on the
        // body, next to the mouth at 335 + 22 = 357.
        k.translate("glass", {{0, 0, 0}, {0.1, 0, 0}, {0.28, -24, 190}, {0.75, -24, 190}, {0.9, 0, 0}, {1, 0, 0}});
        k.rotate("glass", {{0, 0}, {0.28, 18}, {0.5, 32}, {0.75, 32}, {0.9, 0}, {1, 0}});
        // The head is raised by 8 while drinking, and each gulp dips it by up to 4. Three wave
        // cycles taken as absolute values make six gulps between 0.3 and 0.75.
        k.sampled("head", Channel::Translate, 48, [&](double f) {
            const double gulps = 4 * std::fabs(wave((f - 0.3) / 0.45, 3)) * plateau(f, 0.3, 0.75, 0.03);
            return std::pair{0.0, 8 * plateau(f, 0.2, 0.8, 0.08) - gulps};
        });
        k.translate("pupils", {{0, 0, 0}, {0.2, 0, 12}, {0.3, 0, 12}, {0.35, 0, 0}, {1, 0, 0}});
        face(k, 0, "eyes_open", "mouth_smile");
        face(k, 0.32, "eyes_closed", "mouth_o");
        face(k, 0.78, "eyes_happy", "mouth_grin");
        k.colour("cheeks", {{0, kCheeksSoft}, {0.78, kCheeksSoft}, {0.85, kCheeksBright}, {1, kCheeksBright}});
    };
    r["Finish_Idle"] = [](Keyer& k) {
        // Only the completion popup plays this, with the feet below the screen: the panda
        // springs up and stays up, so its waving arms and face fill the middle and the popup's
        // heart sits at its chest.
        const int c = cyclesFor(k.duration(), 1.0);
        k.rotateWave("armL", 15, 2 * c, 0, -145);
        k.rotateWave("armR", -15, 2 * c, 0, 145);
        // The sine covers half a period per cycle, so its absolute value gives c bounces and is
        // zero at both ends of the clip. The hip moves between 150 and 168 and loops without a
        // jump.
        k.sampled("hip", Channel::Translate, 16 * c, [&](double f) {
            return std::pair{0.0, 150 + 18 * std::fabs(std::sin(kPi * c * f))};
        });
        k.rotateWave("head", 5, c, 0.25);
        k.colour("cheeks", {{0, kCheeksBright}, {1, kCheeksBright}});
        blink(k, kEyes, {0.3});
        // The pupils are a slot of their own, so they must be switched at the same two times as
        // the happy eyes, or they would be drawn over them.
        k.attach("eyes", {{0.62, "eyes_happy"}, {0.85, "eyes_open"}});
        k.attach("pupils", {{0.62, ""}, {0.85, "pupils"}});
        k.attach("mouth", {{0, "mouth_grin"}});
    };
    return r;
}

}  // namespace

// Builds the rig and attaches the recipes. The builder writes straight into c.rig, so c has to
// exist before it and stay alive while it is used.
Character buildPandaFront(bool female) {
    Character c;
    RigBuilder b(c.rig);
    using namespace parts;
    // Offsets are relative to the parent: the head sits at 165 + 335 = 500 and the ears at 748.
    // Parents come before their children. The flattening to 1.35 by 0.45 is on "stars" and the
    // turning on its child "starsSpin", so the stars circle in a fixed flat ring; on a single bone
    // the squash would turn with them.
    b.bone("root", "", 0, 0)
        .bone("hip", "root", 0, 165)
        .bone("legL", "hip", -82, 8)
        .bone("legR", "hip", 82, 8)
        .bone("body", "hip", 0, 0)
        .bone("armL", "body", -150, 300, -10)
        .bone("armR", "body", 150, 300, 10)
        .bone("head", "body", 0, 335)
        .bone("earL", "head", -138, 248)
        .bone("earR", "head", 138, 248)
        .bone("pupils", "head", 0, 130)
        .bone("tear", "head", -98, 92)
        .bone("stars", "head", 0, 300, 0, 1.35, 0.45)
        .bone("starsSpin", "stars", 0, 0)
        .bone("glass", "body", 20, 170)
        .bone("bottle", "body", 0, 205);
    if (female) b.bone("bow", "head", 122, 282, -18);

    // Slots are drawn in the order they are added, so ears and legs lie behind the body. A leg is
    // 184 tall and centred 83 below its bone at 173, which puts the sole at 173 - 83 - 92 = -2,
    // about at the origin.
    b.part("earL", "earL", "ear", kEarW, kEarH, 0, 0, ear())
        .part("earR", "earR", "ear", kEarW, kEarH, 0, 0, ear())
        .part("legL", "legL", "leg", 124, 184, 0, -83, leg(false))
        .part("legR", "legR", "leg", 124, 184, 0, -83, leg(false))
        .part("body", "body", "body", 384, 372, 0, 165, bodyFront());
    // Added between body and head so that the dress covers the body but stays under the head and
    // arms. No recipe moves it; it follows the body bone.
    if (female) b.part("dress", "body", "dress", 400, 200, 0, 88, dress());
    // The eye pictures share one slot, so one shows at a time, and a trailing false keeps a
    // picture out of the resting pose. The pupils part has no offset because its bone already sits
    // at 130, the height of the eyes.
    b.part("head", "head", "head", kHeadW, kHeadH, 0, 120, head(paint::kFurWhite, paint::kFurShade))
        .part("patches", "head", "patches", kPatchW, kPatchH, 0, 110, eyePatches())
        .part("eyes", "head", "eyes_open", kEyesW, kEyesH, 0, 130, eyes(Eyes::Open))
        .part("eyes", "head", "eyes_closed", kEyesW, kEyesH, 0, 130, eyes(Eyes::Closed), false)
        .part("eyes", "head", "eyes_happy", kEyesW, kEyesH, 0, 130, eyes(Eyes::Happy), false)
        .part("eyes", "head", "eyes_dizzy", kEyesW, kEyesH, 0, 130, eyes(Eyes::Dizzy), false)
        .part("eyes", "head", "eyes_squeeze", kEyesW, kEyesH, 0, 130, eyes(Eyes::Squeeze), false)
        .part("pupils", "pupils", "pupils", kEyesW, kEyesH, 0, 0, pupils())
        .part("lids", "head", "lids_sad", kEyesW, kEyesH, 0, 130, lids(Lids::Sad), false)
        .part("cheeks", "head", "cheeks", kCheeksW, kCheeksH, 0, 40, cheeks())
        .slotColour("cheeks", female ? kCheeksBright : kCheeksSoft);
    // These names are the strings the recipes attach, so renaming one means changing the recipes
    // too. Only the smile shows at rest.
    const std::pair<Mouth, const char*> mouths[] = {
        {Mouth::Smile, "mouth_smile"}, {Mouth::Grin, "mouth_grin"}, {Mouth::O, "mouth_o"},
        {Mouth::Sad, "mouth_sad"},     {Mouth::Flat, "mouth_flat"}, {Mouth::Munch, "mouth_munch"},
        {Mouth::Ouch, "mouth_ouch"},   {Mouth::Wavy, "mouth_wavy"}};
    for (const auto& [kind, name] : mouths)
        b.part("mouth", "head", name, kMouthW, kMouthH, 0, 22, mouth(kind), kind == Mouth::Smile);
    b.part("tear", "tear", "tear", 40, 60, 0, 0, tear(), false);
    if (female) b.part("bow", "bow", "bow", 160, 104, 0, 0, bow());
    // The arms come after the face so that raised paws pass in front of it, and bottle and glass
    // come after the arms so that they are drawn over the paws.
    b.part("armL", "armL", "arm", 112, 240, 0, -94, arm())
        .part("armR", "armR", "arm", 112, 240, 0, -94, arm())
        .part("bottle", "bottle", "bottle", 104, 170, 0, 0, bottle(), false)
        .part(kGlassSlot, "glass", "glass", 110, 140, 0, 0, glass(), false)
        .part("stars", "starsSpin", "dizzy_stars", 260, 260, 0, 0, dizzyStars(), false);
    c.recipes = frontRecipes();
    return c;
}

}  // namespace skelgen
