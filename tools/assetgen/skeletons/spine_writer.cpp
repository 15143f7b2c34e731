/*
 * Turns a rig held in memory into the text of one Spine skeleton file. writeSpineJson first asks
 * setupBounds for the box of the setup pose, then appends bones, slots, the skin and the
 * animations to one string, walking the rig's own lists so that the output order follows them.
 * Bones are chained to their parents by name, so a parent has to stand before its children in
 * rig.bones. Neither function changes the rig or reports an error.
 */
#include "tools/assetgen/skeletons/spine_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace skelgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Prints a fixed number of decimals, then strips the trailing zeros: 12.5 goes through "12.500" to
// "12.5", and 3 through "3.000" to "3".
std::string number(double v, int decimals = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // Small negatives round to minus zero: -0.0004 prints as "-0.000" and strips to "-0", which
    // would differ from a plain 0.
    if (s == "-0") s = "0";
    return s;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The unsigned cast in the test matters where char is signed: bytes from 0x80 up would
            // be negative and land here.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string hexColour(const Rgba& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

// A 2x3 affine transform: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // The result applies local first and this second, so a parent's world transform and a child's
    // local one give the child's world transform. Swapping them would leave the child's offset
    // unturned by the parent.
    Affine then(const Affine& local) const {  // this * local
        return {a * local.a + b * local.c, a * local.b + b * local.d,
                c * local.a + d * local.c, c * local.b + d * local.d,
                a * local.tx + b * local.ty + tx, c * local.tx + d * local.ty + ty};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + b * y + tx;
        oy = c * x + d * y + ty;
    }
};

// Scales first, then rotates counter-clockwise (y up), then moves to x, y. With rotation 90, sx 2
// and no offset, the point (1, 0) lands on (0, 2).
Affine localOf(double x, double y, double rotationDeg, double sx, double sy) {
    const double r = rotationDeg * kPi / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, -sn * sy, sn * sx, cs * sy, x, y};
}

const char* channelName(Channel ch) {
    switch (ch) {
        case Channel::Rotate: return "rotate";
        case Channel::Translate: return "translate";
        case Channel::Scale: return "scale";
    }
    return "rotate";
}

}  // namespace

