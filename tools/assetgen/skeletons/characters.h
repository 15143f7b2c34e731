// The seven characters: each builder returns a rig in its setup pose (no animations yet) and the
// motion recipes it knows, by animation name. The generator keys the animations the manifest
// asks for, in the manifest's order and at the manifest's durations.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "tools/assetgen/skeletons/rig.h"

namespace skelgen {

using Recipe = std::function<void(Keyer&)>;

struct Character {
    Rig rig;
    std::map<std::string, Recipe> recipes;
};

// Front view, facing the child; used at 0.24 (hub), 0.25 (title), 0.33 (stairs) and 0.74 x 1
// (the completion popup, feet below the screen), so it is about 800 units tall.
Character buildPandaFront(bool female);
// Side view, facing left in the setup pose (the game mirrors it to walk right).
Character buildPandaSide(bool female);
// Back view, climbing the stairs.
Character buildPandaBack();
// A head only, origin under the chin: the thermometer face and the two food-choice faces.
Character buildPandaFace();
// A small round bird, origin at its feet.
Character buildBird();

// Adds bones, regions, slots and attachments with little ceremony. A region is added once even
// when several slots show it; a slot is created by its first attachment, in draw order.
class RigBuilder {
public:
    explicit RigBuilder(Rig& rig) : rig_(rig) {}

    RigBuilder& bone(const std::string& name, const std::string& parent, double x, double y,
                     double rotation = 0, double scaleX = 1, double scaleY = 1);
    // An attachment of `region` in `slot` (created on `bone` if new), centred at (x, y) in the
    // bone's space. `shown` makes it the slot's setup attachment.
    RigBuilder& part(const std::string& slot, const std::string& bone, const std::string& region,
                     int width, int height, double x, double y, const RegionPainter& painter,
                     bool shown = true, double rotation = 0);
    // An empty slot (nothing in the setup pose), so an animation can show something there.
    RigBuilder& emptySlot(const std::string& slot, const std::string& bone);
    RigBuilder& slotColour(const std::string& slot, Rgba colour);

private:
    Slot& slotFor(const std::string& slot, const std::string& bone);
    Rig& rig_;
};

}  // namespace skelgen
