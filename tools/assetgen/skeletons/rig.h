// A character rig as plain data: bones, slots, drawn regions, region attachments and keyed
// animations. Character builders fill one in; the Spine writer and the atlas packer read it.
//
// Units are skeleton units, which are also page pixels (attachments are drawn 1:1). y is up,
// the origin is at the character's feet. Animation values are offsets from the setup pose,
// as Spine expects: rotate adds degrees, translate adds units, scale multiplies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace skelgen {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Bone {
    std::string name;
    std::string parent;  // empty for the root
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

// Paints one region into the rectangle (0, 0, width, height) of the page, y down.
using RegionPainter = std::function<void(cairo_t*, double width, double height)>;

struct Region {
    std::string name;
    int width = 0, height = 0;
    RegionPainter paint;
};

// A region attachment of a slot; its name is the region it shows.
struct Attachment {
    std::string slot, name;
    double x = 0, y = 0, rotation = 0;  // centre in the slot bone's space
};

struct Slot {
    std::string name, bone;
    std::string attachment;  // shown in the setup pose; empty for none
    Rgba color;
};

enum class Channel { Rotate, Translate, Scale };

struct BoneKey {
    double time = 0, x = 0, y = 0;  // Rotate keeps its angle in x
};

struct AttachmentKey {
    double time = 0;
    std::string name;  // empty hides the slot
};

struct ColorKey {
    double time = 0;
    Rgba color;
};

struct Animation {
    std::string name;
    double duration = 0;
    std::map<std::pair<std::string, Channel>, std::vector<BoneKey>> bones;
    std::map<std::string, std::vector<AttachmentKey>> attachments;
    std::map<std::string, std::vector<ColorKey>> colors;
};

struct Rig {
    std::vector<Bone> bones;            // parents before children
    std::vector<Slot> slots;            // draw order, back to front
    std::vector<Region> regions;
    std::vector<Attachment> attachments;  // all in the skin "default"
    std::vector<Animation> animations;    // in stored order
    // Slots whose colour the game sets itself (an overlay it fades in); no animation may key
    // them, or each new animation would undo what the game did.
    std::set<std::string> gameColourSlots;

    const Bone* findBone(const std::string& name) const;
    const Slot* findSlot(const std::string& name) const;
    const Region* findRegion(const std::string& name) const;
};

// Keys one animation in fractions of its duration, so every recipe ends exactly at the
// duration the manifest asks for, whatever that is.
class Keyer {
public:
    explicit Keyer(Animation& anim) : anim_(anim) {}
    double duration() const { return anim_.duration; }

    // Poses at fractions of the duration, eased in and out between them (smoothstep, written
    // as a few linear keys each, which every runtime plays alike).
    // (fraction, angle) pairs.
    void rotate(const std::string& bone, std::initializer_list<std::pair<double, double>> keys);
    // (fraction, x, y) triples.
    struct Triple { double f, x, y; };
    void translate(const std::string& bone, std::initializer_list<Triple> keys);
    void scale(const std::string& bone, std::initializer_list<Triple> keys);
    void attach(const std::string& slot, std::initializer_list<std::pair<double, std::string>> keys);
    void colour(const std::string& slot, std::initializer_list<std::pair<double, Rgba>> keys);

    // Smooth periodic motion over the whole animation: offset + amplitude * sin(2 pi (cycles t / D
    // + phase)). A whole number of cycles makes a looping animation seamless.
    void rotateWave(const std::string& bone, double amplitude, int cycles, double phase = 0,
                    double offset = 0);
    void translateWave(const std::string& bone, double ax, double ay, int cycles, double phase = 0,
                       double ox = 0, double oy = 0);
    // Bounce: |sin| shape, useful for steps (always >= 0, touches 0 twice per cycle).
    void translateBounce(const std::string& bone, double ay, int bounces, double phase = 0);
    void scaleWave(const std::string& bone, double ax, double ay, int cycles, double phase = 0);

    // Any motion: fn(fraction) gives (x, y) (the angle in x for Rotate), sampled `samples` times.
    void sampled(const std::string& bone, Channel ch, int samples,
                 const std::function<std::pair<double, double>(double)>& fn);

    // Raw access for recipes that compute their own keys (times in seconds).
    void boneKeys(const std::string& bone, Channel ch, std::vector<BoneKey> keys);

private:
    double at(double fraction) const;
    void eased(const std::string& bone, Channel ch, std::vector<BoneKey> poses);
    Animation& anim_;
};

// Fills in what an animation leaves out, so that every animation sets the whole pose on its
// own: a bone channel or slot that another animation of the rig keys gets its setup value
// here. A runtime that does not reset the pose between animations then shows the same thing
// as one that does. Also pins the last key of every animation to its duration.
void completeAnimations(Rig& rig);

// The problems of a rig, one line each (unknown bones, slots or regions, keys outside the
// animation, game-coloured slots that are keyed); empty when it is sound.
std::vector<std::string> validateRig(const Rig& rig);

}  // namespace skelgen
