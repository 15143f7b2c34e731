/*
 * Finds bones, slots and animations by name through open-addressed hash tables; skins and events
 * are searched by plain scan. SkeletonData::index must run once the lists are filled and before
 * the indexed look-ups. A table entry points at the name's characters instead of copying them, so
 * the names must not move or change afterwards.
 */
#include "skeleton/skeleton_data.h"

#include <cstring>

#include "skeleton/animation.h"

namespace skel {
namespace {

// Uses memcpy because p may be unaligned; eight readable bytes are required.
uint64_t word(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint32_t half(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Every byte counts: the first and last words overlap for lengths that are not a multiple of
// eight, and the words between are folded in one by one.
[[gnu::always_inline]] inline uint32_t nameHash(std::string_view s) {
    const char* p = s.data();
    size_t n = s.size();
    uint64_t a, b;
    if (n >= 8) {
        a = word(p);
        b = word(p + n - 8);
        // For 20 bytes the loop folds in bytes 8 to 15, and b holds 12 to 19.
        for (size_t i = 8; i + 8 < n; i += 8) a = (a ^ word(p + i)) * 0x9E3779B97F4A7C15ull;
    } else if (n >= 4) {
        a = half(p);
        b = half(p + n - 4);
    } else {
        // First, middle and last byte cover lengths 1 to 3. Shorter names repeat a byte, so "a"
        // and "aaa" agree here and differ only through n below.
        a = n ? uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16 : 0;
        b = 0;
    }
    uint64_t h = (a ^ 0xA0761D6478BD642Full) * 0xE7037ED1A0B428DBull ^ (b + n) * 0x8EBC6AF09C88C6E3ull;
    h ^= h >> 29;
    h *= 0x589965CC75374CC3ull;
    return static_cast<uint32_t>(h >> 32);
}

// The caller must have checked that both lengths are n.
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (word(a + i) != word(b + i)) return false;
        return word(a + n - 8) == word(b + n - 8);
    }
    if (n >= 4) return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// Probes onward from the hash's place until a free slot or the same name turns up, so the table
// must keep a free slot and mask_ must be a power of two less one. A repeated name changes
// nothing: the first index stays.
void NameIndex::insert(std::string_view name, int index) {
    uint32_t h = nameHash(name);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (s.index < 0) {
            s = {name.data(), static_cast<uint32_t>(name.size()), h, index};
            return;
        }
        if (s.hash == h && s.size == name.size() && sameBytes(s.data, name.data(), name.size())) return;
    }
}

int NameIndex::find(std::string_view name) const {
    if (slots_.empty()) return -1;
    uint32_t h = nameHash(name);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
        const Slot& s = slots_[i];
        if (s.index < 0) return -1;
        if (s.hash == h && s.size == name.size() && sameBytes(s.data, name.data(), name.size())) return s.index;
    }
}

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

std::shared_ptr<const SkeletonData> SkeletonData::empty() {
    static const std::shared_ptr<const SkeletonData> e = std::make_shared<SkeletonData>();
    return e;
}

void SkeletonData::index() {
    boneIndex_.build(bones.size(), [&](size_t i) { return std::string_view(bones[i].name); });
    slotIndex_.build(slots.size(), [&](size_t i) { return std::string_view(slots[i].name); });
    animationIndex_.build(animations.size(), [&](size_t i) { return std::string_view(animations[i]->getName()); });
}

int SkeletonData::findBone(std::string_view n) const { return boneIndex_.find(n); }

int SkeletonData::findSlot(std::string_view n) const { return slotIndex_.find(n); }

const Skin* SkeletonData::findSkin(std::string_view n) const {
    for (auto& s : skins)
        if (s->name == n) return s.get();
    return nullptr;
}

const Animation* SkeletonData::findAnimation(std::string_view n) const {
    int i = animationIndex_.find(n);
    return i < 0 ? nullptr : animations[size_t(i)].get();
}

int SkeletonData::findEvent(std::string_view n) const {
    // The first of equal names wins, as in the indexed look-ups.
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == n) return int(i);
    return -1;
}

}  // namespace skel