Bounds setupBounds(const Rig& rig) {
    std::map<std::string, Affine> world;
    // One pass is enough when parents come first. For a parent not yet seen, world[b.parent]
    // creates an identity entry, and the child is placed as if its parent sat unrotated at the
    // origin.
    for (const Bone& b : rig.bones) {
        const Affine local = localOf(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        world[b.name] = b.parent.empty() ? local : world[b.parent].then(local);
    }
    // The box starts inside out, so the first corner sets all four limits. If no corner is seen,
    // minX stays above maxX, which is tested at the end.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Slot& s : rig.slots) {
        // Only what shows in the setup pose counts: a fully transparent or empty slot adds
        // nothing, even if an animation reveals it later.
        if (s.attachment.empty() || s.color.a == 0) continue;
        for (const Attachment& at : rig.attachments) {
            if (at.slot != s.name || at.name != s.attachment) continue;
            const Region* region = rig.findRegion(at.name);
            if (!region) continue;
            const Affine m = world[s.bone].then(localOf(at.x, at.y, at.rotation, 1, 1));
            const double hw = region->width / 2.0, hh = region->height / 2.0;
            // The attachment's position is the centre of its region, and rotation can make any
            // corner the extreme. A 100 by 40 region turned 90 degrees at the origin spans -20 to
            // 20 in x and -50 to 50 in y.
            for (auto [cx, cy] : {std::pair{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}) {
                double wx, wy;
                m.apply(cx, cy, wx, wy);
                minX = std::min(minX, wx), maxX = std::max(maxX, wx);
                minY = std::min(minY, wy), maxY = std::max(maxY, wy);
            }
        }
    }
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

// Commas are placed by hand. Lists that write each item compare the index with the size; lists
// that may skip items, such as slots without attachments, put the comma before each item but the
// first.
std::string writeSpineJson(const Rig& rig) {
    std::string o;
    const Bounds box = setupBounds(rig);
    o += "{\n\"skeleton\": { \"spine\": \"3.8.99\", \"x\": " + number(box.x) + ", \"y\": " +
         number(box.y) + ", \"width\": " + number(box.width) + ", \"height\": " +
         number(box.height) + ", \"images\": \"./images/\", \"audio\": \"\" },\n";

    o += "\"bones\": [\n";
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const Bone& b = rig.bones[i];
        o += "\t{ \"name\": " + quoted(b.name);
        if (!b.parent.empty()) o += ", \"parent\": " + quoted(b.parent);
        // Values equal to Spine's defaults (0, or 1 for scale) are left out, as the reader fills
        // them in. The test is exact, so 0.0001 is still written, as 0.
        if (b.length != 0) o += ", \"length\": " + number(b.length);
        if (b.x != 0) o += ", \"x\": " + number(b.x);
        if (b.y != 0) o += ", \"y\": " + number(b.y);
        if (b.rotation != 0) o += ", \"rotation\": " + number(b.rotation);
        if (b.scaleX != 1) o += ", \"scaleX\": " + number(b.scaleX);
        if (b.scaleY != 1) o += ", \"scaleY\": " + number(b.scaleY);
        o += i + 1 < rig.bones.size() ? " },\n" : " }\n";
    }
    o += "],\n";

    o += "\"slots\": [\n";
    for (size_t i = 0; i < rig.slots.size(); ++i) {
        const Slot& s = rig.slots[i];
        o += "\t{ \"name\": " + quoted(s.name) + ", \"bone\": " + quoted(s.bone);
        // Left out when equal to a default-constructed Rgba, so that default has to agree with the
        // colour Spine assumes.
        if (!(s.color == Rgba{})) o += ", \"color\": \"" + hexColour(s.color) + "\"";
        if (!s.attachment.empty()) o += ", \"attachment\": " + quoted(s.attachment);
        o += i + 1 < rig.slots.size() ? " },\n" : " }\n";
    }
    o += "],\n";

    // Attachments grouped by slot, slots in draw order.
    o += "\"skins\": [\n\t{\n\t\t\"name\": \"default\",\n\t\t\"attachments\": {\n";
    bool firstSlot = true;
    for (const Slot& s : rig.slots) {
        std::vector<const Attachment*> mine;
        for (const Attachment& at : rig.attachments)
            if (at.slot == s.name) mine.push_back(&at);
        if (mine.empty()) continue;
        if (!firstSlot) o += ",\n";
        firstSlot = false;
        o += "\t\t\t" + quoted(s.name) + ": {\n";
        for (size_t i = 0; i < mine.size(); ++i) {
            const Attachment& at = *mine[i];
            // The size comes from the region named like the attachment; without one, the entry is
            // written as 0 by 0.
            const Region* region = rig.findRegion(at.name);
            o += "\t\t\t\t" + quoted(at.name) + ": { \"x\": " + number(at.x) + ", \"y\": " +
                 number(at.y);
            if (at.rotation != 0) o += ", \"rotation\": " + number(at.rotation);
            o += ", \"width\": " + std::to_string(region ? region->width : 0) +
                 ", \"height\": " + std::to_string(region ? region->height : 0) + " }";
            o += i + 1 < mine.size() ? ",\n" : "\n";
        }
        o += "\t\t\t}";
    }
    o += "\n\t\t}\n\t}\n],\n";

    o += "\"animations\": {\n";
    for (size_t ai = 0; ai < rig.animations.size(); ++ai) {
        const Animation& a = rig.animations[ai];
        o += "\t" + quoted(a.name) + ": {\n";
        // Holds only the blocks with content, so joining them leaves no stray comma. An animation
        // without keys becomes an empty object and keeps its place.
        std::vector<std::string> sections;

        // Slots in draw order, bones in hierarchy order: stable and readable.
        std::string slots;
        for (const Slot& s : rig.slots) {
            auto at = a.attachments.find(s.name);
            auto co = a.colors.find(s.name);
            if (at == a.attachments.end() && co == a.colors.end()) continue;
            std::vector<std::string> parts;
            if (at != a.attachments.end()) {
                std::string p = "\"attachment\": [ ";
                for (size_t k = 0; k < at->second.size(); ++k) {
                    const AttachmentKey& key = at->second[k];
                    // An empty name becomes null, which Spine reads as showing no attachment from
                    // that time on. A key at 1/30 s is written as 0.0333.
                    p += "{ \"time\": " + number(key.time, 4) + ", \"name\": " +
                         (key.name.empty() ? std::string("null") : quoted(key.name)) + " }";
                    if (k + 1 < at->second.size()) p += ", ";
                }
                parts.push_back(p + " ]");
            }
            if (co != a.colors.end()) {
                std::string p = "\"color\": [ ";
                for (size_t k = 0; k < co->second.size(); ++k) {
                    const ColorKey& key = co->second[k];
                    p += "{ \"time\": " + number(key.time, 4) + ", \"color\": \"" +
                         hexColour(key.color) + "\" }";
                    if (k + 1 < co->second.size()) p += ", ";
                }
                parts.push_back(p + " ]");
            }
            if (!slots.empty()) slots += ",\n";
            slots += "\t\t\t" + quoted(s.name) + ": { ";
            for (size_t k = 0; k < parts.size(); ++k) slots += (k ? ", " : "") + parts[k];
            slots += " }";
        }
        if (!slots.empty()) sections.push_back("\t\t\"slots\": {\n" + slots + "\n\t\t}");

        std::string bones;
        for (const Bone& b : rig.bones) {
            std::vector<std::string> parts;
            for (Channel ch : {Channel::Rotate, Channel::Translate, Channel::Scale}) {
                // Keys are filed under bone name and channel together, so a bone has up to three
                // timelines, written in this fixed order.
                auto it = a.bones.find({b.name, ch});
                if (it == a.bones.end()) continue;
                std::string p = std::string("\"") + channelName(ch) + "\": [ ";
                for (size_t k = 0; k < it->second.size(); ++k) {
                    const BoneKey& key = it->second[k];
                    p += "{ \"time\": " + number(key.time, 4);
                    if (ch == Channel::Rotate)
                        p += ", \"angle\": " + number(key.x);
                    else
                        p += ", \"x\": " + number(key.x) + ", \"y\": " + number(key.y);
                    p += " }";
                    if (k + 1 < it->second.size()) p += ", ";
                }
                parts.push_back(p + " ]");
            }
            if (parts.empty()) continue;
            if (!bones.empty()) bones += ",\n";
            bones += "\t\t\t" + quoted(b.name) + ": {\n";
            for (size_t k = 0; k < parts.size(); ++k)
                bones += "\t\t\t\t" + parts[k] + (k + 1 < parts.size() ? ",\n" : "\n");
            bones += "\t\t\t}";
        }
        if (!bones.empty()) sections.push_back("\t\t\"bones\": {\n" + bones + "\n\t\t}");

        for (size_t k = 0; k < sections.size(); ++k)
            o += sections[k] + (k + 1 < sections.size() ? ",\n" : "\n");
        o += ai + 1 < rig.animations.size() ? "\t},\n" : "\t}\n";
    }
    o += "}\n}\n";
    return o;
}

}  // namespace skelgen
