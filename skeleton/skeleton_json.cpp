/*
 * Turns the JSON text of a skeleton file into a SkeletonData, applying the loader's scale to
 * lengths and positions on the way. The text is checked for nesting depth, parsed in place, and
 * handed to a Reader that lives for one file. The Reader goes through the parts in dependency
 * order: bones, slots, constraints, skins, linked meshes, events, then animations, because later
 * parts refer to earlier ones by index. Only an unusable root makes loading fail; a bad part is
 * logged and either dropped or given a default. The log quota, the attachment ids, the atlas
 * lookup and the allowance for expanded keys are shared across the whole file.
 */
#include "skeleton/skeleton_json.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/log.h"
#include "skeleton/animation.h"

namespace skel {
namespace {

using Json = rapidjson::Value;

// Nothing a real export holds comes near these; they keep bad files from asking for
// gigabytes or from overflowing 16-bit mesh indices.
constexpr size_t kMaxMeshVertices = 65535;
// Checked before a weighted vertex is expanded, so one bad count is reported as vertices that do
// not add up instead of being taken as a huge run of bone entries.
constexpr int kMaxBonesPerVertex = 64;
// Counts for the whole file, not for each animation or skin: the first 20 problems are written
// out, the 21st is replaced by one closing line, and the rest are only counted.
constexpr int kMaxLoggedProblems = 20;
constexpr size_t kMaxNesting = 64;
// Deform and draw-order keys are stored expanded (every vertex, every slot, per key): a small
// file with a huge mesh or many slots and many keys would otherwise ask for their product.
// Real characters stay far below this (a 500-vertex mesh with 100 keys is 100,000).
constexpr size_t kMaxExpandedValues = size_t(1) << 24;

// The limit sits a little below the largest float (about 3.4e38), so a double that passes can be
// cast to float without becoming infinite. Infinity and NaN fail the isfinite test.
bool usableFloat(double d) { return std::isfinite(d) && std::fabs(d) <= 3.0e38; }

// Deepest nesting of brackets outside strings (a truncated file just ends early).
size_t nestingDepth(std::string_view s) {
    // Works on raw text before any parsing, so it must cope with malformed input. Both kinds of
    // bracket share one counter and are not matched against each other. For {"a":[1,{"b":2}]} the
    // counter goes 1, 2, 3, and 3 is returned.
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string early; otherwise brackets inside the rest of the string would be counted as
            // nesting.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before it is compared, so the innermost bracket counts itself: a
            // lone [ gives 1, and text without brackets gives 0.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Reached only while depth is above zero. Without that condition a stray closing
            // bracket would wrap the unsigned counter round to a huge value, and the next opening
            // bracket would bring it back to a wrong depth.
            --depth;
        }
    }
    return deepest;
}

// Holds everything that must be remembered while one file is read. It borrows the atlas and the
// output data through raw pointers, so both must outlive it. The counters and caches are never
// reset, which is why a new Reader is needed for each file.
class Reader {
public:
    Reader(const Atlas* atlas, float scale, std::string name) : atlas_(atlas), scale_(scale), file_(std::move(name)) {}

    // Returns false, with `error` set, only when the root is not an object or has neither a header
    // nor bones; at that point `out` has not been touched. Past those two checks it returns true,
    // and `out` holds whatever could be read.
    bool read(const Json& root, SkeletonData& out, std::string& error);

private:
    // One log line per problem, each naming the file; after many, one line saying so.
    void problem(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Numbers: absent, not a number or out of float range give the default.
    float num(const Json& o, const char* key, float def);
    // The default is given in final, already scaled units. Dividing it by the scale first cancels
    // the multiplication: with scale 0.5 and default 32, num gets 64 and the result is 32, while a
    // 32 found in the file becomes 16. The scale must not be zero, which readSkeletonData sees to.
    float scaled(const Json& o, const char* key, float def) { return num(o, key, def / scale_) * scale_; }
    int integer(const Json& o, const char* key, int def);
    bool boolean(const Json& o, const char* key, bool def);
    std::string str(const Json& o, const char* key, const std::string& def = {});
    eng::Color4F color(const Json& o, const char* key, eng::Color4F def, bool alpha = true);
    const Json* member(const Json& o, const char* key, bool (Json::*is)() const);

    void readBones(const Json& arr);
    void readSlots(const Json& arr);
    void readConstraints(const Json& root);
    bool belowAny(int bone, const std::vector<int>& bones) const;
    void dropPathsWithoutPath();
    void resolveSkinRequirements();
    // Constraints of one kind: name, order and bones here, the rest by `fill`.
    template <class T, class Fill>
    void readConstraintList(const Json& root, const char* key, const char* what, std::vector<T>& out, Fill fill);
    void readSkins(const Json& skins);
    void readSkin(const std::string& name, const Json& attachments, const Json* extra);
    std::unique_ptr<Attachment> readAttachment(const Json& o, const std::string& key, int slot,
                                               const std::string& skinName);
    bool readVertices(const Json& o, int vertexCount, VertexAttachment& va, const std::string& what);
    bool setupRegion(RegionAttachment& r);
    bool setupMeshUVs(MeshAttachment& m);
    void resolveLinkedMeshes();
    void readEvents(const Json& o);
    void readAnimation(const std::string& name, const Json& o);
    bool readCurveFrames(const Json& frames, CurveTimeline& tl, const char* const* keys, const float* defs,
                         const float* scales, bool colorKeys, const std::string& what);
    bool readCurve(const Json& frame, CurveTimeline& tl, int index);
    float frameTime(const Json& frame, float last);
    // Calls each(frame, time) for the object frames of the array `frames` in order, with times
    // that never run backwards; stops at the first frame for which it returns false.
    template <class Each>
    void forEachFrame(const Json& frames, Each each);
    bool drawOrderOf(const Json& offsets, std::vector<int>& order);

    // May be null, when the skeleton is read without an atlas. Attachments are then kept with no
    // region, and their texture coordinates stay in the 0..1 range of the image.
    const Atlas* atlas_;
    float scale_;
    std::string file_;
    SkeletonData* data_ = nullptr;
    int problems_ = 0;
    // Running total taken through expand(). It never exceeds kMaxExpandedValues, and values taken
    // for a timeline that is later dropped are not given back.
    size_t expanded_ = 0;
    // Source of VertexAttachment::id. readVertices and resolveLinkedMeshes increment it before
    // use, so ids start at 1 and are not repeated within a file. An attachment that is then
    // rejected only leaves a gap in the numbers.
    int vertexAttachments_ = 0;  // values stored for deform and draw-order keys so far
    // The atlas's regions by name, made at the first lookup: a file of many attachments over
    // an atlas of many regions costs their sum, not their product. The first of equal names
    // wins, as in Atlas::findRegion.
    std::unordered_map<std::string_view, const AtlasRegion*> regions_;
    bool regionsIndexed_ = false;
    // Needs a non-null atlas_, which findRegion in readAttachment checks first. The keys are views
    // of the names inside the atlas, so the atlas's region list must not change while the Reader
    // is in use.
    const AtlasRegion* region(std::string_view name) {
        if (!regionsIndexed_) {
            for (const AtlasRegion& r : atlas_->regions) regions_.emplace(r.name, &r);
            regionsIndexed_ = true;
        }
        auto it = regions_.find(name);
        return it == regions_.end() ? nullptr : it->second;
    }
    // Takes n more expanded values from the file's allowance; false (nothing taken) past it.
    bool expand(size_t n) {
        // Comparing n with what is left, rather than adding first, cannot overflow however large n
        // is, and the subtraction cannot wrap because expanded_ stays at or below the limit.
        if (n > kMaxExpandedValues - expanded_) return false;
        expanded_ += n;
        return true;
    }

    // What must be remembered about a linked mesh until its parent can be looked up. The mesh
    // itself is owned by its skin; `slot` is the linked mesh's own slot, and the parent is looked
    // for in that same slot of the skin named here.
    struct LinkedMesh {
        MeshAttachment* mesh;
        std::string skin, parent;
        int slot;
        bool inheritDeform;
    };
    // Filled by readAttachment while the skins are read and emptied once by resolveLinkedMeshes.
    std::vector<LinkedMesh> linked_;
};

// The counter goes up even when nothing is written, so the closing line appears exactly once. With
// the limit at 20, calls 1 to 20 are logged in full, call 21 gives the closing line, and later
// calls return at once.
void Reader::problem(const char* fmt, ...) {
    if (++problems_ > kMaxLoggedProblems) {
        if (problems_ == kMaxLoggedProblems + 1) eng::log("Skeleton %s: more problems, not listed", file_.c_str());
        return;
    }
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf cuts a message that does not fit in the buffer and still ends it with a zero byte,
    // so very long names from the file shorten the log line and do no more than that.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    eng::log("Skeleton %s: %s", file_.c_str(), buf);
}

// Finds a member and tests its type through a pointer to one of rapidjson's Is... functions. A
// missing key, a value of another type and a parent that is not an object all give null, so the
// typed readers below need a single check. The pointer refers into the parsed document.
const Json* Reader::member(const Json& o, const char* key, bool (Json::*is)() const) {
    if (!o.IsObject()) return nullptr;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !(it->value.*is)()) return nullptr;
    return &it->value;
}

