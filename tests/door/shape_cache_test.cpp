// Physics-shape files through the cache: what loads, in which units, and what a broken file
// costs (one log line naming the file and the fault, nothing unchecked handed to Box2D).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "activities/shapes/gb2_shape_cache.h"
#include "engine/base/log.h"
#include "engine/services/file_utils.h"

namespace {

// ---- writing small shape files ------------------------------------------------------------

std::string str(const std::string& s) { return "<string>" + s + "</string>"; }
// std::to_string prints a double in fixed notation with six decimals, so 0.25 becomes "0.250000"
// and 1e30 is spelled out in 31 digits before the point. Cases that need "nan", "inf" or an
// exponent in the file write their tag by hand instead.
std::string real(double d) { return "<real>" + std::to_string(d) + "</real>"; }
std::string integer(long long i) { return "<integer>" + std::to_string(i) + "</integer>"; }
std::string array(const std::vector<std::string>& items) {
    std::string out = "<array>";
    for (const auto& i : items) out += i;
    return out + "</array>";
}
// Corners stay text in the form "{x,y}" and are not parsed here, so a malformed corner such as
// "{10,zero}" reaches the file exactly as the test wrote it.
std::string points(const std::vector<std::string>& corners) {
    std::vector<std::string> items;
    for (const auto& c : corners) items.push_back(str(c));
    return array(items);
}

// A fixture dictionary; every key can be replaced or dropped.
struct Fx {
    // A vector rather than a map, so the XML lists the keys in the order they were first set.
    // Names stay unique as long as entries are added through set().
    std::vector<std::pair<std::string, std::string>> keys;
    // Replaces the value in place when the key exists, otherwise appends it. Returning the object
    // itself lets calls be chained, also on the temporary that polygon() or circle() returns; the
    // result has to be copied before that statement ends, as the initializer lists of body() do.
    Fx& set(const std::string& k, const std::string& xml) {
        for (auto& kv : keys) {
            if (kv.first == k) {
                kv.second = xml;
                return *this;
            }
        }
        keys.emplace_back(k, xml);
        return *this;
    }
    // Removing a key that is not there changes nothing, so a misspelt name leaves the fixture
    // complete and the test would see it load.
    Fx& drop(const std::string& k) {
        std::erase_if(keys, [&](const auto& kv) { return kv.first == k; });
        return *this;
    }
    // Keys and values are joined without any escaping. Each value must already be a complete XML
    // element, which is what str(), real(), integer() and array() produce.
    std::string xml() const {
        std::string out = "<dict>";
        for (const auto& [k, v] : keys) out += "<key>" + k + "</key>" + v;
        return out + "</dict>";
    }
};

// Everything a fixture needs except its geometry. The attribute checks in the first two load tests
// repeat these numbers, so a change here must be made there too. Used alone, common("POLYGON")
// lets a test supply a "polygons" value of the wrong kind.
Fx common(const std::string& type) {
    Fx f;
    f.set("density", real(2)).set("filter_categoryBits", integer(4)).set("filter_groupIndex", integer(-2));
    f.set("filter_maskBits", integer(65533)).set("fixture_type", str(type)).set("friction", real(0.25));
    f.set("isSensor", integer(1)).set("restitution", real(0.5)).set("userdataCbValue", integer(7));
    return f;
}

// In pixels: 64 by 32, which is 2 m by 1 m at the usual ratio of 32. The corners run
// counterclockwise.
const std::vector<std::string> kSquare = {"{0,0}", "{64,0}", "{64,32}", "{0,32}"};

// One fixture dictionary that may hold several polygons. The cache makes one fixture of each
// polygon, so polygon({a, b}) counts as two in fixturesOf().
Fx polygon(const std::vector<std::vector<std::string>>& polys = {kSquare}) {
    std::vector<std::string> items;
    for (const auto& p : polys) items.push_back(points(p));
    // set() returns a reference into the temporary from common(); returning by value copies it
    // before the temporary is gone.
    return common("POLYGON").set("polygons", array(items));
}

// The defaults divide evenly by 32: radius 16 becomes 0.5 m and {32,-16} becomes (1, -0.5), so the
// results can be compared exactly.
Fx circle(double radius = 16, const std::string& position = "{32,-16}") {
    return common("CIRCLE").set("circle", "<dict><key>position</key>" + str(position) + "<key>radius</key>" +
                                              real(radius) + "</dict>");
}

// The anchor is passed as a finished XML element, not as bare text, which is why the default is
// wrapped in str(). The anchor and the fixtures key are both written on every call, so the cases
// that lack one of them spell out their XML themselves.
std::string body(const std::vector<Fx>& fixtures, const std::string& anchor = str("{0.5,0.25}")) {
    std::vector<std::string> items;
    for (const auto& f : fixtures) items.push_back(f.xml());
    return "<dict><key>anchorpoint</key>" + anchor + "<key>fixtures</key>" + array(items) + "</dict>";
}

// Builds a whole file. The metadata argument is the inside of the metadata dictionary, without its
// own tags, and replaces the default completely, so a caller must repeat "format" and "ptm_ratio"
// if it wants them. The metadata comes after the bodies, so the ratio stands later in the text
// than the pixel values it applies to.
std::string shapeFile(const std::vector<std::pair<std::string, std::string>>& bodies,
                      const std::string& metadata = "<key>format</key><integer>1</integer><key>ptm_ratio</key><real>32</real>") {
    std::string out = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>bodies</key><dict>)";
    for (const auto& [name, xml] : bodies) out += "<key>" + name + "</key>" + xml;
    return out + "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>";
}

