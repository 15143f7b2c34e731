// The panda's head on its own: the thermometer face of the drink activity (0.2) and the two
// faces of the food choice (0.25). Origin under the chin, so the faces sit on the screen's
// bottom edge. Two overlays tint the face: "Face_Red" (hot; the heat animations key it) and
// "Face_Purpul" (the game fades it in itself, so no animation touches its colour).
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

// White at a given opacity, so only the strength of the overlay changes. The clamp keeps the value
// within a byte: 0.45 gives 115, and anything above 1 gives 255.
Rgba redAlpha(double a) { return Rgba{255, 255, 255, static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255))}; }

// The resting motion of the face. Every other bone except the root hangs from the head, so moving
// it carries ears, pupils, sweat and steam along.
void sway(Keyer& k, double amount = 1) {
    const int c = cyclesFor(k.duration(), 1.5);
    k.rotateWave("head", 3 * amount, c);
    k.scaleWave("head", 0.01 * amount, 0.015 * amount, c, 0.25);
}

void hops(Keyer& k, double height, double period) {
    const int n = cyclesFor(k.duration(), period);
    k.translateBounce("head", height, n);
    k.rotateWave("head", 6, n, 0.25);
}

// The heat effects that both hot recipes lay over their own face. `red` is the middle opacity of
// the overlay and `pulse` the swing around it: 0.45 and 0.1 move between 0.35 and 0.55. The sweat
// and steam slots show nothing in the setup pose, so their pictures must be attached here.
void sweatAndRed(Keyer& k, double red, double pulse, bool steam) {
    const int c = cyclesFor(k.duration(), 0.6);
    k.attach("Face_Red", {{0, "face_red"}});
    // Colour keys at every sample, like a wave, so the redness pulses with the panting.
    for (int i = 0; i <= 8 * c; ++i) {
        // Eight steps per cycle with both ends included: 1.2 seconds gives 2 cycles and 17 keys.
        // The wave is back at its starting value at f = 1, so the loop has no jump in colour.
        const double f = static_cast<double>(i) / (8 * c);
        k.colour("Face_Red", {{f, redAlpha(red + pulse * wave(f, c))}});
    }
    k.attach("sweat", {{0, "sweat"}});
    // The drop slides down 70 units and cannot return smoothly, so the colour keys below fade it
    // out by the end and hide the jump back to the top.
    k.sampled("sweat", Channel::Translate, 8, [&](double f) { return std::pair{0.0, -70 * f}; });
    k.colour("sweat", {{0, Rgba{}}, {0.7, Rgba{}}, {1, Rgba{255, 255, 255, 0}}});
    if (steam) {
        // The steam drifts 6 units to either side while rising 40. It starts faint and ends at
        // zero opacity, which hides its restart in the same way.
        k.attach("steam", {{0, "steam"}});
        k.sampled("steam", Channel::Translate, 12, [&](double f) {
            return std::pair{6 * wave(f, 2), 40 * f};
        });
        k.colour("steam", {{0, Rgba{255, 255, 255, 60}}, {0.3, Rgba{}}, {1, Rgba{255, 255, 255, 0}}});
    }
}

