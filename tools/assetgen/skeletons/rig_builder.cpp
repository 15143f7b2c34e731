/*
 * Fills a rig step by step through chained calls that all write to rig_. Slots appear at their
 * first mention, so the order of calls sets the draw order.
 */
#include "tools/assetgen/skeletons/characters.h"

namespace skelgen {

RigBuilder& RigBuilder::bone(const std::string& name, const std::string& parent, double x,
                             double y, double rotation, double scaleX, double scaleY) {
    rig_.bones.push_back({name, parent, x, y, rotation, scaleX, scaleY, 0});
    return *this;
}

// An existing slot keeps its first bone; `bone` counts only on creation. The reference holds until
// another slot is added.
Slot& RigBuilder::slotFor(const std::string& slot, const std::string& bone) {
    for (Slot& s : rig_.slots)
        if (s.name == slot) return s;
    rig_.slots.push_back({slot, bone, "", Rgba{}});
    return rig_.slots.back();
}

RigBuilder& RigBuilder::part(const std::string& slot, const std::string& bone,
                             const std::string& region, int width, int height, double x, double y,
                             const RegionPainter& painter, bool shown, double rotation) {
    // The first call for a region fixes its size and painter; later calls reuse it.
    if (!rig_.findRegion(region)) rig_.regions.push_back({region, width, height, painter});
    Slot& s = slotFor(slot, bone);
    // The last shown part wins.
    if (shown) s.attachment = region;
    rig_.attachments.push_back({slot, region, x, y, rotation});
    return *this;
}

RigBuilder& RigBuilder::emptySlot(const std::string& slot, const std::string& bone) {
    slotFor(slot, bone);
    return *this;
}

// An unknown slot is skipped, so create it first.
RigBuilder& RigBuilder::slotColour(const std::string& slot, Rgba colour) {
    for (Slot& s : rig_.slots)
        if (s.name == slot) s.color = colour;
    return *this;
}

}  // namespace skelgen