// Empty text leaves the "ptm_ratio" key out altogether. That is a different fault from a key with
// an unusable value, and the cache words its line differently: "is missing" against "is" followed
// by the reason.
std::string withPtm(const std::string& ptmXml) {
    return "<key>format</key><integer>1</integer>" + (ptmXml.empty() ? "" : "<key>ptm_ratio</key>" + ptmXml);
}

// ---- the fixture ---------------------------------------------------------------------------

class ShapeCacheTest : public ::testing::Test {
protected:
    // The cache, the asset root and the log sink are shared by the whole process, so each test
    // sets them anew and starts from a cache without bodies. The ratio is not cleared by reset(),
    // so a test must not expect any particular value before it has loaded a file.
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("wardlebee_shapes_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted earlier run with the same process id may have left behind, so a
        // file that a test expects to be absent really is.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::FileUtils::getInstance()->setAssetRoot(dir.string());
        // The sink captures this and appends to logs, so it must not outlive the fixture; TearDown
        // replaces it with an empty one.
        eng::setLogSink([this](eng::LogKind, const std::string& line) { logs.push_back(line); });
        cache()->reset();
        // The world only has to own bodies and accept fixtures. No test steps it, so the gravity
        // has no effect on the results.
        world = std::make_unique<b2World>(b2Vec2(0, -10));
    }
    // The cache is emptied while the sink is still in place, and the sink goes before the fixture
    // object and its logs are destroyed.
    void TearDown() override {
        cache()->reset();
        eng::setLogSink({});
        std::filesystem::remove_all(dir);
    }
    static GB2ShapeCache* cache() { return GB2ShapeCache::sharedGB2ShapeCache(); }
    void load(const std::string& name, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the cache opens it on the next line. Writing to the same name again
        // replaces the earlier content.
        std::ofstream(dir / name, std::ios::binary) << text;
        cache()->addShapesWithFile(name);
    }
    // Gives 0 both for an unknown body and for a known body without fixtures; tests that must tell
    // them apart also check bodyFor(). Looking up an unknown name this way writes no log line, and
    // the exact line counts below rely on that.
    size_t fixturesOf(const std::string& shape) const {
        const BodyDef* def = cache()->bodyFor(shape);
        size_t n = 0;
        for (const FixtureDef* f = def ? def->fixtures : nullptr; f; f = f->next) ++n;
        return n;
    }
    // The world owns the body, so callers never destroy it; it goes when the world does at the end
    // of the test.
    b2Body* newBody() {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        return world->CreateBody(&def);
    }
    std::string joined() const {
        std::string out;
        for (const auto& l : cacheLines()) out += l + "\n";
        return out;
    }
    // Keeps only lines that mention the cache, so that messages from other parts of the engine
    // cannot upset the exact counts. The lines are copies, so a result stays valid after
    // logs.clear().
    std::vector<std::string> cacheLines() const {
        std::vector<std::string> out;
        for (const auto& l : logs) {
            if (l.find("GB2ShapeCache") != std::string::npos) out.push_back(l);
        }
        return out;
    }