// The recipes of the lone head, each setting its eyes and mouth from fraction 0 instead of relying
// on what was showing before. Those ending in _EB blink through kEyes, which also hides the
// pupils. Slot and picture names must match those in buildPandaFace.
std::map<std::string, Recipe> faceRecipes() {
    std::map<std::string, Recipe> r;
    r["Idle"] = [](Keyer& k) {
        sway(k);
        face(k, 0, "eyes_open", "mouth_smile");
    };
    r["Idle_EB"] = [](Keyer& k) {
        sway(k);
        blink(k, kEyes, {0.45});
        k.attach("mouth", {{0, "mouth_smile"}});
    };
    r["Happy"] = [](Keyer& k) {
        hops(k, 28, 0.75);
        face(k, 0, "eyes_happy", "mouth_grin");
        // The resting face returns for the last tenth, while the cheeks fade back to the soft
        // blush they started from.
        face(k, 0.9, "eyes_open", "mouth_smile");
        k.colour("cheeks", {{0, kCheeksSoft}, {0.1, kCheeksBright}, {0.9, kCheeksBright}, {1, kCheeksSoft}});
    };
    r["Happy_EB"] = [](Keyer& k) {
        hops(k, 16, 0.75);
        blink(k, kEyes, {0.5});
        k.attach("mouth", {{0, "mouth_grin"}});
        k.colour("cheeks", {{0, kCheeksBright}, {1, kCheeksBright}});
    };
    // The red fade starts at 0.45, the middle level of Hot_2, and is gone by 0.4 of the animation.
    // Face_Red already has its picture in the setup pose, so colour keys are enough here.
    r["Smile"] = [](Keyer& k) {
        sway(k);
        // Cooling down: whatever redness is left fades as the smile comes.
        k.colour("Face_Red", {{0, redAlpha(0.45)}, {0.4, redAlpha(0)}, {1, redAlpha(0)}});
        face(k, 0, "eyes_open", "mouth_smile");
        face(k, 0.15, "eyes_happy", "mouth_grin");
        face(k, 0.85, "eyes_open", "mouth_smile");
        k.colour("cheeks", {{0, kCheeksSoft}, {0.15, kCheeksBright}, {0.85, kCheeksBright}, {1, kCheeksSoft}});
    };
    r["Smile_EB"] = [](Keyer& k) {
        sway(k);
        blink(k, kEyes, {0.5});
        k.attach("mouth", {{0, "mouth_grin"}});
        k.colour("cheeks", {{0, kCheeksBright}, {1, kCheeksBright}});
    };
    r["Hot_1"] = [](Keyer& k) {
        // A cycle of about 0.3 seconds makes the head tremble rather than sway. Squeezed eyes are
        // not "eyes_open", so face hides the pupils too.
        const int c = cyclesFor(k.duration(), 0.3);
        k.rotateWave("head", 3, c);
        face(k, 0, "eyes_squeeze", "mouth_tongue");
        sweatAndRed(k, 0.85, 0.15, true);
    };
    r["Hot_2"] = [](Keyer& k) {
        sway(k, 1.5);
        face(k, 0, "eyes_open", "mouth_wavy");
        k.attach("lids", {{0, "lids_half"}});
        sweatAndRed(k, 0.45, 0.1, false);
    };
    // Shared by both Silent_2 recipes. The pupils stay 6 units low throughout and wander 10 to
    // each side once per animation.
    auto silent = [](Keyer& k, bool blinking) {
        sway(k, 0.7);
        k.sampled("pupils", Channel::Translate, 12, [&](double f) {
            return std::pair{10 * wave(f, 1), -6.0};
        });
        // blink sets the open eyes and pupils at 0 itself, so face is needed only without it. The
        // empty mouth name leaves that slot to the attach below.
        if (blinking)
            blink(k, kEyes, {0.5});
        else
            face(k, 0, "eyes_open", "");
        k.attach("mouth", {{0, "mouth_flat"}});
    };
    // The lambda is captured by value because the recipes run after this function has returned,
    // when the local `silent` no longer exists.
    r["Silent_2"] = [silent](Keyer& k) { silent(k, false); };
    r["Silent_2_EB"] = [silent](Keyer& k) { silent(k, true); };
    r["Silent_No"] = [](Keyer& k) {
        const int shakes = cyclesFor(k.duration(), 0.35);
        // Twelve samples per shake: 1.4 seconds gives 4 shakes and 48 samples. plateau lets the 14
        // degree swing grow and die away, so the head starts and ends straight.
        k.sampled("head", Channel::Rotate, 12 * shakes, [&](double f) {
            return std::pair{14 * wave(f, shakes) * plateau(f, 0, 1, 0.08), 0.0};
        });
        face(k, 0, "eyes_squeeze", "mouth_flat");
        face(k, 0.6, "eyes_open", "mouth_sad");
        // The lids stay empty over the squeezed eyes and droop only when the eyes open at 0.6.
        k.attach("lids", {{0, ""}, {0.6, "lids_sad"}});
    };
    return r;
}

}  // namespace