// A missing key or a value of the wrong type gives the default silently, as optional fields are
// normal. Only a number that a float cannot hold is logged. The result is therefore finite
// whenever the default is, a fact readCurveFrames relies on.
float Reader::num(const Json& o, const char* key, float def) {
    const Json* v = member(o, key, &Json::IsNumber);
    if (!v) return def;
    double d = v->GetDouble();
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) {
        problem("%s is not a usable number", key);
        return def;
    }
    return static_cast<float>(d);
}

int Reader::integer(const Json& o, const char* key, int def) {
    const Json* v = member(o, key, &Json::IsNumber);
    if (!v) return def;
    double d = v->GetDouble();
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // The test has to come before the cast, since converting an out-of-range double to int is
    // undefined behaviour. Fractions are cut toward zero: 2.9 gives 2 and -1.5 gives -1.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) {
        problem("%s is not a usable integer", key);
        return def;
    }
    return static_cast<int>(d);
}

bool Reader::boolean(const Json& o, const char* key, bool def) {
    const Json* v = member(o, key, &Json::IsBool);
    return v ? v->GetBool() : def;
}

std::string Reader::str(const Json& o, const char* key, const std::string& def) {
    const Json* v = member(o, key, &Json::IsString);
    return v ? std::string(v->GetString(), v->GetStringLength()) : def;
}

