/*
 * Feeds property-list text to the parser and checks either the value tree that comes back or the
 * single assert line that explains a refusal. Small helpers wrap a fragment into a whole document,
 * so a table row shows just the part it is about. Further tests cover how a Value converts between
 * types and how points are read from text. The last one follows the full path from an asset file
 * through the shared FileUtils root to a map.
 */
#include "engine/services/value.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/services/file_utils.h"
#include "test_support.h"

using eng::Value;
using testing_support::Capture;

namespace {

// The body goes in unescaped, so a case can pass broken markup on purpose. The line breaks around
// it put whitespace next to the value, which the parser must not take for stray text; an empty
// body leaves nothing but whitespace inside the element.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Each opened array is closed again, so the text is well-formed and its depth is the only thing to
// object to. For n = 2 it gives two opening tags followed by two closing ones.
std::string deepArrays(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<array>";
    for (int i = 0; i < n; ++i) s += "</array>";
    return s;
}

}  // namespace

TEST(Plist, GoodFilesReadIntoTheValueTree) {
    // Each row carries its own check, because the trees differ too much in shape for one
    // comparison to serve them all.
    const struct {
        const char* what;
        std::string body;
        std::function<void(const Value&)> check;
    } cases[] = {
        {"every scalar type",
         "<dict><key>s</key><string>Hello &amp; &lt;you&gt;</string><key>i</key><integer>-42</integer>"
         "<key>big</key><integer>9000000000</integer><key>r</key><real>0.25</real>"
         "<key>e</key><real>1e3</real><key>t</key><true/><key>f</key><false/>"
         "<key>d</key><data>SGVs\n  bG8=</data><key>when</key><date>2026-12-01T10:20:30Z</date></dict>",
         [](const Value& v) {
             EXPECT_EQ(v["s"].asString(), "Hello & <you>");
             EXPECT_EQ(v["i"].getType(), Value::Type::Integer);
             EXPECT_EQ(v["i"].asInt(), -42);
             // Nine thousand million doesn't fit in 32 bits, so it is read as a double, which
             // holds it exactly.
             EXPECT_EQ(v["big"].asDouble(), 9e9);
             // A quarter is exact in binary, which makes plain equality dependable here.
             EXPECT_EQ(v["r"].asFloat(), 0.25f);
             EXPECT_EQ(v["e"].asInt(), 1000);
             EXPECT_TRUE(v["t"].asBool());
             EXPECT_EQ(v["f"].getType(), Value::Type::Bool);
             EXPECT_FALSE(v["f"].asBool());
             // The encoded text is broken by a line end and two spaces, which must be skipped:
             // "SGVs" gives "Hel" and "bG8=" gives "lo".
             EXPECT_EQ(v["d"].asData(), (std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o'}));
             EXPECT_EQ(v["when"].getType(), Value::Type::Date);
             // A date keeps its own type, but its content is read back as the text that stood in
             // the file.
             EXPECT_EQ(v["when"].asString(), "2026-12-01T10:20:30Z");
         }},
        {"nesting: the localized-text shape",
         "<dict><key>PLAY</key><array><string>PLAY</string><string>SPIELEN</string></array>"
         "<key>inner</key><dict><key>a</key><array><array/><dict/></array></dict></dict>",
         [](const Value& v) {
             // Fatal on purpose, since the next line reads the second element.
             ASSERT_EQ(v["PLAY"].asValueVector().size(), 2u);
             EXPECT_EQ(v["PLAY"].asValueVector()[1].asString(), "SPIELEN");
             const auto& a = v["inner"]["a"].asValueVector();
             ASSERT_EQ(a.size(), 2u);
             // Empty containers must keep their kind: an empty array may not turn into null or
             // into an empty dict.
             EXPECT_EQ(a[0].getType(), Value::Type::Array);
             EXPECT_EQ(a[1].getType(), Value::Type::Dict);
         }},
        {"whitespace kept in strings, empty string, CDATA",
         "<array><string>  two spaces  </string><string/><string><![CDATA[a<b]]></string></array>",
         [](const Value& v) {
             const auto& a = v.asValueVector();
             ASSERT_EQ(a.size(), 3u);
             EXPECT_EQ(a[0].asString(), "  two spaces  ");
             EXPECT_EQ(a[1].asString(), "");
             EXPECT_EQ(a[2].asString(), "a<b");
         }},
        {"a bare string root",
         "<string>x</string>",
         [](const Value& v) { EXPECT_EQ(v.asString(), "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so assert lines of one case can't be counted in the next.
        Capture cap;
        Value v = eng::parsePlist(plist(c.body), "good.plist");
        // The message after the check is evaluated only when the check fails, and then there is at
        // least one line to print.
        EXPECT_TRUE(cap.asserts.empty()) << cap.asserts[0];
        c.check(v);
    }
}

TEST(Plist, BadFilesGiveOneAssertLineNamingFileAndProblemAndAnEmptyResult) {
    // Source of the damaged variants. Dropping its last 20 characters leaves text ending in
    // "</arr", and cutting four characters into the first string tag leaves it ending in "<str".
    const std::string valid = plist("<dict><key>a</key><array><string>x</string></array></dict>");
    // The last member is a part of the expected message, so the wording around it may change
    // without breaking the test. Documents broken as XML share one message, while well-formed ones
    // that break the plist rules each name their own problem.
    const struct {
        const char* what;
        std::string xml;
        const char* problem;
    } cases[] = {
        {"not XML", "this is not xml", "not well-formed"},
        {"truncated", valid.substr(0, valid.size() - 20), "not well-formed"},
        {"truncated mid tag", valid.substr(0, valid.find("<string>") + 4), "not well-formed"},
        {"empty text", "", "not well-formed"},
        {"junk after the root", valid + "junk", "not well-formed"},
        {"two files run together", valid + valid, "not well-formed"},
        {"an element after the root", valid + "<true/>", "not well-formed"},
        {"text before the root", "junk" + valid.substr(valid.find("<plist")), "not well-formed"},
        {"unknown element", plist("<dict><key>a</key><float>1</float></dict>"), "unknown element <float>"},
        {"key without value", plist("<dict><key>a</key><key>b</key><true/></dict>"), "dict key 'a' has no value"},
        {"last key without value", plist("<dict><key>a</key></dict>"), "dict key 'a' has no value"},
        {"value without key", plist("<dict><true/></dict>"), "without a key"},
        {"bad integer", plist("<integer>12abc</integer>"), "bad <integer> '12abc'"},
        {"bad real", plist("<real>one</real>"), "bad <real>"},
        {"bad base64", plist("<data>SGV*bG8=</data>"), "bad base64"},
        {"bad date", plist("<date>yesterday</date>"), "bad <date>"},
        {"true with content", plist("<true>no</true>"), "must be empty"},
        {"element inside string", plist("<string>a<b/>c</string>"), "unexpected <b>"},
        {"wrong root", "<dict><key>a</key><true/></dict>", "root element is not <plist>"},
        {"empty plist", plist(""), "empty <plist>"},
        {"two values", plist("<true/><false/>"), "more than one value"},
        {"stray text", plist("<array>loose<true/></array>"), "stray text"},
        {"nested too deeply", plist(deepArrays(1000)), "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Capture cap;
        Value v = eng::parsePlist(c.xml, "Broken File.plist");
        EXPECT_TRUE(v.isNull());
        // Exactly one line even where a file has several things wrong, so parsing must stop
        // reporting after the first. It is fatal because the checks below read that line.
        ASSERT_EQ(cap.asserts.size(), 1u);
        EXPECT_NE(cap.asserts[0].find("Broken File.plist"), std::string::npos) << cap.asserts[0];
        EXPECT_NE(cap.asserts[0].find(c.problem), std::string::npos) << cap.asserts[0];
    }
}

TEST(Plist, LenientReadersGiveNeutralValuesForMismatchedTypes) {
    Value s(std::string("12.5"));
    // The fraction is dropped, so text "12.5" reads as 12 while the float reader keeps all of it.
    EXPECT_EQ(s.asInt(), 12);
    EXPECT_EQ(s.asFloat(), 12.5f);
    EXPECT_TRUE(s.asBool());
    Value word(std::string("abc"));
    EXPECT_EQ(word.asInt(), 0);
    EXPECT_FALSE(word.asBool());
    // A number in text is true when it is not zero, as a flag written "1" or "0" means.
    for (const auto& [text, truth] : {std::pair{"1", true}, {"0", false}, {"0.0", false}, {"-2", true}, {"YES", true}})
        EXPECT_EQ(Value(std::string(text)).asBool(), truth) << text;
    Value huge(1e300);
    // Converting a double outside the integer range is undefined in C++, so the reader has to
    // clamp the value before the cast.
    EXPECT_EQ(huge.asInt(), INT32_MAX);
    EXPECT_EQ(Value(int64_t{3}).asString(), "3");
    EXPECT_EQ(Value(0.5).asString(), "0.5");
    EXPECT_TRUE(Value().asValueMap().empty());
    EXPECT_TRUE(word.asValueVector().empty());
    // Indexing something that isn't a dict gives null and no failure, so a chain of lookups can
    // run through an absent level and still end in a neutral value.
    EXPECT_TRUE(word["key"].isNull());
    EXPECT_TRUE(word.asData().empty());
}

TEST(Plist, PointFromString) {
    // Any error voids the whole point: "{12,}" gives {0, 0} and not {12, 0}. A caller therefore
    // can't tell malformed text from a real origin. Spaces are accepted around the braces and the
    // numbers, but not in place of the comma.
    const struct {
        const char* text;
        eng::Vec2 expected;
    } cases[] = {
        {"{12,34}", {12, 34}},
        {"{ -1.5 , 2.25 }", {-1.5f, 2.25f}},
        {"  {0.5,1e2}  ", {0.5f, 100}},
        {"{12,}", {0, 0}},
        {"{12 34}", {0, 0}},
        {"12,34", {0, 0}},
        {"{a,b}", {0, 0}},
        {"{1,2,3}", {0, 0}},
        {"{1,2", {0, 0}},
        {"", {0, 0}},
        {"{nan,1}", {0, 0}},
        {"{1,-inf}", {0, 0}},
        {"{1e39,2}", {0, 0}},  // beyond a float
    };
    for (const auto& c : cases) {
        // Exact comparison works because each expected number can be held by a float without
        // rounding.
        EXPECT_EQ(eng::pointFromString(c.text), c.expected) << c.text;
    }
}

TEST(Plist, ValueMapFromAssetFile) {
    testing_support::TempDir dir;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // This test has no fixture, so it saves the shared root itself and sets it back in its last
    // line.
    const std::string oldRoot = files->getAssetRoot();
    files->setAssetRoot(dir.path().string());
    dir.write("Shapes (v2).plist", plist("<dict><key>ChainLock</key><string>ok</string></dict>"));
    // Well-formed and readable, but its root is an array, so it gets past the parser and fails
    // only where a map is required.
    dir.write("list.plist", plist("<array/>"));

    Capture cap;
    EXPECT_EQ(eng::getValueMapFromFile("Shapes (v2).plist").at("ChainLock").asString(), "ok");
    EXPECT_TRUE(cap.asserts.empty());
    EXPECT_TRUE(eng::getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(eng::getValueMapFromFile("list.plist").empty());
    // One line for each of the two failing calls, in call order, so index 0 belongs to the absent
    // file and index 1 to the array.
    ASSERT_EQ(cap.asserts.size(), 2u);
    EXPECT_NE(cap.asserts[0].find("missing.plist: missing"), std::string::npos);
    EXPECT_NE(cap.asserts[1].find("root is not a dictionary"), std::string::npos);
    files->setAssetRoot(oldRoot);
}