Character buildPandaFace() {
    Character c;
    RigBuilder b(c.rig);
    using namespace parts;
    // The pupils' bone is at (0, 130), where the eye pictures are centred, so moving it slides the
    // pupils from their place in the eyes. Sweat and steam have bones of their own so that they
    // can travel across the head.
    b.bone("root", "", 0, 0)
        .bone("head", "root", 0, 50)
        .bone("earL", "head", -138, 248)
        .bone("earR", "head", 138, 248)
        .bone("pupils", "head", 0, 130)
        .bone("sweat", "head", 168, 210)
        .bone("steam", "head", 0, 330);
    // Draw order, back to front. Both tints lie over the head but under the patches, eyes and
    // mouth, which therefore keep their colours. The tints have their pictures attached at zero
    // opacity, so raising a slot's alpha is all it takes to show one.
    b.part("earL", "earL", "ear", kEarW, kEarH, 0, 0, ear())
        .part("earR", "earR", "ear", kEarW, kEarH, 0, 0, ear())
        .part("head", "head", "head", kHeadW, kHeadH, 0, 120, head(paint::kFurWhite, paint::kFurShade))
        .part("Face_Red", "head", "face_red", kHeadW, kHeadH, 0, 120, headTint(paint::rgb(0xff3b30, 0.6)))
        .part("Face_Purpul", "head", "face_purple", kHeadW, kHeadH, 0, 120, headTint(paint::rgb(0x8e44c8, 0.62)))
        .slotColour("Face_Red", Rgba{255, 255, 255, 0})
        .slotColour("Face_Purpul", Rgba{255, 255, 255, 0})
        .part("patches", "head", "patches", kPatchW, kPatchH, 0, 110, eyePatches());
    const std::pair<Eyes, const char*> eyeKinds[] = {{Eyes::Open, "eyes_open"},
                                                     {Eyes::Closed, "eyes_closed"},
                                                     {Eyes::Happy, "eyes_happy"},
                                                     {Eyes::Squeeze, "eyes_squeeze"}};
    // All the eye pictures share one slot, size and centre, so swapping them does not shift the
    // face. Only the open eyes are shown at setup.
    for (const auto& [kind, name] : eyeKinds)
        b.part("eyes", "head", name, kEyesW, kEyesH, 0, 130, eyes(kind), kind == Eyes::Open);
    // Added after the eyes so that the pupils lie on top of them, and the lids on top of both. The
    // lids are hidden at setup, and a recipe has to attach one.
    b.part("pupils", "pupils", "pupils", kEyesW, kEyesH, 0, 0, pupils())
        .part("lids", "head", "lids_sad", kEyesW, kEyesH, 0, 130, lids(Lids::Sad), false)
        .part("lids", "head", "lids_half", kEyesW, kEyesH, 0, 130, lids(Lids::Half), false)
        .part("cheeks", "head", "cheeks", kCheeksW, kCheeksH, 0, 40, cheeks())
        .slotColour("cheeks", kCheeksSoft);
    const std::pair<Mouth, const char*> mouths[] = {
        {Mouth::Smile, "mouth_smile"}, {Mouth::Grin, "mouth_grin"}, {Mouth::O, "mouth_o"},
        {Mouth::Sad, "mouth_sad"},     {Mouth::Flat, "mouth_flat"}, {Mouth::Tongue, "mouth_tongue"},
        {Mouth::Wavy, "mouth_wavy"}};
    // The mouths are alternatives in one slot too, with the smile as the setup picture.
    for (const auto& [kind, name] : mouths)
        b.part("mouth", "head", name, kMouthW, kMouthH, 0, 22, mouth(kind), kind == Mouth::Smile);
    b.part("sweat", "sweat", "sweat", 46, 66, 0, 0, sweat(), false)
        .part("steam", "steam", "steam", 220, 150, 0, 0, steam(), false);
    // This takes the slot's name, not that of its picture, "face_purple". Recipes must leave this
    // slot's colour alone.
    c.rig.gameColourSlots.insert("Face_Purpul");
    c.recipes = faceRecipes();
    return c;
}

}  // namespace skelgen