// Reads two hexadecimal digits per channel, eight digits with alpha and six without. Any digits
// beyond those are ignored. Text that is too short or has a wrong digit gives the whole default,
// never a mix of read and default channels.
eng::Color4F Reader::color(const Json& o, const char* key, eng::Color4F def, bool alpha) {
    const Json* v = member(o, key, &Json::IsString);
    if (!v) return def;
    std::string_view s(v->GetString(), v->GetStringLength());
    size_t need = alpha ? 8 : 6;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Starting from the default matters when `alpha` is false: the loop then fills only three
    // channels and the fourth keeps the default's alpha.
    float ch[4] = {def.r, def.g, def.b, def.a};
    if (s.size() < need) {
        problem("colour \"%.*s\" is too short", int(s.size()), s.data());
        return def;
    }
    for (size_t i = 0; i < need / 2; ++i) {
        int hi = hex(s[i * 2]), lo = hex(s[i * 2 + 1]);
        if (hi < 0 || lo < 0) {
            problem("colour \"%.*s\" is not hexadecimal", int(s.size()), s.data());
            return def;
        }
        // The pair "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502; "ff" gives exactly
        // 1.
        ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

// Frame times may repeat but not decrease. For times 0, 0.5, 0.3 the third is logged and becomes
// 0.5. A frame without a time counts as time 0, so it is also raised to the previous time if it
// comes later in the list.
float Reader::frameTime(const Json& frame, float last) {
    float t = num(frame, "time", 0);
    if (t < last) {
        problem("frame times go backwards (%g after %g)", double(t), double(last));
        t = last;
    }
    return t;
}

// `frames` must already be known to be an array, because GetArray requires it; the callers check
// this. Since `last` starts at 0, a negative first time is raised to 0. Entries that are not
// objects are passed over and do not affect the times.
template <class Each>
void Reader::forEachFrame(const Json& frames, Each each) {
    float last = 0;
    for (auto& f : frames.GetArray()) {
        if (!f.IsObject()) continue;
        last = frameTime(f, last);
        if (!each(f, last)) return;
    }
}

bool Reader::read(const Json& root, SkeletonData& out, std::string& error) {
    if (!root.IsObject()) {
        error = "Skeleton file is not a JSON object.";
        return false;
    }
    // Either part is enough to accept the file: a header without bones gives a skeleton with no
    // bones, and bones without a header leave the header fields at their defaults.
    const Json* bones = member(root, "bones", &Json::IsArray);
    const Json* head = member(root, "skeleton", &Json::IsObject);
    if (!bones && !head) {
        error = "Not a skeleton file: it has neither \"skeleton\" nor \"bones\".";
        return false;
    }
    data_ = &out;
    if (head) {
        out.hash = str(*head, "hash");
        out.version = str(*head, "spine");
        out.x = num(*head, "x", 0);
        out.y = num(*head, "y", 0);
        out.width = num(*head, "width", 0);
        out.height = num(*head, "height", 0);
        out.fps = num(*head, "fps", 30);
        out.imagesPath = str(*head, "images");
        out.audioPath = str(*head, "audio");
        // Looks at the first character only and does not stop the reading. A version starting with
        // 4 is reported once and then read by the same rules as any other file.
        if (!out.version.empty() && out.version[0] != '3')
            problem("written by version %s; read as 3.x", out.version.c_str());
    }
    if (bones) readBones(*bones);
    // Slots and constraints refer to bones by name, so the bone names have to be in the lookup
    // tables before readSlots runs.
    out.index();
    if (const Json* slots = member(root, "slots", &Json::IsArray)) readSlots(*slots);
    // Built again now that slots exist, because path constraints, skins, clipping ends and
    // animation keys all look slots up by name. From here on the bone and slot lists are not
    // changed, so the indexed names stay in place.
    out.index();
    readConstraints(root);
    if (auto it = root.FindMember("skins"); it != root.MemberEnd()) readSkins(it->value);
    // Has to wait until all skins are read, since a parent mesh may be in a later skin, and has to
    // come before the animations, whose deform keys are sized from the mesh's vertices and
    // labelled with its id.
    resolveLinkedMeshes();
    // Needs the finished skins to know which slots have a path. It must run before anything stores
    // an index into the path constraint list, because each removal moves the later constraints
    // down by one; the skin requirements and animation timelines below store such indices.
    dropPathsWithoutPath();
    resolveSkinRequirements();
    // Events come before animations because an event key is matched to its definition by name and
    // takes its missing values from it.
    if (const Json* ev = member(root, "events", &Json::IsObject)) readEvents(*ev);
    if (const Json* anims = member(root, "animations", &Json::IsObject)) {
        for (auto it = anims->MemberBegin(); it != anims->MemberEnd(); ++it) {
            if (!it->value.IsObject()) {
                problem("animation \"%s\" is not an object; skipped", it->name.GetString());
                continue;
            }
            readAnimation(std::string(it->name.GetString(), it->name.GetStringLength()), it->value);
        }
    }
    // The last build brings in the animation names, which did not exist at the earlier calls.
    out.index();
    return true;
}

// Parents are looked up among the bones already read, which enforces the rule that a parent's
// index is lower than its child's. A bone that names itself, a later bone or an unknown one
// becomes a root. belowAny depends on this order to finish its walk.
void Reader::readBones(const Json& arr) {
    static const std::pair<std::string_view, TransformMode> modes[] = {
        {"normal", TransformMode::Normal}, {"onlyTranslation", TransformMode::OnlyTranslation},
        {"noRotationOrReflection", TransformMode::NoRotationOrReflection},
        {"noScale", TransformMode::NoScale}, {"noScaleOrReflection", TransformMode::NoScaleOrReflection}};
    auto& bones = data_->bones;
    bones.reserve(arr.Size());  // never grows past it, so the names below stay put
    std::unordered_map<std::string_view, int> byName;  // first of equal names, as a walk finds it
    for (auto& b : arr.GetArray()) {
        if (!b.IsObject() || !member(b, "name", &Json::IsString)) {
            problem("a bone without a name; skipped");
            continue;
        }
        BoneData d;
        // The index is the position among the bones kept, not the position in the file: if the
        // second of three entries has no name, the third gets index 1.
        d.index = int(bones.size());
        d.name = str(b, "name");
        if (const Json* p = member(b, "parent", &Json::IsString)) {
            std::string_view pn(p->GetString(), p->GetStringLength());
            if (auto it = byName.find(pn); it != byName.end()) d.parent = it->second;
            if (d.parent < 0) problem("bone \"%s\": parent \"%.*s\" not found; made a root", d.name.c_str(), int(pn.size()), pn.data());
        }
        d.length = scaled(b, "length", 0);
        d.x = scaled(b, "x", 0);
        d.y = scaled(b, "y", 0);
        d.rotation = num(b, "rotation", 0);
        d.scaleX = num(b, "scaleX", 1);
        d.scaleY = num(b, "scaleY", 1);
        d.shearX = num(b, "shearX", 0);
        d.shearY = num(b, "shearY", 0);
        if (const Json* t = member(b, "transform", &Json::IsString)) {
            std::string_view tn(t->GetString(), t->GetStringLength());
            bool found = false;
            // A name that is not in the table leaves the mode at its Normal default and is logged;
            // the bone itself is kept.
            for (auto& [n, m] : modes)
                if (n == tn) { d.transformMode = m; found = true; }
            if (!found) problem("bone \"%s\": unknown transform \"%.*s\"", d.name.c_str(), int(tn.size()), tn.data());
        } else {  // the inherit flags of older exports
            // The two flags together choose one mode: rotation off and scale on gives
            // NoRotationOrReflection, rotation on and scale off gives NoScale, and both off gives
            // OnlyTranslation. With neither flag in the file both count as true and the mode stays
            // Normal.
            bool rot = boolean(b, "inheritRotation", true), scl = boolean(b, "inheritScale", true);
            if (!rot && !scl) d.transformMode = TransformMode::OnlyTranslation;
            else if (!rot) d.transformMode = TransformMode::NoRotationOrReflection;
            else if (!scl) d.transformMode = TransformMode::NoScale;
        }
        d.skinRequired = boolean(b, "skin", false);
        bones.push_back(std::move(d));
        // The key must be a view of the name after the move into the vector. A view of the local
        // `d.name` would dangle, as a short string keeps its characters inside the object itself.
        // emplace leaves an existing key alone, so the first of two equal names is the one
        // children attach to.
        byName.emplace(bones.back().name, bones.back().index);
    }
}

void Reader::readSlots(const Json& arr) {
    static const std::pair<std::string_view, SlotBlend> blends[] = {
        {"normal", SlotBlend::Normal}, {"additive", SlotBlend::Additive},
        {"multiply", SlotBlend::Multiply}, {"screen", SlotBlend::Screen}};
    auto& slots = data_->slots;
    slots.reserve(arr.Size());
    for (auto& s : arr.GetArray()) {
        if (!s.IsObject() || !member(s, "name", &Json::IsString)) {
            problem("a slot without a name; skipped");
            continue;
        }
        SlotData d;
        // Counted over the slots kept, so a skipped slot leaves no hole: a slot's index is always
        // its position in the list.
        d.index = int(slots.size());
        d.name = str(s, "name");
        d.bone = data_->findBone(str(s, "bone"));
        // A slot cannot exist without a bone, as its attachments are placed in that bone's space,
        // so it is dropped rather than moved to another bone. Skin entries and animation keys that
        // name it will then be reported and skipped as well.
        if (d.bone < 0) {
            problem("slot \"%s\": bone \"%s\" not found; skipped", d.name.c_str(), str(s, "bone").c_str());
            continue;
        }
        d.color = color(s, "color", {});
        // The flag depends on the presence of the string, not on its being readable: a malformed
        // dark colour is logged and the slot still has a dark colour, namely opaque black.
        if (member(s, "dark", &Json::IsString)) {
            d.hasDarkColor = true;
            d.darkColor = color(s, "dark", {0, 0, 0, 1}, false);
            d.darkColor.a = 1;
        }
        d.attachmentName = str(s, "attachment");
        std::string bl = str(s, "blend", "normal");
        bool found = false;
        for (auto& [n, m] : blends)
            if (n == bl) { d.blend = m; found = true; }
        if (!found) problem("slot \"%s\": unknown blend \"%s\"", d.name.c_str(), bl.c_str());
        slots.push_back(std::move(d));
    }
}

template <class T, class Fill>
void Reader::readConstraintList(const Json& root, const char* key, const char* what, std::vector<T>& out, Fill fill) {
    // A missing list is normal and gives no message. The order of the entries in the file is kept
    // in `out`; the `order` field is only stored, not sorted by, here.
    const Json* arr = member(root, key, &Json::IsArray);
    if (!arr) return;
    for (auto& c : arr->GetArray()) {
        if (!c.IsObject()) continue;
        T d;
        d.name = str(c, "name");
        d.order = integer(c, "order", 0);
        d.skinRequired = boolean(c, "skin", false);
        bool bad = false;
        if (const Json* bones = member(c, "bones", &Json::IsArray))
            for (auto& b : bones->GetArray()) {
                // One missing bone rejects the whole constraint, since working on part of its
                // bones would give a different motion. The flag `bad` limits this to one message
                // per constraint however many bones are missing.
                int i = b.IsString() ? data_->findBone(b.GetString()) : -1;
                if (i >= 0) {
                    d.bones.push_back(i);
                } else if (!bad) {
                    problem("%s constraint \"%s\": bone \"%s\" not found; skipped", what, d.name.c_str(),
                            b.IsString() ? b.GetString() : "?");
                    bad = true;
                }
            }
        if (bad) continue;
        // Also guarantees that `fill` sees at least one bone, which the IK reader needs because it
        // looks at bones[0] without checking.
        if (d.bones.empty()) {
            problem("%s constraint \"%s\": no bones; skipped", what, d.name.c_str());
            continue;
        }
        // `fill` reads the rest and says (with its own log line) when the constraint cannot work.
        if (fill(c, d)) out.push_back(std::move(d));
    }
}

// True when `bone` is one of `bones` or hangs below one of them: a constraint aiming at such a
// bone would move its own target.
bool Reader::belowAny(int bone, const std::vector<int>& bones) const {
    // Climbs from the bone through its parents, starting with the bone itself. The walk ends
    // because each parent has a lower index and a root has -1. With bones 0 <- 1 <- 2 and the list
    // {1}, bone 2 gives true at its second step, and bone 0 gives false.
    for (int b = bone; b >= 0; b = data_->bones[size_t(b)].parent)
        if (std::find(bones.begin(), bones.end(), b) != bones.end()) return true;
    return false;
}

// Runs after bones and slots, as IK and transform constraints aim at a bone and path constraints
// at a slot. Each lambda sets the target first and returns false, with its own message, when the
// constraint has to be dropped.
void Reader::readConstraints(const Json& root) {
    readConstraintList(root, "ik", "IK", data_->ikConstraints, [&](const Json& c, IkConstraintData& d) {
        std::string target = str(c, "target");
        d.target = data_->findBone(target);
        if (d.target < 0) {
            problem("IK constraint \"%s\": target \"%s\" not found; skipped", d.name.c_str(), target.c_str());
            return false;
        }
        const auto& bones = data_->bones;
        // Accepts one bone, or two where the second is a direct child of the first; in both cases
        // the first bone must have a parent. For a chain 0 <- 1 <- 2, the lists {1} and {1, 2}
        // pass, while {0}, {2, 1} and {1, 2, 3} are refused. The size tests come first and
        // short-circuit, so bones[1] is read only when it exists.
        if (d.bones.size() > 2 || (d.bones.size() == 2 && bones[size_t(d.bones[1])].parent != d.bones[0]) ||
            bones[size_t(d.bones[0])].parent < 0) {
            problem("IK constraint \"%s\": needs one bone with a parent, or a bone and its child; skipped",
                    d.name.c_str());
            return false;
        }
        if (belowAny(d.target, d.bones)) {
            problem("IK constraint \"%s\": its target moves with its own bones (a cycle); skipped", d.name.c_str());
            return false;
        }
        d.mix = num(c, "mix", 1);
        // Softness is a distance, so it follows the scale; the mix is a proportion and does not.
        d.softness = scaled(c, "softness", 0);
        // Stored as a sign rather than a flag. IK keys in animations store the bend in the same
        // form, as 1.0 or -1.0.
        d.bendDirection = boolean(c, "bendPositive", true) ? 1 : -1;
        d.compress = boolean(c, "compress", false);
        d.stretch = boolean(c, "stretch", false);
        d.uniform = boolean(c, "uniform", false);
        return true;
    });
    readConstraintList(root, "transform", "transform", data_->transformConstraints,
                       [&](const Json& c, TransformConstraintData& d) {
        std::string target = str(c, "target");
        d.target = data_->findBone(target);
        if (d.target < 0) {
            problem("transform constraint \"%s\": target \"%s\" not found; skipped", d.name.c_str(), target.c_str());
            return false;
        }
        if (belowAny(d.target, d.bones)) {
            problem("transform constraint \"%s\": its target moves with its own bones (a cycle); skipped",
                    d.name.c_str());
            return false;
        }
        // Only the x and y offsets are lengths and take the scale. Angles, scale offsets and mixes
        // mean the same at any skeleton size.
        d.offsetRotation = num(c, "rotation", 0);
        d.offsetX = scaled(c, "x", 0);
        d.offsetY = scaled(c, "y", 0);
        d.offsetScaleX = num(c, "scaleX", 0);
        d.offsetScaleY = num(c, "scaleY", 0);
        d.offsetShearY = num(c, "shearY", 0);
        d.rotateMix = num(c, "rotateMix", 1);
        d.translateMix = num(c, "translateMix", 1);
        d.scaleMix = num(c, "scaleMix", 1);
        d.shearMix = num(c, "shearMix", 1);
        d.local = boolean(c, "local", false);
        d.relative = boolean(c, "relative", false);
        return true;
    });
    readConstraintList(root, "path", "path", data_->pathConstraints, [&](const Json& c, PathConstraintData& d) {
        std::string target = str(c, "target");
        d.target = data_->findSlot(target);
        if (d.target < 0) {
            problem("path constraint \"%s\": target slot \"%s\" not found; skipped", d.name.c_str(), target.c_str());
            return false;
        }
        // The target is a slot, so the cycle test uses the bone that carries the slot: the path is
        // placed by that bone, and the constraint would otherwise shift the path it follows.
        if (belowAny(data_->slots[size_t(d.target)].bone, d.bones)) {
            problem("path constraint \"%s\": its path moves with its own bones (a cycle); skipped", d.name.c_str());
            return false;
        }
        static const std::pair<std::string_view, PositionMode> positions[] = {
            {"percent", PositionMode::Percent}, {"fixed", PositionMode::Fixed}};
        static const std::pair<std::string_view, SpacingMode> spacings[] = {
            {"length", SpacingMode::Length}, {"fixed", SpacingMode::Fixed}, {"percent", SpacingMode::Percent}};
        static const std::pair<std::string_view, RotateMode> rotates[] = {
            {"tangent", RotateMode::Tangent}, {"chain", RotateMode::Chain}, {"chainScale", RotateMode::ChainScale}};
        // When the key is absent, the first entry of the table is used, so each table must start
        // with the same mode as the default in PathConstraintData. An unknown word is logged and
        // leaves that default in place.
        auto mode = [&](const char* key, const auto& table, auto& outMode) {
            std::string v = str(c, key, std::string(table[0].first));
            for (auto& [n, m] : table)
                if (n == v) { outMode = m; return; }
            problem("path constraint \"%s\": unknown %s \"%s\"", d.name.c_str(), key, v.c_str());
        };
        mode("positionMode", positions, d.positionMode);
        mode("spacingMode", spacings, d.spacingMode);
        mode("rotateMode", rotates, d.rotateMode);
        d.offsetRotation = num(c, "rotation", 0);
        d.position = num(c, "position", 0);
        // The modes have to be read first, because they decide what the number means. With scale
        // 0.5 a Fixed position of 100 becomes 50, while a Percent position of 0.5 stays 0.5.
        // readAnimation repeats the same choice for position and spacing keys so that they agree
        // with these setup values.
        if (d.positionMode == PositionMode::Fixed) d.position *= scale_;
        d.spacing = num(c, "spacing", 0);
        if (d.spacingMode == SpacingMode::Length || d.spacingMode == SpacingMode::Fixed) d.spacing *= scale_;
        d.rotateMix = num(c, "rotateMix", 1);
        d.translateMix = num(c, "translateMix", 1);
        return true;
    });
}

// A path constraint follows a path attachment of its slot; with none in any skin it could
// never do anything.
void Reader::dropPathsWithoutPath() {
    auto& list = data_->pathConstraints;
    // The index moves on only when the constraint is kept; after an erase the next constraint has
    // slid into position i and must be looked at in its turn. Skins are searched without regard to
    // which one will be shown, so one path in one skin is enough.
    for (size_t i = 0; i < list.size();) {
        int slot = list[i].target;
        bool any = false;
        for (auto& skin : data_->skins)
            for (auto& [key, att] : skin->entries())
                if (key.first == slot && att->type == AttachmentType::Path) any = true;
        if (any) {
            ++i;
            continue;
        }
        problem("path constraint \"%s\": slot \"%s\" has no path attachment; skipped", list[i].name.c_str(),
                data_->slots[size_t(slot)].name.c_str());
        list.erase(list.begin() + long(i));
    }
}

void Reader::resolveSkinRequirements() {
    // For each name, the first entry of that name is taken, in the order the skin lists them.
    // Names without a match add nothing and are not logged, which also covers constraints that
    // were dropped earlier.
    auto indices = [](const auto& list, const std::vector<std::string>& names, std::vector<int>& out) {
        for (auto& n : names)
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].name == n) {
                    out.push_back(int(i));
                    break;
                }
    };
    for (auto& skin : data_->skins) {
        for (auto& n : skin->bones)
            if (int i = data_->findBone(n); i >= 0) skin->requiredBones.push_back(i);
        indices(data_->ikConstraints, skin->ik, skin->requiredIk);
        indices(data_->transformConstraints, skin->transform, skin->requiredTransform);
        indices(data_->pathConstraints, skin->path, skin->requiredPath);
    }
}