    std::filesystem::path dir;
    std::vector<std::string> logs;
    std::unique_ptr<b2World> world;
};

// ---- what loads ----------------------------------------------------------------------------

TEST_F(ShapeCacheTest, PixelsBecomeMetresAndEveryPolygonOneFixtureWithTheSameAttributes) {
    // One dictionary with two polygons plus one circle gives three fixtures: 2 + 1.
    load("shapes.plist", shapeFile({{"lock", body({polygon({kSquare, {"{64,32}", "{96,32}", "{64,64}"}}), circle()})}}));
    EXPECT_TRUE(cacheLines().empty()) << joined();
    EXPECT_EQ(cache()->getPtmRatio(), 32);
    const BodyDef* def = cache()->bodyFor("lock");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->anchorPoint, eng::Vec2(0.5f, 0.25f));  // as written, not converted
    // This has to be an ASSERT: the lines below follow next twice and read all three nodes without
    // checking for null.
    ASSERT_EQ(fixturesOf("lock"), 3u);

    const FixtureDef* first = def->fixtures;
    const FixtureDef* second = first->next;
    const FixtureDef* third = second->next;
    for (const FixtureDef* f : {first, second, third}) {
        EXPECT_FLOAT_EQ(f->fixture.friction, 0.25f);
        EXPECT_FLOAT_EQ(f->fixture.density, 2);
        EXPECT_FLOAT_EQ(f->fixture.restitution, 0.5f);
        EXPECT_TRUE(f->fixture.isSensor);
        EXPECT_EQ(f->fixture.filter.categoryBits, 4);
        // 65533 from the file is 0xFFFD, the upper end of the 16-bit range less two. It has to
        // survive as an unsigned value and not be cut off at 32767.
        EXPECT_EQ(f->fixture.filter.maskBits, 0xFFFD);
        EXPECT_EQ(f->fixture.filter.groupIndex, -2);
        EXPECT_EQ(f->callbackData, 7);
        // The callback value is kept beside the Box2D definition in callbackData; Box2D's own user
        // data stays zero.
        EXPECT_EQ(f->fixture.userData.pointer, 0u);
    }
    // File order: the square, the triangle, the circle.
    ASSERT_EQ(first->fixture.shape->GetType(), b2Shape::e_polygon);
    const auto* square = static_cast<const b2PolygonShape*>(first->fixture.shape);
    ASSERT_EQ(square->m_count, 4);
    bool found21 = false;
    // Box2D may start the hull at another corner than the file does, so the corner is searched for
    // instead of being read at a fixed index. Comparing floats exactly is fine here because 64/32
    // and 32/32 have no rounding error.
    for (int i = 0; i < square->m_count; ++i) found21 = found21 || (square->m_vertices[i] == b2Vec2(2, 1));
    EXPECT_TRUE(found21) << "{64,32} at ptm 32 is (2, 1)";
    ASSERT_EQ(second->fixture.shape->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(second->fixture.shape)->m_count, 3);
    // The buffer holds the last polygon read, in metres and in file order.
    EXPECT_EQ(cache()->getVertices()[0], b2Vec2(2, 1));
    // The triangle's corners {96,32} and {64,64}, divided by 32.
    EXPECT_EQ(cache()->getVertices()[1], b2Vec2(3, 1));
    EXPECT_EQ(cache()->getVertices()[2], b2Vec2(2, 2));
    ASSERT_EQ(third->fixture.shape->GetType(), b2Shape::e_circle);
    const auto* round = static_cast<const b2CircleShape*>(third->fixture.shape);
    EXPECT_FLOAT_EQ(round->m_radius, 0.5f);
    EXPECT_EQ(round->m_p, b2Vec2(1, -0.5f));
    EXPECT_EQ(third->next, nullptr);
}

