/*
 * Reads atlas text in one pass into pages and regions, then answers name lookups and coordinate
 * queries on the result. A blank line closes the current page, a line without a colon names a page
 * or a region, and a keyed line fills in whichever is open. Each region is checked once, when it
 * closes, so its keys may come in any order. Coordinate queries build on each other: original
 * image to packed image, then to the page through the region's UV rectangle.
 */
#include "skeleton/atlas.h"

#include <charconv>
#include <cstdlib>

#include "engine/base/log.h"

namespace skel {
namespace {

// Larger than any page a device can hold; protects the arithmetic of bad files.
constexpr int kMaxCoordinate = 1 << 16;

// Also strips the bytes of a UTF-8 byte order mark at the front, which would otherwise become part
// of the first page's name.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\xEF' || s[b] == '\xBB' || s[b] == '\xBF')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "key: a, b, c" -> key and up to 4 values; false when the line has no colon.
struct Entry {
    std::string_view key;
    std::string_view values[4];
    int count = 0;
};

// Splits at the first colon only. Count is at least 1 on success, as "xy:" yields one empty value,
// so callers may read values[0] unchecked; a fifth value is dropped. The views point into the line
// and own nothing.
bool splitEntry(std::string_view line, Entry& e) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    e.key = trim(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    e.count = 0;
    while (e.count < 4) {
        size_t comma = rest.find(',');
        e.values[e.count++] = trim(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return true;
}

// The whole string must be a number: "12px", an empty value or an overflow fails and leaves out
// untouched.
bool toInt(std::string_view s, int& out) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

// On failure out may already hold some of the values, so callers use them only after true. The
// range limit keeps later sums such as x + width far from int overflow.
bool ints(const Entry& e, int n, int* out) {
    if (e.count < n) return false;
    for (int i = 0; i < n; ++i)
        if (!toInt(e.values[i], out[i]) || out[i] < -kMaxCoordinate || out[i] > kMaxCoordinate) return false;
    return true;
}

AtlasFilter filterOf(std::string_view s) {
    static const std::pair<std::string_view, AtlasFilter> table[] = {
        {"Nearest", AtlasFilter::Nearest}, {"Linear", AtlasFilter::Linear}, {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear}};
    for (auto& [name, f] : table)
        if (name == s) return f;
    return AtlasFilter::Nearest;
}

}  // namespace

std::unique_ptr<Atlas> Atlas::parse(std::string_view text, std::string* error) {
    auto atlas = std::make_unique<Atlas>();
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionBad = false;
    bool sawOffsets = false;  // "offsets:" (newer spelling) sets offset and original size at once
    int lineNo = 0;

    // Validates the open region and drops it if bad. It must run before another region is
    // appended, since pop_back removes the last element and an append may move the storage that
    // region points into.
    auto finishRegion = [&] {
        if (!region) return;
        AtlasRegion& r = *region;
        // With no original size given, nothing was stripped, so the packed size stands in for it.
        if (r.originalWidth == 0 && r.originalHeight == 0 && !sawOffsets) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        const AtlasPage& p = atlas->pages[r.page];
        bool turned = r.degrees == 90 || r.degrees == 270;
        // The size as it lies on the page: a 30 x 60 region turned by 90 covers 60 x 30. The
        // bounds test is skipped while the page size is unknown.
        int pw = turned ? r.height : r.width, ph = turned ? r.width : r.height;
        bool outside = p.width > 0 && p.height > 0 && (r.x + pw > p.width || r.y + ph > p.height);
        if (regionBad || r.width < 0 || r.height < 0 || r.x < 0 || r.y < 0 || r.originalWidth < 0 ||
            r.originalHeight < 0 || outside) {
            eng::log("Atlas: region \"%s\" has bad numbers; skipped", r.name.c_str());
            atlas->regions.pop_back();
        }
        region = nullptr;
        regionBad = false;
        sawOffsets = false;
    };

    size_t pos = 0;
    // The <= lets a last line without a newline through; pos then becomes size + 1, which ends the
    // loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = trim(raw);
        if (line.empty()) {  // a blank line ends a page
            finishRegion();
            page = nullptr;
            continue;
        }
        Entry e;
        bool isEntry = splitEntry(line, e);
        if (!page) {
            if (isEntry) continue;  // stray key before any page: nothing to attach it to
            atlas->pages.push_back({});
            page = &atlas->pages.back();
            page->name = std::string(line);
            continue;
        }
        if (!isEntry) {
            finishRegion();
            atlas->regions.push_back({});
            region = &atlas->regions.back();
            region->name = std::string(line);
            // An index rather than a pointer, because pages may move as more are added.
            region->page = static_cast<int>(atlas->pages.size()) - 1;
            continue;
        }
        int v[4] = {};
        // Keys belong to the page until its first region name, so "size" means the page here and
        // the region further down.
        if (!region) {  // page keys
            if (e.key == "size") {
                if (ints(e, 2, v) && v[0] >= 0 && v[1] >= 0) { page->width = v[0]; page->height = v[1]; }
                else eng::log("Atlas: bad page size on line %d", lineNo);
            } else if (e.key == "format") {
                page->format = std::string(e.values[0]);
            } else if (e.key == "filter") {
                page->minFilter = filterOf(e.values[0]);
                page->magFilter = filterOf(e.count > 1 ? e.values[1] : e.values[0]);
            } else if (e.key == "repeat") {
                std::string_view r = e.values[0];
                // "xy" repeats both ways, "x" only across; a value with neither letter clamps
                // both.
                page->wrapU = r.find('x') != std::string_view::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
                page->wrapV = r.find('y') != std::string_view::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            } else if (e.key == "pma") {
                page->premultipliedAlpha = e.values[0] == "true";
            }
            continue;
        }
        AtlasRegion& r = *region;
        if (e.key == "rotate") {
            if (e.values[0] == "true") r.degrees = 90;
            else if (e.values[0] == "false") r.degrees = 0;
            else if (!toInt(e.values[0], r.degrees) || (r.degrees % 90) != 0) regionBad = true;
            // Brings turns into 0..359, as % keeps the sign: -90 becomes 270 and 450 becomes 90.
            r.degrees = ((r.degrees % 360) + 360) % 360;
        } else if (e.key == "xy") {
            if (ints(e, 2, v)) { r.x = v[0]; r.y = v[1]; } else regionBad = true;
        } else if (e.key == "size") {
            if (ints(e, 2, v)) { r.width = v[0]; r.height = v[1]; } else regionBad = true;
        } else if (e.key == "bounds") {
            if (ints(e, 4, v)) { r.x = v[0]; r.y = v[1]; r.width = v[2]; r.height = v[3]; } else regionBad = true;
        } else if (e.key == "orig") {
            if (ints(e, 2, v)) { r.originalWidth = v[0]; r.originalHeight = v[1]; } else regionBad = true;
        } else if (e.key == "offset") {
            if (ints(e, 2, v)) { r.offsetX = v[0]; r.offsetY = v[1]; } else regionBad = true;
        } else if (e.key == "offsets") {
            if (ints(e, 4, v)) {
                r.offsetX = v[0]; r.offsetY = v[1]; r.originalWidth = v[2]; r.originalHeight = v[3];
                sawOffsets = true;
            } else regionBad = true;
        } else if (e.key == "index") {
            if (!toInt(e.values[0], r.index)) r.index = -1;
        } else if (e.key == "split" || e.key == "pad") {
            // Ends up empty or with exactly four numbers; bad ones don't reject the region.
            auto& dst = e.key == "split" ? r.splits : r.pads;
            dst.clear();
            if (ints(e, 4, v)) dst.assign(v, v + 4);
        }
    }
    finishRegion();

    if (atlas->pages.empty()) {
        if (error) *error = "Atlas has no pages.";
        return nullptr;
    }
    return atlas;
}

// The first match wins when names repeat. The pointer goes into regions, so it lasts only while
// that vector is unchanged.
const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    for (auto& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

void Atlas::regionUVs(const AtlasRegion& r, float& u, float& v, float& u2, float& v2) const {
    const AtlasPage& p = pages[r.page];
    // An unknown page size divides by 1, so the results are then in pixels.
    float pw = p.width > 0 ? float(p.width) : 1.0f, ph = p.height > 0 ? float(p.height) : 1.0f;
    bool turned = r.degrees == 90 || r.degrees == 270;
    float w = float(turned ? r.height : r.width), h = float(turned ? r.width : r.height);
    u = r.x / pw;
    v = r.y / ph;
    u2 = (r.x + w) / pw;
    v2 = (r.y + h) / ph;
}

void Atlas::packedToPage(const AtlasRegion& r, float s, float t, float& pu, float& pv) const {
    float u, v, u2, v2;
    regionUVs(r, u, v, u2, v2);
    float fx, fy;  // fractions across the rectangle as it lies on the page
    // At 90 degrees the image's top-left (0, 0) maps to fx 0, fy 1, the bottom-left of the stored
    // rectangle.
    switch (r.degrees) {
    case 90: fx = t; fy = 1 - s; break;   // stored turned counter-clockwise
    case 180: fx = 1 - s; fy = 1 - t; break;
    case 270: fx = 1 - t; fy = s; break;
    default: fx = s; fy = t; break;
    }
    pu = u + (u2 - u) * fx;
    pv = v + (v2 - v) * fy;
}

void Atlas::originalToPage(const AtlasRegion& r, float s, float t, float& pu, float& pv) const {
    // An empty packed size would divide by zero below.
    if (r.width <= 0 || r.height <= 0) {
        packedToPage(r, s, t, pu, pv);
        return;
    }
    // The packed part sits offsetX from the original's left and offsetY from its bottom.
    float px = s * float(r.originalWidth) - float(r.offsetX);
    // t runs from the top but offsetY from the bottom, so the stripped top margin is subtracted.
    // With original height 100, offsetY 10 and height 60 the margin is 30, and t = 0.5 gives 50 -
    // 30 = 20, a third of the way down. Points in the stripped border fall outside 0..1 and are
    // not clamped.
    float py = t * float(r.originalHeight) - float(r.originalHeight - r.offsetY - r.height);
    packedToPage(r, px / float(r.width), py / float(r.height), pu, pv);
}

}  // namespace skel