void Reader::readSkins(const Json& skins) {
    if (skins.IsObject()) {  // 3.7 and before: name -> slots
        for (auto it = skins.MemberBegin(); it != skins.MemberEnd(); ++it)
            readSkin(it->name.GetString(), it->value, nullptr);
    } else if (skins.IsArray()) {  // 3.8: [{name, attachments, bones, ik, ...}]
        for (auto& s : skins.GetArray()) {
            if (!s.IsObject()) continue;
            // Stands in for a missing "attachments" member, so that a skin which only lists bones
            // or constraints is still created. It is static and constant, so the reference passed
            // to readSkin stays valid.
            static const Json emptyObject(rapidjson::kObjectType);
            const Json* att = member(s, "attachments", &Json::IsObject);
            // A skin without a name is taken to be "default", and the loop at the end of this
            // method then picks it up as the default skin.
            readSkin(str(s, "name", "default"), att ? *att : emptyObject, &s);
        }
    } else {
        problem("\"skins\" is neither an object nor an array");
    }
    // When no skin has this name, defaultSkin stays null, so users of the data must allow for
    // that.
    for (auto& s : data_->skins)
        if (s->name == "default") data_->defaultSkin = s.get();
}

// `extra` is the skin's own object in the array form, which can list required bones and
// constraints, and null in the object form, which has no such lists. The names are only collected
// here; resolveSkinRequirements turns them into indices.
void Reader::readSkin(const std::string& name, const Json& attachments, const Json* extra) {
    if (!attachments.IsObject()) {
        problem("skin \"%s\" is not an object; skipped", name.c_str());
        return;
    }
    auto skin = std::make_unique<Skin>(name);
    if (extra) {
        auto names = [&](const char* key, std::vector<std::string>& out) {
            if (const Json* arr = member(*extra, key, &Json::IsArray))
                for (auto& v : arr->GetArray())
                    if (v.IsString()) out.emplace_back(v.GetString(), v.GetStringLength());
        };
        names("bones", skin->bones);
        names("ik", skin->ik);
        names("transform", skin->transform);
        names("path", skin->path);
    }
    // The skin is handed to the data before its attachments are read. The raw pointer stays good
    // because moving a unique_ptr, or growing the vector that holds it, does not move the Skin it
    // points to.
    Skin* raw = skin.get();
    data_->skins.push_back(std::move(skin));
    for (auto it = attachments.MemberBegin(); it != attachments.MemberEnd(); ++it) {
        int slot = data_->findSlot(it->name.GetString());
        if (slot < 0) {
            problem("skin \"%s\": slot \"%s\" not found; skipped", name.c_str(), it->name.GetString());
            continue;
        }
        if (!it->value.IsObject()) continue;
        for (auto a = it->value.MemberBegin(); a != it->value.MemberEnd(); ++a) {
            std::string key(a->name.GetString(), a->name.GetStringLength());
            if (!a->value.IsObject()) {
                problem("attachment \"%s\" is not an object; skipped", key.c_str());
                continue;
            }
            // A rejected attachment comes back as null and leaves no entry, so later lookups of
            // its key find nothing. The reason has already been logged by readAttachment.
            if (auto att = readAttachment(a->value, key, slot, name)) raw->setAttachment(slot, key, std::move(att));
        }
    }
}

// Fills the vertex part of any VertexAttachment. The file does not say which layout it uses, so
// the number of values decides: exactly two per vertex means plain pairs, anything else is read as
// weighted. For four vertices, 8 values are pairs, and 20 values fit one bone entry per vertex (1
// + 4 each). On false the attachment may be partly filled and must be thrown away, as the callers
// do.
bool Reader::readVertices(const Json& o, int vertexCount, VertexAttachment& va, const std::string& what) {
    va.id = ++vertexAttachments_;
    const Json* arr = member(o, "vertices", &Json::IsArray);
    if (!arr || vertexCount < 0 || size_t(vertexCount) > kMaxMeshVertices) {
        problem("%s: missing or bad vertices; skipped", what.c_str());
        return false;
    }
    size_t n = arr->Size();
    // Checks the value's type and range but not the index; callers must keep i below n.
    auto at = [&](size_t i, float& out) {
        const Json& v = (*arr)[rapidjson::SizeType(i)];
        if (!v.IsNumber() || !usableFloat(v.GetDouble())) return false;
        out = float(v.GetDouble());
        return true;
    };
    // Always two per vertex, even for weighted vertices, because it counts the x,y results after
    // the bones are applied rather than the stored values.
    va.worldVerticesLength = vertexCount * 2;
    if (n == size_t(vertexCount) * 2) {
        va.vertices.resize(n);
        for (size_t i = 0; i < n; ++i) {
            if (!at(i, va.vertices[i])) { problem("%s: a vertex is not a number; skipped", what.c_str()); return false; }
            va.vertices[i] *= scale_;
        }
        return true;
    }
    // Weighted: per vertex a bone count, then (bone, x, y, weight) for each bone.
    size_t i = 0;
    for (int v = 0; v < vertexCount; ++v) {
        float countF;
        // The order of the tests matters: i is compared with n before the read, and the count is
        // checked before it is used. The last test makes sure all four values of each entry are
        // present, so the loop below can read up to i + 3 without further bounds checks.
        if (i >= n || !at(i++, countF) || countF < 0 || countF > kMaxBonesPerVertex || i + size_t(countF) * 4 > n) {
            problem("%s: weighted vertices do not add up; skipped", what.c_str());
            return false;
        }
        int count = int(countF);
        // A vertex with bones 3 and 7 adds 2, 3, 7 to `bones` and six floats to `vertices`. The
        // two lists have to be walked together, since only `bones` tells where one vertex ends.
        va.bones.push_back(count);
        for (int k = 0; k < count; ++k) {
            float b, x, y, w;
            if (!at(i, b) || !at(i + 1, x) || !at(i + 2, y) || !at(i + 3, w) || b < 0 ||
                b >= float(data_->bones.size())) {
                problem("%s: a weighted vertex names a bad bone; skipped", what.c_str());
                return false;
            }
            i += 4;
            va.bones.push_back(int(b));
            // Positions take the scale; the weight is a share and must not.
            va.vertices.insert(va.vertices.end(), {x * scale_, y * scale_, w});
        }
    }
    // Surplus numbers are reported but do not cost the attachment, as all the vertices asked for
    // have been read.
    if (i != n) problem("%s: %zu extra numbers after the vertices ignored", what.c_str(), n - i);
    return true;
}

