/*
 * Reads plist files describing Box2D bodies and keeps each body as a chain of fixture definitions,
 * from which fixtures can be made for any number of b2Body objects. addShapesWithFile checks the
 * metadata, then hands each body to a ShapeFileReader, which converts sizes to metres and checks
 * each shape before Box2D sees it. A fault costs as little as possible: a thrown Skip drops one
 * fixture, a returned reason drops one polygon, and the rest of the body is kept. The map owns the
 * bodies, so a file must be loaded before its bodies are asked for by name.
 */
#include "activities/shapes/gb2_shape_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/file_utils.h"
#include "engine/services/value.h"

using eng::Value;
using eng::ValueMap;

FixtureDef::~FixtureDef() {
    // Each definition is the sole owner of its shape, so one shape must not be put into two
    // definitions.
    delete fixture.shape;
    // Unlinked one by one: a body of thousands of fixtures must not take one stack frame each.
    FixtureDef* rest = next;
    next = nullptr;
    while (rest) {
        FixtureDef* after = rest->next;
        // With its link cut, the node's own destructor finds nothing to follow, so the calls stay
        // two deep however long the chain is.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

GB2ShapeCache* GB2ShapeCache::sharedGB2ShapeCache() {
    // The lambda runs init inside the static's one-time initialisation, so no caller can get a
    // cache that is built but not initialised.
    static GB2ShapeCache* shared = [] {
        auto* cache = new GB2ShapeCache();
        cache->init();
        return cache;
    }();
    return shared;
}

namespace {

// Box2D is comfortable with bodies of centimetres to a few hundred metres; a shape kilometres
// across is a file drawn in the wrong unit, and its products overflow Box2D's float sums.
constexpr float kMaxMetres = 10000;

// Thrown for a fixture that cannot be used; readBody catches it, adds the place to the reason and
// goes on with the next fixture.
struct Skip {
    std::string why;
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // A longer message is cut to 511 characters by vsnprintf.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

bool isNumber(const Value& v) {
    // Booleans count, so isSensor may be written as true or false; digits inside a string do not.
    return v.getType() == Value::Type::Integer || v.getType() == Value::Type::Real || v.getType() == Value::Type::Bool;
}

// A required number of a dictionary; a missing key or a value that is no number skips the
// whole item.
double requiredNumber(const Value& dict, const char* key) {
    const Value& v = dict[key];
    if (v.isNull()) throw Skip{format("no \"%s\"", key)};
    if (!isNumber(v)) throw Skip{format("\"%s\" is not a number", key)};
    const double d = v.asDouble();
    // The limit lies a little under the largest float, about 3.4e38, so the callers' casts to
    // float stay finite.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) throw Skip{format("\"%s\" is not a finite number", key)};
    return d;
}

// A whole number within [lo, hi]; filters are 16-bit fields.
long long wholeNumber(const Value& dict, const char* key, long long lo, long long hi) {
    const double d = requiredNumber(dict, key);
    // Tested while still a double, because casting an out-of-range double to an integer is
    // undefined. 2.5 fails the floor test, 70000 the range of a 16-bit field.
    if (d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
        throw Skip{format("\"%s\" is %g, not a whole number from %lld to %lld", key, d, lo, hi)};
    }
    return static_cast<long long>(d);
}

double atLeastZero(const Value& dict, const char* key) {
    const double d = requiredNumber(dict, key);
    if (d < 0) throw Skip{format("\"%s\" is %g, must not be negative", key, d)};
    return d;
}

// "{x,y}" with two numbers, as the engine's point conversion reads it; the conversion alone
// reads anything malformed as (0, 0), which would put a corner where none was drawn.
bool isPointString(const Value& v) {
    if (v.getType() != Value::Type::String) return false;
    std::string s = v.asString();
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    // The shortest point is {1,2}, five characters.
    if (s.size() < 5 || s.front() != '{' || s.back() != '}') return false;
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    auto numberAt = [&](size_t from, size_t to) {
        while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
        while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
        // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
        if (from < to && s[from] == '+') ++from;
        double d = 0;
        auto [p, ec] = std::from_chars(s.data() + from, s.data() + to, d);
        // The number must fill its part: in {1,2,3} the second part is 2,3, parsing stops at the
        // comma and the text is refused. The cast to float catches values such as 1e39, which fit
        // a double only.
        return from < to && ec == std::errc() && p == s.data() + to && std::isfinite(static_cast<float>(d));
    };
    return numberAt(1, comma) && numberAt(comma + 1, s.size() - 1);
}

float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    // Twice the signed area of the triangle o, a, b: positive for a left turn, negative for a
    // right turn, 0 for points in line. For (0,0), (1,0), (0,1) it is 1.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether Box2D can build a polygon from these corners: after welding the corners Box2D
// welds, their convex hull must keep at least three corners and enclose an area.
bool hasProperHull(std::vector<b2Vec2> points) {
    // Kept squared to match b2DistanceSquared.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    std::vector<b2Vec2> unique;
    for (const b2Vec2& p : points) {
        bool close = false;
        // Compared with the kept corners only, so the first corner of a cluster stays and later
        // ones go.
        for (const b2Vec2& q : unique) close = close || b2DistanceSquared(p, q) < weld;
        if (!close) unique.push_back(p);
    }
    if (unique.size() < 3) return false;
    // The hull is built as a monotone chain, which needs the corners sorted by x and then by y.
    std::sort(unique.begin(), unique.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Room for the lower and the upper chain together, as neither can exceed the number of
    // corners.
    std::vector<b2Vec2> hull(2 * unique.size());
    size_t k = 0;
    // Lower chain, left to right. A corner that makes no left turn is dropped, in-line corners
    // included, so points on one line end with fewer than three.
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
        hull[k++] = unique[i];
    }
    // Upper chain, back from the last corner but one. The bound keeps the rightmost corner, where
    // the lower chain ended, from being dropped.
    for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
        hull[k++] = unique[i];
    }
    // The upper chain ends on the starting corner again, so the last entry is a repeat.
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3) return false;
    float area = 0;
    // Sums a fan of triangles from hull[0]: a unit square gives two of 0.5, area 1.
    for (size_t i = 1; i + 1 < hull.size(); ++i) area += 0.5f * cross(hull[0], hull[i], hull[i + 1]);
    // Box2D divides by the area; well above its epsilon keeps the centroid finite.
    return std::isfinite(area) && area > 1000 * b2_epsilon;
}

// One file being read: where its faults are reported.
class ShapeFileReader {
public:
    // The vertices buffer is borrowed: it must outlive the reader and have room for
    // b2_maxPolygonVertices points.
    ShapeFileReader(const std::string& file, float ptm, b2Vec2* vertices) : file_(file), ptm_(ptm), vertices_(vertices) {}

    void fault(const std::string& what) const { eng::assertLog("GB2ShapeCache: %s: %s", file_.c_str(), what.c_str()); }

    std::unique_ptr<BodyDef> readBody(const std::string& name, const Value& body) {
        auto def = std::make_unique<BodyDef>();
        const std::string where = "body \"" + name + "\"";
        // The one case that returns null, on which addShapesWithFile stores nothing. Other faults
        // still give a body, with the default anchor or with fewer fixtures.
        if (body.getType() != Value::Type::Dict) {
            fault(where + " is not a dictionary; nothing added for it");
            return nullptr;
        }
        const Value& anchor = body["anchorpoint"];
        if (anchor.isNull()) fault(where + ": no \"anchorpoint\"; the anchor is (0, 0)");
        else if (!isPointString(anchor)) fault(where + ": \"anchorpoint\" is not a point; the anchor is (0, 0)");
        else def->anchorPoint = eng::pointFromString(anchor.asString());

        const Value& fixtures = body["fixtures"];
        if (fixtures.getType() != Value::Type::Array) {
            fault(where + (fixtures.isNull() ? ": no \"fixtures\"" : ": \"fixtures\" is not an array") +
                  "; the body has no fixtures");
            return def;
        }
        // Address of the link to fill next: first the body's own, later the next of the last
        // definition. This keeps the file's order and needs no special case for an empty chain.
        FixtureDef** tail = &def->fixtures;
        size_t index = 0;
        for (const Value& fixture : fixtures.asValueVector()) {
            ++index;
            const std::string at = where + ", fixture " + std::to_string(index);
            try {
                // readFixture throws Skip only before its first append, so a skipped fixture
                // leaves the chain untouched.
                readFixture(at, fixture, tail);
            } catch (const Skip& skip) {
                fault(at + ": " + skip.why + "; fixture skipped");
            }
        }
        return def;
    }

private:
    // Appends the fixture's definitions at *tail and moves tail past them.
    void readFixture(const std::string& at, const Value& fx, FixtureDef**& tail) {
        if (fx.getType() != Value::Type::Dict) throw Skip{"not a dictionary"};
        // Read once and copied into each definition: a fixture with three polygons becomes three
        // definitions that differ only in their shapes.
        b2FixtureDef common;
        // Bits may be written signed (-3 for 0xFFFD), as editors of 16-bit fields do.
        common.filter.categoryBits = static_cast<uint16>(wholeNumber(fx, "filter_categoryBits", -32768, 65535));
        // The cast keeps the low 16 bits, so -3 and 65533 give the same mask.
        common.filter.maskBits = static_cast<uint16>(wholeNumber(fx, "filter_maskBits", -32768, 65535));
        common.filter.groupIndex = static_cast<int16>(wholeNumber(fx, "filter_groupIndex", -32768, 32767));
        common.friction = static_cast<float>(atLeastZero(fx, "friction"));
        common.density = static_cast<float>(atLeastZero(fx, "density"));
        common.restitution = static_cast<float>(atLeastZero(fx, "restitution"));
        common.isSensor = requiredNumber(fx, "isSensor") != 0;
        int callback = 0;
        // This number is optional: if missing it stays 0, but a malformed one still skips the
        // fixture.
        if (!fx["userdataCbValue"].isNull()) {
            callback = static_cast<int>(wholeNumber(fx, "userdataCbValue", INT32_MIN, INT32_MAX));
        }
        const Value& type = fx["fixture_type"];
        if (type.isNull()) throw Skip{"no \"fixture_type\""};
        const std::string kind = type.asString();

        // Takes ownership of the shape, which the definition's destructor deletes, so pass a newly
        // allocated one.
        auto append = [&](b2Shape* shape) {
            auto* def = new FixtureDef();
            def->fixture = common;
            def->fixture.shape = shape;
            def->callbackData = callback;
            *tail = def;
            tail = &def->next;
        };

        if (kind == "POLYGON") {
            const Value& polygons = fx["polygons"];
            if (polygons.isNull()) throw Skip{"no \"polygons\""};
            if (polygons.getType() != Value::Type::Array) throw Skip{"\"polygons\" is not an array"};
            size_t n = 0;
            for (const Value& polygon : polygons.asValueVector()) {
                ++n;
                std::vector<b2Vec2> corners;
                if (std::string why = readPolygon(polygon, corners); !why.empty()) {
                    // Only this polygon is lost; the fixture's other polygons are still added.
                    fault(at + ", polygon " + std::to_string(n) + ": " + why + "; polygon skipped");
                    continue;
                }
                // The buffer ends up holding the last accepted polygon. The count check in
                // readPolygon limits the copy to b2_maxPolygonVertices points.
                std::copy(corners.begin(), corners.end(), vertices_);
                auto* shape = new b2PolygonShape();
                // Set builds the convex hull itself, so a concave outline becomes its hull; the
                // corners need not be in any special order.
                shape->Set(corners.data(), static_cast<int32>(corners.size()));
                append(shape);
            }
        } else if (kind == "CIRCLE") {
            const Value& circle = fx["circle"];
            if (circle.isNull()) throw Skip{"no \"circle\""};
            if (circle.getType() != Value::Type::Dict) throw Skip{"\"circle\" is not a dictionary"};
            const double radius = requiredNumber(circle, "radius");
            const Value& position = circle["position"];
            if (position.isNull()) throw Skip{"no \"position\" in \"circle\""};
            if (!isPointString(position)) throw Skip{"the circle's \"position\" is not a point"};
            const eng::Vec2 p = eng::pointFromString(position.asString());
            const float r = static_cast<float>(radius / ptm_);
            const b2Vec2 centre(p.x / ptm_, p.y / ptm_);
            // Written as a negation so that a NaN is refused too, as is a radius so small that it
            // became 0 as a float.
            if (!(r > 0) || r > kMaxMetres) throw Skip{format("\"radius\" %g is not a size Box2D can take", radius)};
            if (!(std::fabs(centre.x) <= kMaxMetres && std::fabs(centre.y) <= kMaxMetres))
                throw Skip{"the circle's \"position\" lies beyond 10000 m"};
            auto* shape = new b2CircleShape();
            shape->m_radius = r;
            shape->m_p = centre;
            append(shape);
        } else {
            fault(at + ": Unknown fixtureType \"" + kind + "\"");
        }
    }

    // The corners in metres, or why Box2D could not take them.
    std::string readPolygon(const Value& polygon, std::vector<b2Vec2>& corners) const {
        if (polygon.getType() != Value::Type::Array) return "not an array of vertices";
        const auto& points = polygon.asValueVector();
        if (points.size() < 3 || points.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
            return format("%zu vertices, Box2D takes 3 to %d", points.size(), b2_maxPolygonVertices);
        }
        for (size_t i = 0; i < points.size(); ++i) {
            if (!isPointString(points[i])) return format("vertex %zu \"%s\" is not a point", i + 1, points[i].asString().c_str());
            const eng::Vec2 p = eng::pointFromString(points[i].asString());
            // At a ratio of 32 the point {64,32} becomes (2, 1) in metres.
            const b2Vec2 v(p.x / ptm_, p.y / ptm_);
            // A quotient that overflowed to infinity fails this comparison as well.
            if (!(std::fabs(v.x) <= kMaxMetres && std::fabs(v.y) <= kMaxMetres)) {
                return format("vertex %zu \"%s\" lies beyond 10000 m", i + 1, points[i].asString().c_str());
            }
            // The list may be half filled when a later vertex is refused; the caller then discards
            // it.
            corners.push_back(v);
        }
        if (!hasProperHull(corners)) return "degenerate hull (its vertices enclose no area)";
        // An empty reason means the corners can be used.
        return {};
    }

    std::string file_;
    float ptm_;
    b2Vec2* vertices_;
};

}  // namespace

void GB2ShapeCache::addShapesWithFile(const std::string& plist) {
    if (!eng::FileUtils::getInstance()->isFileExist(plist)) {
        eng::assertLog("GB2ShapeCache: %s: Shape-file not found", plist.c_str());
        return;
    }
    const ValueMap root = eng::getValueMapFromFile(plist);
    if (root.empty()) {
        eng::assertLog("GB2ShapeCache: %s: plist file empty or not existing", plist.c_str());
        return;
    }
    // Wrapped in a Value so that the root is read with the same look-ups and type checks as the
    // levels below it.
    const Value dict(root);
    const Value& metadata = dict["metadata"];
    const Value& formatValue = metadata["format"];
    // Another format is reported but does not end the reading, unlike a bad ratio or missing
    // bodies below.
    if (!isNumber(formatValue) || formatValue.asDouble() != 1) {
        eng::assertLog("GB2ShapeCache: %s: Format not supported (\"format\" is %s)", plist.c_str(),
                       formatValue.isNull() ? "missing" : formatValue.asString().c_str());
    }
    // Every size in the file is divided by it.
    const Value& ptm = metadata["ptm_ratio"];
    const double ratio = isNumber(ptm) ? ptm.asDouble() : 0;
    // The double and its float are both tested: 1e-60 is positive as a double but 0 as a float,
    // and 1e60 becomes infinite. Either would spoil the divisions that follow.
    if (ptm.isNull() || !isNumber(ptm) || !std::isfinite(static_cast<float>(ratio)) || !(ratio > 0) ||
        !(static_cast<float>(ratio) > 0)) {
        eng::assertLog("GB2ShapeCache: %s: \"ptm_ratio\" is %s, must be a positive number; file refused", plist.c_str(),
                       ptm.isNull() ? "missing" : ("'" + ptm.asString() + "'").c_str());
        return;
    }
    // Set only once the ratio is accepted, so a refused file leaves the former value. Shapes
    // stored earlier are already in metres and do not depend on it.
    ptmRatio = static_cast<float>(ratio);

    const Value& bodies = dict["bodies"];
    if (bodies.getType() != Value::Type::Dict) {
        eng::assertLog("GB2ShapeCache: %s: %s; nothing added", plist.c_str(),
                       bodies.isNull() ? "no \"bodies\"" : "\"bodies\" is not a dictionary");
        return;
    }
    ShapeFileReader reader(plist, ptmRatio, vertices);
    for (const auto& [name, body] : bodies.asValueMap()) {
        // A body of the same name from an earlier file is replaced and freed; if the new one gives
        // null, the earlier one stays.
        if (auto def = reader.readBody(name, body)) shapeObjects[name] = std::move(def);
    }
}

void GB2ShapeCache::addFixturesToBody(b2Body* body, const std::string& shape) const {
    const BodyDef* def = bodyFor(shape);
    if (!def) {
        eng::assertLog("GB2ShapeCache: no body \"%s\" was loaded; no fixtures added", shape.c_str());
        return;
    }
    if (!body) {
        eng::assertLog("GB2ShapeCache: no Box2D body to give the fixtures of \"%s\"", shape.c_str());
        return;
    }
    // CreateFixture clones the shape, so the cache keeps its own and can serve the next body.
    // Box2D does not allow this call while the world is stepping.
    for (const FixtureDef* f = def->fixtures; f; f = f->next) body->CreateFixture(&f->fixture);
}

eng::Vec2 GB2ShapeCache::anchorPointForShape(const std::string& shape) const {
    const BodyDef* def = bodyFor(shape);
    if (!def) {
        eng::assertLog("GB2ShapeCache: no body \"%s\" was loaded; anchor point (0, 0)", shape.c_str());
        return {};
    }
    return def->anchorPoint;
}

const BodyDef* GB2ShapeCache::bodyFor(const std::string& shape) const {
    auto it = shapeObjects.find(shape);
    // The pointer is borrowed: it holds until reset, or until a later file replaces the body. An
    // unknown name gives null, which both callers report.
    return it == shapeObjects.end() ? nullptr : it->second.get();
}

// Frees the stored bodies, so names must be loaded again before use. Fixtures already created live
// on with Box2D's own clones, and ptmRatio keeps its value.
void GB2ShapeCache::reset() { shapeObjects.clear(); }