TEST_F(ShapeCacheTest, FixturesAttachInListOrderAndStayCachedForTheNextBody) {
    load("shapes.plist", shapeFile({{"lock", body({polygon(), circle()})}}));
    b2Body* a = newBody();
    b2Body* b = newBody();
    // Both bodies are built from the same cached definitions, so the first call must neither use
    // them up nor change them.
    cache()->addFixturesToBody(a, "lock");
    cache()->addFixturesToBody(b, "lock");
    for (b2Body* body : {a, b}) {
        // Box2D lists the newest fixture first: the circle, then the square.
        b2Fixture* f = body->GetFixtureList();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetType(), b2Shape::e_circle);
        ASSERT_NE(f->GetNext(), nullptr);
        EXPECT_EQ(f->GetNext()->GetType(), b2Shape::e_polygon);
        // Exactly two fixtures per body: nothing is attached twice, and the second call does not
        // add to the first body.
        EXPECT_EQ(f->GetNext()->GetNext(), nullptr);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFD);
        EXPECT_TRUE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.25f);
    }
    // Attaching to two bodies leaves the cached list at its original length.
    EXPECT_EQ(fixturesOf("lock"), 2u);
}

TEST_F(ShapeCacheTest, FormatTwoLoadsAfterALineAndAMissingCallbackValueIsZero) {
    // An unsupported format number costs a line but does not stop the load. "userdataCbValue" is
    // the one fixture attribute that may be absent; dropping "friction", for example, loses the
    // fixture.
    load("v2.plist", shapeFile({{"lock", body({polygon().drop("userdataCbValue")})}},
                               "<key>format</key><integer>2</integer><key>ptm_ratio</key><real>32</real>"));
    // The only line is the one about the format, which also shows that the missing callback value
    // is not reported.
    ASSERT_EQ(cacheLines().size(), 1u) << joined();
    EXPECT_NE(cacheLines()[0].find("v2.plist: Format not supported"), std::string::npos) << cacheLines()[0];
    ASSERT_EQ(fixturesOf("lock"), 1u);
    EXPECT_EQ(cache()->bodyFor("lock")->fixtures->callbackData, 0);
}

TEST_F(ShapeCacheTest, LoadingTwiceKeepsOneBodyPerNameAndTheLaterFileWins) {
    load("a.plist", shapeFile({{"lock", body({polygon(), polygon()})}, {"other", body({circle()})}}));
    load("a.plist", shapeFile({{"lock", body({polygon(), polygon()})}, {"other", body({circle()})}}));
    // Two, not four: loading a name again replaces its body instead of appending to the fixture
    // list.
    EXPECT_EQ(fixturesOf("lock"), 2u);
    // Replacement goes by body name, not by file. The new "lock" takes over fixtures and anchor as
    // a whole, while "other", which b.plist does not mention, stays as a.plist left it.
    load("b.plist", shapeFile({{"lock", body({circle()}, str("{1,1}"))}}));
    EXPECT_EQ(fixturesOf("lock"), 1u);
    EXPECT_EQ(cache()->anchorPointForShape("lock"), eng::Vec2(1, 1));
    EXPECT_EQ(fixturesOf("other"), 1u);
    cache()->reset();
    EXPECT_EQ(cache()->bodyFor("lock"), nullptr);
    EXPECT_EQ(cache()->bodyFor("other"), nullptr);
    EXPECT_EQ(cache()->getPtmRatio(), 32);  // reset forgets bodies only
}

// ---- what a broken file costs --------------------------------------------------------------