// Works out the four corners of the image in the bone's space and their texture coordinates once,
// while loading. It must be called after the placement fields, the region and the atlas pointer
// are set, as it reads them all.
bool Reader::setupRegion(RegionAttachment& r) {
    const AtlasRegion* reg = r.region;
    float w = r.width, h = r.height;
    // Without a region, original and packed size are both 1, so one "pixel" covers the whole
    // attachment and the quad gets its full width and height. The same fallback of 1 keeps a
    // region with a zero original size from causing a division by zero.
    float origW = reg && reg->originalWidth > 0 ? float(reg->originalWidth) : 1;
    float origH = reg && reg->originalHeight > 0 ? float(reg->originalHeight) : 1;
    float packW = reg ? float(reg->width) : 1, packH = reg ? float(reg->height) : 1;
    float offX = reg ? float(reg->offsetX) : 0, offY = reg ? float(reg->offsetY) : 0;
    // Attachment units per original pixel; the packed part keeps its place inside the original.
    float kx = w / origW * r.scaleX, ky = h / origH * r.scaleY;
    // Starts at the edge of the untrimmed image and moves in by the trimmed margin. Example with
    // scaleX 1: width 100 over an original 200 pixels gives kx = 0.5; with offsetX 20 and a packed
    // width of 160, x0 = -50 + 10 = -40 and x1 = -40 + 80 = 40.
    float x0 = -w / 2 * r.scaleX + offX * kx, y0 = -h / 2 * r.scaleY + offY * ky;
    float x1 = x0 + packW * kx, y1 = y0 + packH * ky;
    float rad = r.rotation * (eng::kPi / 180.0f), c = std::cos(rad), s = std::sin(rad);
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};  // BL, BR, TR, TL
    for (int i = 0; i < 8; i += 2) {  // summed in the order the editor's runtime sums them
        r.offset[i] = (corners[i] * c + r.x) - corners[i + 1] * s;
        r.offset[i + 1] = (corners[i + 1] * c + r.y) + corners[i] * s;
    }
    // The vertical coordinate runs opposite to the corner heights, so the bottom left corner gets
    // (0, 1) and the top left gets (0, 0). This list and `corners` must keep the same corner
    // order, or the image would appear turned or mirrored.
    static const float st[8] = {0, 1, 1, 1, 1, 0, 0, 0};  // the same corners, t from the top
    for (int i = 0; i < 8; i += 2) {
        if (reg && r.atlas) r.atlas->packedToPage(*reg, st[i], st[i + 1], r.uvs[i], r.uvs[i + 1]);
        else { r.uvs[i] = st[i]; r.uvs[i + 1] = st[i + 1]; }
    }
    return true;
}

bool Reader::setupMeshUVs(MeshAttachment& m) {
    // Gives `uvs` the size of `regionUVs` and converts pair by pair through the mesh's own region.
    // A linked mesh calls this after copying its parent's regionUVs, which is how the same shape
    // gets a different picture. Without a region or atlas the values are copied unchanged.
    m.uvs.resize(m.regionUVs.size());
    for (size_t i = 0; i + 1 < m.regionUVs.size(); i += 2) {
        if (m.region && m.atlas) m.atlas->originalToPage(*m.region, m.regionUVs[i], m.regionUVs[i + 1], m.uvs[i], m.uvs[i + 1]);
        else { m.uvs[i] = m.regionUVs[i]; m.uvs[i + 1] = m.regionUVs[i + 1]; }
    }
    return true;
}

// Builds one attachment, or logs the reason and returns null. The type defaults to "region". Each
// branch returns its object only after all its required parts have been read, so a half-filled
// attachment is freed here by its unique_ptr and never enters a skin.
std::unique_ptr<Attachment> Reader::readAttachment(const Json& o, const std::string& key, int slot,
                                                   const std::string& skinName) {
    std::string type = str(o, "type", "region");
    // The region's name in the atlas is "path" if given, else "name", else the key within the
    // skin. The key alone becomes the attachment's own name.
    std::string path = str(o, "path", str(o, "name", key));
    std::string what = "attachment \"" + key + "\" (" + type + ")";
    // Without an atlas this succeeds and leaves the region null, so the geometry can still be
    // loaded. With an atlas, a missing region is an error that drops the attachment.
    auto findRegion = [&](const AtlasRegion*& out) {
        if (!atlas_) return true;
        out = region(path);
        if (!out) problem("%s: region \"%s\" not in the atlas; skipped", what.c_str(), path.c_str());
        return out != nullptr;
    };
    if (type == "region") {
        auto r = std::make_unique<RegionAttachment>();
        r->name = key;
        r->path = path;
        r->x = scaled(o, "x", 0);
        r->y = scaled(o, "y", 0);
        r->scaleX = num(o, "scaleX", 1);
        r->scaleY = num(o, "scaleY", 1);
        r->rotation = num(o, "rotation", 0);
        r->width = scaled(o, "width", 32);
        r->height = scaled(o, "height", 32);
        r->color = color(o, "color", {});
        r->atlas = atlas_;
        if (!findRegion(r->region)) return nullptr;
        setupRegion(*r);
        return r;
    }
    if (type == "mesh" || type == "linkedmesh" || type == "skinnedmesh" || type == "weightedmesh") {
        auto m = std::make_unique<MeshAttachment>();
        m->name = key;
        m->path = path;
        m->color = color(o, "color", {});
        m->width = scaled(o, "width", 0);
        m->height = scaled(o, "height", 0);
        m->atlas = atlas_;
        if (!findRegion(m->region)) return nullptr;
        if (type == "linkedmesh") {
            bool inherit = boolean(o, "deform", boolean(o, "ffd", true));
            // The geometry is not known yet, so the mesh goes into the skin empty and
            // resolveLinkedMeshes fills it through this pointer. Moving the unique_ptr into the
            // skin does not move the mesh itself. The inner default lets "ffd" answer when
            // "deform" is absent, and true applies when both are.
            linked_.push_back({m.get(), str(o, "skin", "default"), str(o, "parent"), slot, inherit});
            return m;
        }
        const Json* uvs = member(o, "uvs", &Json::IsArray);
        const Json* tris = member(o, "triangles", &Json::IsArray);
        // The limit on the vertex count is what makes the later cast of triangle indices to 16
        // bits lossless: with at most 65535 vertices the highest index is 65534.
        if (!uvs || !tris || uvs->Size() % 2 != 0 || uvs->Size() / 2 > kMaxMeshVertices) {
            problem("%s: missing or bad uvs/triangles; skipped", what.c_str());
            return nullptr;
        }
        int vertexCount = int(uvs->Size() / 2);
        m->regionUVs.reserve(uvs->Size());
        for (auto& v : uvs->GetArray()) {
            if (!v.IsNumber() || !usableFloat(v.GetDouble())) {
                problem("%s: a uv is not a number; skipped", what.c_str());
                return nullptr;
            }
            m->regionUVs.push_back(float(v.GetDouble()));
        }
        if (tris->Size() % 3 != 0) { problem("%s: triangles not in threes; skipped", what.c_str()); return nullptr; }
        m->triangles.reserve(tris->Size());
        for (auto& v : tris->GetArray()) {
            // Each index is checked here, once, so whoever draws the mesh can use the triangles
            // without testing them against the vertex count.
            if (!v.IsUint() || v.GetUint() >= unsigned(vertexCount)) {
                problem("%s: a triangle index is out of range; skipped", what.c_str());
                return nullptr;
            }
            m->triangles.push_back(uint16_t(v.GetUint()));
        }
        if (!readVertices(o, vertexCount, *m, what)) return nullptr;
        // The file counts hull vertices while the field counts their x,y values, hence the
        // doubling: a hull of 4 is stored as 8. Clamping first keeps the result from going past
        // the vertex list.
        m->hullLength = std::clamp(integer(o, "hull", 0), 0, vertexCount) * 2;
        if (const Json* edges = member(o, "edges", &Json::IsArray))
            for (auto& v : edges->GetArray())
                if (v.IsInt()) m->edges.push_back(v.GetInt());
        setupMeshUVs(*m);
        return m;
    }
    if (type == "boundingbox") {
        auto b = std::make_unique<BoundingBoxAttachment>();
        b->name = key;
        b->color = color(o, "color", {});
        if (!readVertices(o, integer(o, "vertexCount", 0), *b, what)) return nullptr;
        return b;
    }
    if (type == "path") {
        auto p = std::make_unique<PathAttachment>();
        p->name = key;
        p->closed = boolean(o, "closed", false);
        p->constantSpeed = boolean(o, "constantSpeed", true);
        if (!readVertices(o, integer(o, "vertexCount", 0), *p, what)) return nullptr;
        // Lengths along the path are distances, so they take the scale. Entries that are not
        // usable numbers are left out, which makes the list shorter rather than leaving a gap in
        // it.
        if (const Json* l = member(o, "lengths", &Json::IsArray))
            for (auto& v : l->GetArray())
                if (v.IsNumber() && usableFloat(v.GetDouble())) p->lengths.push_back(float(v.GetDouble()) * scale_);
        return p;
    }
    if (type == "point") {
        auto p = std::make_unique<PointAttachment>();
        p->name = key;
        p->x = scaled(o, "x", 0);
        p->y = scaled(o, "y", 0);
        p->rotation = num(o, "rotation", 0);
        return p;
    }
    if (type == "clipping") {
        auto c = std::make_unique<ClippingAttachment>();
        c->name = key;
        // No "end": the clip runs to the end of the draw order. A named end slot the file lacks
        // would clip everything after it, so such a clip is left out.
        if (const Json* end = member(o, "end", &Json::IsString)) {
            c->endSlot = data_->findSlot(end->GetString());
            if (c->endSlot < 0) {
                problem("%s: end slot \"%s\" not found; skipped", what.c_str(), end->GetString());
                return nullptr;
            }
        }
        if (!readVertices(o, integer(o, "vertexCount", 0), *c, what)) return nullptr;
        c->color = color(o, "color", {});
        return c;
    }
    problem("attachment \"%s\" in skin \"%s\": unknown type \"%s\"; skipped", key.c_str(), skinName.c_str(), type.c_str());
    return nullptr;
}

void Reader::resolveLinkedMeshes() {
    // A linked mesh may name another linked mesh as its parent: resolve in passes, each
    // taking the meshes whose parent is complete.
    std::vector<LinkedMesh> todo = std::move(linked_);
    // True while the given mesh is itself still waiting for its parent. Copying from such a mesh
    // would copy empty geometry.
    auto pending = [&](const MeshAttachment* m) {
        return std::any_of(todo.begin(), todo.end(), [&](const LinkedMesh& l) { return l.mesh == m; });
    };
    while (!todo.empty()) {
        size_t before = todo.size();
        for (size_t i = 0; i < todo.size();) {
            LinkedMesh& l = todo[i];
            const Skin* skin = data_->findSkin(l.skin);
            // The parent is searched in the same slot as the linked mesh. The cast gives null when
            // the entry found is not a mesh, which is then handled just like a missing parent.
            auto* parent = skin ? dynamic_cast<const MeshAttachment*>(skin->getAttachment(l.slot, l.parent)) : nullptr;
            if (!parent || pending(parent)) {
                ++i;
                continue;
            }
            MeshAttachment& m = *l.mesh;
            m.parentMesh = parent;
            // The vertices are copied as stored, with the scale already applied, so they must not
            // be scaled again. The region, colour, width and height stay the linked mesh's own.
            m.bones = parent->bones;
            m.vertices = parent->vertices;
            m.worldVerticesLength = parent->worldVerticesLength;
            m.regionUVs = parent->regionUVs;
            m.triangles = parent->triangles;
            m.hullLength = parent->hullLength;
            m.edges = parent->edges;
            // Takes the parent's deform source, not the parent itself, so a chain collapses to its
            // origin: if C inherits from B and B from A, both end up pointing at A. Without
            // inheritance the mesh follows only keys made for itself.
            m.deformAttachment = l.inheritDeform ? parent->deformAttachment : &m;
            m.id = ++vertexAttachments_;
            setupMeshUVs(m);
            // Erasing moves the next entry into position i, so i is not advanced here. It also
            // makes this mesh count as complete, so entries later in the same pass can already use
            // it as their parent. The reference `l` must not be used after this line.
            todo.erase(todo.begin() + long(i));
        }
        // A pass that resolves nothing means the remaining meshes have no usable parent or name
        // one another in a circle. Stopping here prevents an endless loop; these meshes stay in
        // their skins without vertices.
        if (todo.size() == before) break;
    }
    for (auto& l : todo)
        problem("linked mesh \"%s\": parent \"%s\" not found; drawn empty", l.mesh->name.c_str(), l.parent.c_str());
}

void Reader::readEvents(const Json& o) {
    for (auto it = o.MemberBegin(); it != o.MemberEnd(); ++it) {
        EventData e;
        e.name = it->name.GetString();
        const Json& v = it->value;
        // If the definition is not an object, each of these readers returns its default, so the
        // event still exists under its name and keys can refer to it.
        e.intValue = integer(v, "int", 0);
        e.floatValue = num(v, "float", 0);
        e.stringValue = str(v, "string");
        e.audioPath = str(v, "audio");
        e.volume = num(v, "volume", 1);
        e.balance = num(v, "balance", 0);
        data_->events.push_back(std::move(e));
    }
}

// Sets the curve that leads from key `index` to the next. The caller must already have added an
// entry for that key to `curves`. A bad curve never costs the key: every path returns true, and an
// entry left untouched stays linear.
bool Reader::readCurve(const Json& frame, CurveTimeline& tl, int index) {
    auto it = frame.FindMember("curve");
    if (it == frame.MemberEnd()) return true;
    const Json& c = it->value;
    if (c.IsString()) {
        if (std::string_view(c.GetString()) == "stepped") tl.setStepped(index);
        return true;
    }
    if (c.IsArray()) {  // 3.7 and before: [cx1, cy1, cx2, cy2]
        if (c.Size() < 4 || !c[0].IsNumber() || !c[1].IsNumber() || !c[2].IsNumber() || !c[3].IsNumber()) {
            problem("a curve is not four numbers; made linear");
            return true;
        }
        float v[4];
        for (int i = 0; i < 4; ++i) {
            double d = c[i].GetDouble();
            // A control value that is not finite or is too large is replaced by 0 on its own,
            // while the other three are kept.
            v[i] = std::isfinite(d) && std::fabs(d) < 1e6 ? float(d) : 0;
        }
        tl.setBezier(index, v[0], v[1], v[2], v[3]);
        return true;
    }
    if (c.IsNumber()) {  // 3.8: curve, c2, c3, c4
        // Here the first control value is the "curve" member itself and the others sit beside it
        // in the frame. Exports may leave out members at their defaults: a frame with only
        // "curve": 0.25 gives the control points (0.25, 0) and (1, 1).
        float cx1 = num(frame, "curve", 0), cy1 = num(frame, "c2", 0), cx2 = num(frame, "c3", 1), cy2 = num(frame, "c4", 1);
        // The two heights are reset as a pair, back to the defaults 0 and 1, so one extreme value
        // does not leave a lopsided curve.
        if (std::fabs(cy1) > 1e6 || std::fabs(cy2) > 1e6) cy1 = 0, cy2 = 1;
        tl.setBezier(index, cx1, cy1, cx2, cy2);
    }
    return true;
}

// Reads frames into the parallel lists of a timeline. Each frame adds one time, one curve entry
// and exactly `stride` values, so the values of frame k start at k * stride. For colours, `keys`,
// `defs` and `scales` are not used and may be null; otherwise each needs at least `stride`
// entries. False means there is nothing worth keeping.
bool Reader::readCurveFrames(const Json& frames, CurveTimeline& tl, const char* const* keys, const float* defs,
                             const float* scales, bool colorKeys, const std::string& what) {
    if (!frames.IsArray()) {
        problem("%s: frames are not an array; skipped", what.c_str());
        return false;
    }
    size_t n = frames.Size();
    tl.times.reserve(n);
    tl.values.reserve(n * size_t(tl.stride));
    tl.curves.reserve(n);
    forEachFrame(frames, [&](const Json& f, float time) {
        tl.times.push_back(time);
        if (colorKeys) {
            // Colour: "color" (or "light") with alpha; two colours add "dark" without alpha.
            const char* light = member(f, "light", &Json::IsString) ? "light" : "color";
            eng::Color4F c = color(f, light, {});
            tl.values.insert(tl.values.end(), {c.r, c.g, c.b, c.a});
            // A stride of 7 marks the two-colour form: four values for the light colour and three
            // for the dark one. The dark alpha is dropped, since no place is kept for it.
            if (tl.stride == 7) {
                eng::Color4F d = color(f, "dark", {0, 0, 0, 1}, false);
                tl.values.insert(tl.values.end(), {d.r, d.g, d.b});
            }
        } else {
            for (int i = 0; i < tl.stride; ++i) {
                // NaN serves as the mark for "not in the frame". It cannot come from the file,
                // because num rejects values that are not finite. This makes it possible to try
                // "value" as a second name when the timeline has a single value, before falling
                // back to the default.
                float v = num(f, keys[i], std::nanf(""));
                if (std::isnan(v) && i == 0 && tl.stride == 1) v = num(f, "value", defs[i]);
                if (std::isnan(v)) v = defs[i];
                tl.values.push_back(v * scales[i]);
            }
        }
        // The entry has to exist before readCurve is called, since readCurve changes the entry at
        // this index.
        tl.curves.push_back(0);
        readCurve(f, tl, int(tl.times.size()) - 1);
        return true;
    });
    return !tl.times.empty();
}

// Turns a key's list of moved slots into a full order, where order[position] is a slot index.
// Example with slots 0 to 3 and slot 0 moved by +2: order[2] = 0, the unmoved slots are 1, 2, 3,
// and filling the free places from the end gives 1, 2, 0, 3. On false the contents of `order` are
// not usable.
bool Reader::drawOrderOf(const Json& offsets, std::vector<int>& order) {
    int count = int(data_->slots.size());
    order.assign(size_t(count), -1);
    std::vector<int> unchanged;
    unchanged.reserve(size_t(count));
    int original = 0;
    for (auto& o : offsets.GetArray()) {
        int slot = data_->findSlot(str(o, "slot"));
        int offset = integer(o, "offset", 0);
        // Moved slots must be listed in rising slot order, as `original` only goes forward. This
        // also catches a slot that is listed twice.
        if (slot < 0 || slot < original) return false;
        while (original != slot) unchanged.push_back(original++);
        // Added in a wider type because the offset can be any int from the file, and the sum could
        // overflow before the range check sees it. Two slots moved to the same place are refused
        // as well.
        long long target = (long long)original + offset;
        if (target < 0 || target >= count || order[size_t(target)] != -1) return false;
        order[size_t(target)] = original++;
    }
    while (original < count) unchanged.push_back(original++);
    // Filled from the back because `unchanged` is in rising order and gives up its last element
    // first; this keeps the unmoved slots in their original relative order.
    for (int i = count - 1; i >= 0; --i)
        if (order[size_t(i)] == -1) {
            if (unchanged.empty()) return false;
            order[size_t(i)] = unchanged.back();
            unchanged.pop_back();
        }
    return true;
}