TEST_F(ShapeCacheTest, EachFaultIsOneLineNamingTheFileAndWhatWasWrong) {
    // A convex outline in counterclockwise order, one corner above Box2D's limit of eight. The
    // number of corners is its only fault, so the same outline without its last corner must load.
    const std::vector<std::string> nine = {"{0,0}", "{10,0}", "{20,5}", "{25,15}", "{20,25}",
                                           "{10,30}", "{0,30}", "{-5,20}", "{-5,10}"};
    // The rows show how far a fault reaches. A bad ratio or missing "bodies" refuses the file, so
    // no body exists. A bad attribute loses that fixture, and a bad polygon only itself; good
    // neighbours still load. A missing anchor costs no fixture. Numbers sit near their limits:
    // 65536 is one above the largest 16-bit mask, {1e39,0} does not fit a float, and {1e30,0} does
    // but is about 3e28 m out. Corners 0.01 pixel apart are 0.0003 m apart, too close to span a
    // polygon.
    struct Case {
        const char* what;
        std::string text;
        size_t fixtures;  // of body "lock" afterwards (0 when it has none or is absent)
        // True with 0 fixtures means the body is known but empty, as when its only fixture was
        // skipped.
        bool bodyKept;
        // Compared as a substring, so a row may leave out the file and body name. Rows with an
        // empty text are inputs that must load silently, such as mask bits of -3, which are 65533
        // as an unsigned 16-bit value.
        std::string line;  // the one log line's telling part ("" for none)
    } cases[] = {
        {"no ptm_ratio", shapeFile({{"lock", body({polygon()})}}, withPtm("")), 0, false,
         "f.plist: \"ptm_ratio\" is missing"},
        {"ptm_ratio 0", shapeFile({{"lock", body({polygon()})}}, withPtm(real(0))), 0, false, "f.plist: \"ptm_ratio\" is"},
        {"ptm_ratio negative", shapeFile({{"lock", body({polygon()})}}, withPtm(real(-32))), 0, false,
         "f.plist: \"ptm_ratio\" is"},
        {"ptm_ratio nan", shapeFile({{"lock", body({polygon()})}}, withPtm("<real>nan</real>")), 0, false,
         "f.plist: \"ptm_ratio\" is"},
        {"ptm_ratio infinite", shapeFile({{"lock", body({polygon()})}}, withPtm("<real>inf</real>")), 0, false,
         "f.plist: \"ptm_ratio\" is"},
        {"ptm_ratio beyond a float", shapeFile({{"lock", body({polygon()})}}, withPtm("<real>1e39</real>")), 0, false,
         "f.plist: \"ptm_ratio\" is"},
        {"ptm_ratio a word", shapeFile({{"lock", body({polygon()})}}, withPtm(str("thirty"))), 0, false,
         "f.plist: \"ptm_ratio\" is"},
        {"two vertices", shapeFile({{"lock", body({polygon({{"{0,0}", "{10,0}"}, kSquare})})}}), 1, true,
         "f.plist: body \"lock\", fixture 1, polygon 1: 2 vertices, Box2D takes 3 to 8; polygon skipped"},
        {"nine vertices", shapeFile({{"lock", body({polygon({nine, kSquare})})}}), 1, true,
         "polygon 1: 9 vertices, Box2D takes 3 to 8"},
        {"eight vertices load", shapeFile({{"lock", body({polygon({std::vector<std::string>(nine.begin(), nine.end() - 1)})})}}),
         1, true, ""},
        {"three vertices on a line", shapeFile({{"lock", body({polygon({{"{0,0}", "{10,0}", "{20,0}"}, kSquare})})}}), 1,
         true, "polygon 1: degenerate hull"},
        {"four corners on one point", shapeFile({{"lock", body({polygon({{"{5,5}", "{5,5}", "{5,5.01}", "{5.01,5}"}})})}}),
         0, true, "polygon 1: degenerate hull"},
        {"a vertex that is no point", shapeFile({{"lock", body({polygon({{"{0,0}", "{10,zero}", "{0,10}"}, kSquare})})}}),
         1, true, "polygon 1: vertex 2 \"{10,zero}\" is not a point"},
        {"a vertex without its closing brace", shapeFile({{"lock", body({polygon({{"{0,0}", "{10,0", "{0,10}"}})})}}), 0,
         true, "polygon 1: vertex 2 \"{10,0\" is not a point"},
        {"a vertex without its opening brace", shapeFile({{"lock", body({polygon({{"{0,0}", "10,0}", "{0,10}"}})})}}), 0,
         true, "polygon 1: vertex 2 \"10,0}\" is not a point"},
        {"vertices with spaces load", shapeFile({{"lock", body({polygon({{" {0,0}", "{ 64 , 0 }", "{64,32} ", "{0,32}"}})})}}),
         1, true, ""},
        {"a fixture that is no dictionary", shapeFile({{"lock", "<dict><key>anchorpoint</key><string>{0,0}</string>"
                                                                "<key>fixtures</key><array><string>x</string></array></dict>"}}),
         0, true, "fixture 1: not a dictionary; fixture skipped"},
        {"polygons that are no array", shapeFile({{"lock", body({common("POLYGON").set("polygons", str("x"))})}}), 0, true,
         "fixture 1: \"polygons\" is not an array; fixture skipped"},
        {"a vertex beyond a float", shapeFile({{"lock", body({polygon({{"{0,0}", "{1e39,0}", "{0,10}"}})})}}), 0, true,
         "vertex 2 \"{1e39,0}\" is not a point"},
        {"a vertex far out", shapeFile({{"lock", body({polygon({{"{0,0}", "{1e30,0}", "{0,10}"}})})}}), 0, true,
         "vertex 2 \"{1e30,0}\" lies beyond 10000 m"},
        {"a polygon that is no array", shapeFile({{"lock", body({common("POLYGON").set("polygons", array({str("x")}))})}}),
         0, true, "polygon 1: not an array of vertices"},
        {"no friction", shapeFile({{"lock", body({polygon().drop("friction"), circle()})}}), 1, true,
         "f.plist: body \"lock\", fixture 1: no \"friction\"; fixture skipped"},
        {"no filter_maskBits", shapeFile({{"lock", body({polygon().drop("filter_maskBits")})}}), 0, true,
         "fixture 1: no \"filter_maskBits\"; fixture skipped"},
        {"no isSensor", shapeFile({{"lock", body({circle(), polygon().drop("isSensor")})}}), 1, true,
         "fixture 2: no \"isSensor\"; fixture skipped"},
        {"no fixture_type", shapeFile({{"lock", body({polygon().drop("fixture_type")})}}), 0, true,
         "fixture 1: no \"fixture_type\"; fixture skipped"},
        {"no polygons", shapeFile({{"lock", body({polygon().drop("polygons")})}}), 0, true, "fixture 1: no \"polygons\""},
        {"no circle", shapeFile({{"lock", body({circle().drop("circle")})}}), 0, true, "fixture 1: no \"circle\""},
        {"a density that is text", shapeFile({{"lock", body({polygon().set("density", str("heavy"))})}}), 0, true,
         "fixture 1: \"density\" is not a number"},
        {"a negative density", shapeFile({{"lock", body({polygon().set("density", real(-1))})}}), 0, true,
         "fixture 1: \"density\" is -1, must not be negative"},
        {"a friction of nan", shapeFile({{"lock", body({polygon().set("friction", "<real>nan</real>")})}}), 0, true,
         "fixture 1: \"friction\" is not a finite number"},
        {"mask bits beyond 16 bits", shapeFile({{"lock", body({polygon().set("filter_maskBits", integer(65536))})}}), 0,
         true, "fixture 1: \"filter_maskBits\" is 65536, not a whole number from -32768 to 65535"},
        {"a category of 1e30", shapeFile({{"lock", body({polygon().set("filter_categoryBits", real(1e30))})}}), 0, true,
         "\"filter_categoryBits\" is 1e+30, not a whole number"},
        {"a group index of 2.5", shapeFile({{"lock", body({polygon().set("filter_groupIndex", real(2.5))})}}), 0, true,
         "\"filter_groupIndex\" is 2.5, not a whole number from -32768 to 32767"},
        {"a callback value of 1e12", shapeFile({{"lock", body({polygon().set("userdataCbValue", real(1e12))})}}), 0,
         true, "\"userdataCbValue\" is 1e+12, not a whole number"},
        {"signed mask bits load", shapeFile({{"lock", body({polygon().set("filter_maskBits", integer(-3))})}}), 1, true, ""},
        {"a circle of radius 0", shapeFile({{"lock", body({circle(0)})}}), 0, true,
         "fixture 1: \"radius\" 0 is not a size Box2D can take"},
        {"a circle without radius",
         shapeFile({{"lock", body({common("CIRCLE").set("circle", "<dict><key>position</key><string>{0,0}</string></dict>")})}}),
         0, true, "fixture 1: no \"radius\""},
        {"a circle placed nowhere", shapeFile({{"lock", body({circle(16, "{a,b}")})}}), 0, true,
         "fixture 1: the circle's \"position\" is not a point"},
        {"an unknown fixture type", shapeFile({{"lock", body({common("SQUARE"), circle()})}}), 1, true,
         "f.plist: body \"lock\", fixture 1: Unknown fixtureType \"SQUARE\""},
        {"no anchorpoint", "<plist><dict><key>bodies</key><dict><key>lock</key><dict><key>fixtures</key>" +
                               array({circle().xml()}) +
                               "</dict></dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
                               "<key>ptm_ratio</key><real>32</real></dict></dict></plist>",
         1, true, "f.plist: body \"lock\": no \"anchorpoint\""},
        {"no fixtures", "<plist><dict><key>bodies</key><dict><key>lock</key><dict><key>anchorpoint</key><string>{0,0}"
                        "</string></dict></dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
                        "<key>ptm_ratio</key><real>32</real></dict></dict></plist>",
         0, true, "f.plist: body \"lock\": no \"fixtures\""},
        {"no bodies", "<plist><dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key>"
                      "<real>32</real></dict></dict></plist>",
         0, false, "f.plist: no \"bodies\"; nothing added"},
        {"an empty dictionary", "<plist><dict/></plist>", 0, false, "f.plist: plist file empty or not existing"},
        {"not a property list", "{\"bodies\": {}}", 0, false, "f.plist: plist file empty or not existing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row writes the same file and body name, so without these two resets a body or a
        // line from the previous row would count for this one.
        cache()->reset();
        logs.clear();
        load("f.plist", c.text);
        EXPECT_EQ(fixturesOf("lock"), c.fixtures);
        EXPECT_EQ(cache()->bodyFor("lock") != nullptr, c.bodyKept);
        // Taken before the fixtures are attached below, because attaching an absent body writes a
        // line of its own and would spoil the count.
        const auto lines = cacheLines();
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << joined();
            continue;
        }
        // A wrong count ends the whole test, not just this row, since lines[0] may not exist; the
        // rows after it are then not tried.
        ASSERT_EQ(lines.size(), 1u) << joined();
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        // Whatever loaded, Box2D takes it.
        cache()->addFixturesToBody(newBody(), "lock");
    }
}