// Reads all the timelines of one animation. Names are turned into indices here, so the bones,
// slots, constraints, skins and events must be final. Keys for something unknown are logged and
// skipped without affecting the others.
void Reader::readAnimation(const std::string& name, const Json& o) {
    std::vector<std::unique_ptr<Timeline>> tls;
    float duration = 0;
    // The duration has to be read before the pointer is moved into the list. The animation lasts
    // as long as the longest timeline that was kept, so dropped timelines do not lengthen it.
    auto keep = [&](std::unique_ptr<Timeline> t) {
        duration = std::max(duration, t->duration());
        tls.push_back(std::move(t));
    };

    if (const Json* slots = member(o, "slots", &Json::IsObject)) {
        for (auto s = slots->MemberBegin(); s != slots->MemberEnd(); ++s) {
            int slot = data_->findSlot(s->name.GetString());
            if (slot < 0) {
                problem("animation \"%s\": slot \"%s\" not found; its keys skipped", name.c_str(), s->name.GetString());
                continue;
            }
            if (!s->value.IsObject()) continue;
            for (auto k = s->value.MemberBegin(); k != s->value.MemberEnd(); ++k) {
                std::string_view kind(k->name.GetString(), k->name.GetStringLength());
                std::string what = "animation \"" + name + "\" slot \"" + s->name.GetString() + "\" " + std::string(kind);
                if (kind == "attachment") {
                    // This check is needed because forEachFrame requires an array; the colour
                    // branch below gets the same check from readCurveFrames.
                    if (!k->value.IsArray()) continue;
                    auto t = std::make_unique<AttachmentTimeline>();
                    t->target = slot;
                    t->propertyId = propertyIdOf(TimelineKind::Attachment, slot);
                    forEachFrame(k->value, [&](const Json& f, float time) {
                        t->times.push_back(time);
                        t->names.push_back(str(f, "name"));
                        return true;
                    });
                    if (!t->times.empty()) keep(std::move(t));
                } else if (kind == "color" || kind == "twoColor") {
                    auto t = std::make_unique<ColorTimeline>(kind == "twoColor");
                    t->target = slot;
                    t->propertyId = propertyIdOf(t->kind, slot);
                    if (readCurveFrames(k->value, *t, nullptr, nullptr, nullptr, true, what)) keep(std::move(t));
                } else {
                    problem("%s: unknown slot timeline; skipped", what.c_str());
                }
            }
        }
    }

    if (const Json* bones = member(o, "bones", &Json::IsObject)) {
        static const char* const rotKeys[] = {"angle"};
        static const char* const xyKeys[] = {"x", "y"};
        for (auto b = bones->MemberBegin(); b != bones->MemberEnd(); ++b) {
            int bone = data_->findBone(b->name.GetString());
            if (bone < 0) {
                problem("animation \"%s\": bone \"%s\" not found; its keys skipped", name.c_str(), b->name.GetString());
                continue;
            }
            if (!b->value.IsObject()) continue;
            for (auto k = b->value.MemberBegin(); k != b->value.MemberEnd(); ++k) {
                std::string_view kind(k->name.GetString(), k->name.GetStringLength());
                std::string what = "animation \"" + name + "\" bone \"" + b->name.GetString() + "\" " + std::string(kind);
                TimelineKind tk;
                // Translation keys are lengths and take the scale, while angles, shears and scale
                // factors do not. Scale keys default to 1 rather than 0, so a key that gives only
                // x leaves y unscaled instead of flattening the bone.
                const float zero[2] = {0, 0}, one[2] = {1, 1}, unit[2] = {1, 1}, sc[2] = {scale_, scale_};
                const float *defs = zero, *scales = unit;
                if (kind == "rotate") tk = TimelineKind::Rotate;
                else if (kind == "translate") { tk = TimelineKind::Translate; scales = sc; }
                else if (kind == "scale") { tk = TimelineKind::Scale; defs = one; }
                else if (kind == "shear") tk = TimelineKind::Shear;
                else {
                    problem("%s: unknown bone timeline; skipped", what.c_str());
                    continue;
                }
                auto t = std::make_unique<BoneTimeline>(tk);
                t->target = bone;
                t->propertyId = propertyIdOf(tk, bone);
                if (readCurveFrames(k->value, *t, tk == TimelineKind::Rotate ? rotKeys : xyKeys, defs, scales, false, what))
                    keep(std::move(t));
            }
        }
    }

    // Constraint keys, by constraint name.
    auto constraintFrames = [&](const Json* group, const char* label, auto findIndex, auto each) {
        if (!group) return;
        for (auto c = group->MemberBegin(); c != group->MemberEnd(); ++c) {
            int index = findIndex(std::string_view(c->name.GetString(), c->name.GetStringLength()));
            std::string what = "animation \"" + name + "\" " + label + " \"" + c->name.GetString() + "\"";
            if (index < 0) {
                problem("%s: constraint not found; its keys skipped", what.c_str());
                continue;
            }
            each(c->value, index, what);
        }
    };
    // Returns a search function bound to one constraint list by reference. The first of equal
    // names wins, and -1 means not found. The lists do not change while animations are read, so
    // the reference and the indices stay good.
    auto indexIn = [](const auto& list) {
        return [&list](std::string_view n) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].name == n) return int(i);
            return -1;
        };
    };
    auto keepConstraint = [&](std::unique_ptr<ConstraintTimeline> t, int index) {
        t->target = index;
        t->propertyId = propertyIdOf(t->kind, index);
        keep(std::move(t));
    };
    constraintFrames(member(o, "ik", &Json::IsObject), "ik", indexIn(data_->ikConstraints),
                     [&](const Json& frames, int index, const std::string& what) {
        const IkConstraintData& d = data_->ikConstraints[size_t(index)];
        if (!frames.IsArray()) return;
        // Five values per key, in this order: mix, softness, bend direction, compress, stretch.
        // They are read here rather than by readCurveFrames because the last three are booleans in
        // the file and become 1, 0 or -1 as floats.
        auto t = std::make_unique<ConstraintTimeline>(TimelineKind::IkConstraint, 5);
        forEachFrame(frames, [&](const Json& f, float time) {
            t->times.push_back(time);
            t->values.insert(t->values.end(), {num(f, "mix", 1), scaled(f, "softness", 0),
                                               boolean(f, "bendPositive", true) ? 1.0f : -1.0f,
                                               boolean(f, "compress", false) ? 1.0f : 0.0f,
                                               boolean(f, "stretch", false) ? 1.0f : 0.0f});
            t->curves.push_back(0);
            readCurve(f, *t, int(t->times.size()) - 1);
            return true;
        });
        (void)d;
        (void)what;
        if (!t->times.empty()) keepConstraint(std::move(t), index);
    });
    constraintFrames(member(o, "transform", &Json::IsObject), "transform", indexIn(data_->transformConstraints),
                     [&](const Json& frames, int index, const std::string& what) {
        static const char* const keys[] = {"rotateMix", "translateMix", "scaleMix", "shearMix"};
        static const float defs[] = {1, 1, 1, 1}, unit[] = {1, 1, 1, 1};
        auto t = std::make_unique<ConstraintTimeline>(TimelineKind::TransformConstraint, 4);
        if (readCurveFrames(frames, *t, keys, defs, unit, false, what)) keepConstraint(std::move(t), index);
    });
    constraintFrames(member(o, "path", &Json::IsObject), "path", indexIn(data_->pathConstraints),
                     [&](const Json& group, int index, const std::string& what) {
        if (!group.IsObject()) return;
        const PathConstraintData& d = data_->pathConstraints[size_t(index)];
        for (auto k = group.MemberBegin(); k != group.MemberEnd(); ++k) {
            std::string_view kn(k->name.GetString(), k->name.GetStringLength());
            static const char* const pos[] = {"position"};
            static const char* const spa[] = {"spacing"};
            static const char* const mix[] = {"rotateMix", "translateMix"};
            static const float zero[] = {0, 0}, ones[] = {1, 1};
            if (kn == "position" || kn == "spacing") {
                bool position = kn == "position";
                // Follows the constraint's own mode, just as readConstraints did for the setup
                // value; otherwise a key and the setup pose would be in different units. With
                // scale 0.5, a spacing key of 20 becomes 10 in the Length and Fixed modes and
                // stays 20 in Percent.
                float sc = position ? (d.positionMode == PositionMode::Fixed ? scale_ : 1)
                                    : (d.spacingMode != SpacingMode::Percent ? scale_ : 1);
                const float scales[] = {sc};
                auto t = std::make_unique<ConstraintTimeline>(
                    position ? TimelineKind::PathConstraintPosition : TimelineKind::PathConstraintSpacing, 1);
                if (readCurveFrames(k->value, *t, position ? pos : spa, zero, scales, false, what + " " + std::string(kn)))
                    keepConstraint(std::move(t), index);
            } else if (kn == "mix") {
                auto t = std::make_unique<ConstraintTimeline>(TimelineKind::PathConstraintMix, 2);
                if (readCurveFrames(k->value, *t, mix, ones, ones, false, what + " mix")) keepConstraint(std::move(t), index);
            } else {
                problem("%s: unknown path timeline \"%.*s\"; skipped", what.c_str(), int(kn.size()), kn.data());
            }
        }
    });

    // Nested by skin, then slot, then attachment name, because the same name can stand for
    // different meshes in different skins. "ffd" is looked at only when "deform" is absent.
    const Json* deform = member(o, "deform", &Json::IsObject);
    if (!deform) deform = member(o, "ffd", &Json::IsObject);
    if (deform) {
        for (auto sk = deform->MemberBegin(); sk != deform->MemberEnd(); ++sk) {
            const Skin* skin = data_->findSkin(sk->name.GetString());
            if (!skin || !sk->value.IsObject()) {
                problem("animation \"%s\": deform skin \"%s\" not found; skipped", name.c_str(), sk->name.GetString());
                continue;
            }
            for (auto s = sk->value.MemberBegin(); s != sk->value.MemberEnd(); ++s) {
                int slot = data_->findSlot(s->name.GetString());
                if (slot < 0 || !s->value.IsObject()) {
                    problem("animation \"%s\": deform slot \"%s\" not found; skipped", name.c_str(), s->name.GetString());
                    continue;
                }
                for (auto a = s->value.MemberBegin(); a != s->value.MemberEnd(); ++a) {
                    auto* va = dynamic_cast<const VertexAttachment*>(skin->getAttachment(slot, a->name.GetString()));
                    std::string what = "animation \"" + name + "\" deform \"" + a->name.GetString() + "\"";
                    if (!va || !a->value.IsArray()) {
                        problem("%s: no such mesh; skipped", what.c_str());
                        continue;
                    }
                    // Number of floats in one expanded key, two for each stored position. A
                    // weighted mesh keeps x, y, weight for each bone entry, so 9 stored floats are
                    // 3 entries and give 6; an unweighted mesh has its x,y pairs already.
                    size_t length = va->isWeighted() ? va->vertices.size() / 3 * 2 : va->vertices.size();
                    auto t = std::make_unique<DeformTimeline>();
                    t->target = slot;
                    t->propertyId = propertyIdOf(TimelineKind::Deform, slot, va->id);
                    t->attachment = va;
                    bool bad = false, tooBig = false;
                    forEachFrame(a->value, [&](const Json& f, float time) {
                        // Taken before the vector is created, so a file that asks for too much is
                        // stopped before the memory is used. Returning false ends the walk over
                        // the frames, and the whole timeline is dropped below.
                        if (!expand(length)) { tooBig = true; return false; }
                        std::vector<float> v(length, 0.0f);
                        // An unweighted key stores finished positions, starting from the setup
                        // shape, while a weighted key stores offsets, starting from zero. A key
                        // without "vertices" therefore means the undeformed mesh in both cases.
                        if (!va->isWeighted()) v = va->vertices;
                        if (const Json* verts = member(f, "vertices", &Json::IsArray)) {
                            int start = integer(f, "offset", 0);
                            // The file leaves out the unchanged values at either end and says
                            // where its run starts. The run must lie fully inside the key; the
                            // comparison is made in size_t, after the negative case has been ruled
                            // out.
                            if (start < 0 || size_t(start) + verts->Size() > length) { bad = true; return false; }
                            for (rapidjson::SizeType i = 0; i < verts->Size(); ++i) {
                                const Json& x = (*verts)[i];
                                // The file holds differences from the setup shape, so they are
                                // scaled and added: a setup value of 10, a difference of 4 and
                                // scale 0.5 give 12. The sum is made in double so that usableFloat
                                // can judge it before it is narrowed.
                                double moved = x.IsNumber() ? double(v[size_t(start) + i]) + x.GetDouble() * scale_ : 0;
                                if (!x.IsNumber() || !usableFloat(moved)) { bad = true; break; }
                                v[size_t(start) + i] = float(moved);
                            }
                        }
                        t->times.push_back(time);
                        t->frameVertices.push_back(std::move(v));
                        t->curves.push_back(0);
                        readCurve(f, *t, int(t->times.size()) - 1);
                        return true;
                    });
                    // One bad key drops the whole timeline, not just that key, because the
                    // remaining keys would blend across the gap in a way the animation never
                    // described.
                    if (bad) {
                        problem("%s: vertices out of range; skipped", what.c_str());
                        continue;
                    }
                    if (tooBig) {
                        problem("%s: too many keys for its mesh (over %zu values in the file); skipped", what.c_str(),
                                kMaxExpandedValues);
                        continue;
                    }
                    if (!t->times.empty()) keep(std::move(t));
                }
            }
        }
    }

    const Json* drawOrder = member(o, "drawOrder", &Json::IsArray);
    if (!drawOrder) drawOrder = member(o, "draworder", &Json::IsArray);
    if (drawOrder) {
        auto t = std::make_unique<DrawOrderTimeline>();
        t->propertyId = propertyIdOf(TimelineKind::DrawOrder, 0);
        bool tooBig = false;
        forEachFrame(*drawOrder, [&](const Json& f, float time) {
            // An empty order stands for the setup order. It is used for a key without "offsets"
            // and for one that cannot be applied, so the key still takes effect at its time. Keys
            // without offsets take nothing from the allowance.
            std::vector<int> order;
            if (const Json* offsets = member(f, "offsets", &Json::IsArray)) {
                if (!expand(data_->slots.size())) { tooBig = true; return false; }
                if (!drawOrderOf(*offsets, order)) {
                    problem("animation \"%s\": a draw-order key does not fit the slots; setup order used", name.c_str());
                    order.clear();
                }
            }
            t->times.push_back(time);
            t->orders.push_back(std::move(order));
            return true;
        });
        if (tooBig)
            problem("animation \"%s\": too many draw-order keys for its slots (over %zu values in the file); skipped",
                    name.c_str(), kMaxExpandedValues);
        else if (!t->times.empty())
            keep(std::move(t));
    }

    if (const Json* events = member(o, "events", &Json::IsArray)) {
        auto t = std::make_unique<EventTimeline>();
        // Events keep their own running time instead of using forEachFrame, so that a key for an
        // undefined event is skipped before its time is looked at and cannot push later events
        // back.
        float last = 0;
        for (auto& f : events->GetArray()) {
            if (!f.IsObject()) continue;
            int e = data_->findEvent(str(f, "name"));
            if (e < 0) {
                problem("animation \"%s\": event \"%s\" not defined; skipped", name.c_str(), str(f, "name").c_str());
                continue;
            }
            last = frameTime(f, last);
            const EventData& d = data_->events[size_t(e)];
            Event ev;
            ev.data = e;
            ev.time = last;
            // A key only needs to give what differs from the event's definition; the rest is
            // copied from there. The event is stored by index, so the event list must keep its
            // order from now on.
            ev.intValue = integer(f, "int", d.intValue);
            ev.floatValue = num(f, "float", d.floatValue);
            ev.stringValue = str(f, "string", d.stringValue);
            ev.volume = num(f, "volume", d.volume);
            ev.balance = num(f, "balance", d.balance);
            t->events.push_back(std::move(ev));
        }
        if (!t->events.empty()) keep(std::move(t));
    }

    // The animation is added even when no timeline survived, with duration 0, so that it can still
    // be found by name.
    data_->animations.push_back(
        std::make_unique<Animation>(name, std::move(tls), duration));
}

}  // namespace