TEST_F(ShapeCacheTest, AFileThatIsNotThereAndABodyNeverLoadedAddNothing) {
    // Nothing has been written to the fresh directory yet, so the name cannot be found.
    cache()->addShapesWithFile("nowhere.plist");
    ASSERT_EQ(cacheLines().size(), 1u) << joined();
    EXPECT_NE(cacheLines()[0].find("nowhere.plist: Shape-file not found"), std::string::npos) << cacheLines()[0];
    logs.clear();
    load("shapes.plist", shapeFile({{"lock", body({polygon()})}}));
    b2Body* b = newBody();
    // Differs from the loaded "lock" only in its capital letter: names are matched exactly. The
    // body is left without fixtures and one line is logged.
    cache()->addFixturesToBody(b, "Lock");
    EXPECT_EQ(b->GetFixtureList(), nullptr);
    // An unknown shape gives the default vector and a line. Together with the one above that makes
    // two, so the load of shapes.plist itself must have been silent.
    EXPECT_EQ(cache()->anchorPointForShape("missing"), eng::Vec2());
    ASSERT_EQ(cacheLines().size(), 2u) << joined();
    EXPECT_NE(cacheLines()[0].find("no body \"Lock\" was loaded"), std::string::npos) << cacheLines()[0];
    EXPECT_NE(cacheLines()[1].find("no body \"missing\" was loaded"), std::string::npos) << cacheLines()[1];
    // A refused file keeps the ratio of the last one read.
    load("bad.plist", shapeFile({}, withPtm(real(0))));
    // The 32 comes from shapes.plist; the 0 in bad.plist was turned down before it could replace
    // it.
    EXPECT_EQ(cache()->getPtmRatio(), 32);
}

TEST_F(ShapeCacheTest, ALongFixtureListIsDestroyedWithoutDeepRecursion) {
    // A list deep enough to overflow any stack if each node freed the next one recursively.
    auto* head = new FixtureDef();
    // Appending through a tail pointer keeps building the list linear; walking from the head for
    // each of two million nodes would take far too long.
    FixtureDef* tail = head;
    for (int i = 0; i < 2000000; ++i) {
        tail->next = new FixtureDef();
        tail = tail->next;
        // Every thousandth node gets a shape, 2000 in all, and the others none, so the destructor
        // meets both nodes with a shape and nodes where it is null.
        tail->fixture.shape = i % 1000 == 0 ? new b2CircleShape() : nullptr;
    }
    // The only delete in the test: the remaining nodes and their shapes are left to the destructor
    // of FixtureDef.
    delete head;
    // There is no value to compare. The test passes by getting here, since a stack overflow in the
    // line above would end the process.
    SUCCEED();
}

}  // namespace