// Returns null with the reason in error_ when the text cannot be parsed or is not a skeleton;
// smaller faults are only logged. error_ is cleared first, so it describes the latest call alone.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json, const std::string& name) {
    error_.clear();
    // Reader::scaled divides by the scale, and a zero or non-finite scale would spoil the
    // positions, so it is replaced by 1. The replacement is stored in the loader and holds for
    // later calls too.
    if (!std::isfinite(scale_) || scale_ == 0) scale_ = 1;
    // The parser recurses once per level of nesting; a skeleton needs about eight, so deeply
    // nested garbage is refused before it can exhaust the stack.
    if (size_t depth = nestingDepth(json); depth > kMaxNesting) {
        error_ = "Invalid JSON: nested " + std::to_string(depth) + " levels deep";
        return nullptr;
    }
    // Parsed in place: one copy of the text, none of its strings.
    std::string buffer(json);
    // Strings in the document point into `buffer`, which must therefore live longer: it is
    // declared first and so destroyed last. What the skeleton keeps is copied into its own strings
    // by the Reader.
    rapidjson::Document doc;
    // In-place parsing needs writable text ending in a zero byte, which std::string provides. The
    // flag makes the parser stop after the first complete value, so anything that follows it in
    // the text is ignored.
    doc.ParseInsitu<rapidjson::kParseStopWhenDoneFlag>(buffer.data());
    if (doc.HasParseError()) {
        error_ = std::string("Invalid JSON at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                 rapidjson::GetParseError_En(doc.GetParseError());
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    data->name = name;
    // Attachments hold raw pointers to the atlas and its regions, so the data takes a share of the
    // atlas to keep them valid for as long as it lives.
    data->atlas = atlas_;
    Reader reader(atlas_.get(), scale_, name.empty() ? std::string("(unnamed)") : name);
    if (!reader.read(doc, *data, error_)) return nullptr;
    return data;
}

}  // namespace skel
