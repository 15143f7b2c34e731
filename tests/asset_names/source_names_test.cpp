// The name scanner on small sources: which literals are names, how families are written, and
// what the check says about each kind of use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/assets/source_names.h"

namespace {

// Reduces a scan to the written form of each use, in the order found. The file name is arbitrary,
// as these cases do not look at it.
std::vector<std::string> written(const std::string& source) {
    std::vector<std::string> out;
    for (const auto& u : assetnames::scanSource(source, "x.cpp")) out.push_back(u.written);
    return out;
}

// The names must match in number and order as well as in text; an empty list means the source
// holds no asset name.
struct ScanCase {
    const char* what;
    const char* source;
    std::vector<std::string> names;
};

TEST(ScanSource, FindsNamesAndSkipsWhatIsNotOne) {
    // A printf family keeps its placeholders as written, while each non-literal operand of a
    // concatenation becomes one "*". So "Drink_Cup_", a call, "_", a variable and ".png" give
    // "Drink_Cup_*_*.png", and folder + name + ".mp3" gives "**.mp3". An extension standing alone,
    // with nothing joined to it, yields no name. A directive is skipped together with its
    // backslash continuation lines.
    const ScanCase cases[] = {
        {"plain names of every kind", R"(f("A.png"); g("B C.mp3", "p.plist"); h("s.json", "s.atlas");)",
         {"A.png", "B C.mp3", "p.plist", "s.json", "s.atlas"}},
        {"other literals", R"(log("%s Created From File "); open("settings.store"); x = "Image";)", {}},
        {"comments", "// \"A.png\"\n/* \"B.png\" */ f(\"C.png\"); /**/", {"C.png"}},
        {"#include and other directives", "#include \"app/a.json\"\n#define X \"b.png\" \\\n \"c.png\"\nf(\"d.png\");",
         {"d.png"}},
        {"char literals with quotes", R"(c = '"'; f("A.png"); d = '\''; g("B.png");)", {"A.png", "B.png"}},
        {"escaped quote inside a literal", R"(f("say \"hi\" A.png"); g("B.png");)", {"say \"hi\" A.png", "B.png"}},
        {"adjacent literals join", R"(f("Panda_" "Front.json");)", {"Panda_Front.json"}},
        {"raw and prefixed literals", R"x(f(R"(raw (1).png)"); g(u8"U.mp3"); h(L"W.png");)x",
         {"raw (1).png", "U.mp3", "W.png"}},
        {"digit separators are no char literals", R"(n = 1'000; f("A.png"); m = 2'0;)", {"A.png"}},
        {"an extension alone is a suffix test", R"(if (endsWith(n, ".png")) f("A.png");)", {"A.png"}},
        {"printf families", R"(snprintf(b, n, "heart_1 (%u).png", k); f("Sound_Text_%d_%d.png");)",
         {"heart_1 (%u).png", "Sound_Text_%d_%d.png"}},
        {"concatenation with to_string",
         R"(std::string file(int n) { return "Setting_Panel_" + std::to_string(n) + ".png"; })",
         {"Setting_Panel_*.png"}},
        {"concatenation through std::string and members",
         R"(a = std::string("Drink_Cup_") + names[i].c_str() + "_" + x + ".png";)", {"Drink_Cup_*_*.png"}},
        {"a chain with no fixed text", R"(load(folder + name + ".mp3");)", {"**.mp3"}},
        {"names on later lines", "\n\nf(\"A.png\");", {"A.png"}},
    };
    for (const ScanCase& c : cases) EXPECT_EQ(written(c.source), c.names) << c.what;
}

TEST(ScanSource, ReportsTheLineOfTheNamingLiteral) {
    auto uses = assetnames::scanSource("a();\n/* two\nlines */\nf(\"Bird\"\n  \".json\");\n", "hub/x.cpp");
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].file, "hub/x.cpp");
    EXPECT_EQ(uses[0].line, 4);
    EXPECT_EQ(uses[0].written, "Bird.json");
}

TEST(ScanSource, UnterminatedInputEndsTheScanCleanly) {
    // Each input stops inside an open construct: a string, a comment, a raw string, a char literal
    // and an escape. What the scan returns is not checked, only that it comes back.
    for (const char* s : {"f(\"A.png", "/* A.png", "R\"x(A.png", "'", "\"\\"}) {
        EXPECT_NO_FATAL_FAILURE(assetnames::scanSource(s, "x.cpp")) << s;
    }
}

// A source with exactly one name use, a candidate file name, and whether the use may stand for
// that file.
struct MatchCase {
    const char* source;
    const char* name;
    bool fits;
};

// A use knows more about its holes than its written form shows. Both std::to_string(n) and a plain
// variable are written as "*", yet the first takes only digits and so rejects "X_a.png", while the
// second accepts "X_a b.png". A %s hole may span underscores, "%%" stands for one percent sign,
// and a name without holes compares case-sensitively.
TEST(NameUse, FamiliesFitOnlyTheNamesTheirHolesAllow) {
    const MatchCase cases[] = {
        {R"(f("Main_Leaf_%d.png");)", "Main_Leaf_3.png", true},
        {R"(f("Main_Leaf_%d.png");)", "Main_Leaf_12.png", true},
        {R"(f("Main_Leaf_%d.png");)", "Main_Leaf_.png", false},     // a hole is never empty
        {R"(f("Main_Leaf_%d.png");)", "Main_Leaf_x.png", false},    // %d is digits
        {R"(f("Main_Leaf_%d.png");)", "Main_Leaf_3.mp3", false},
        {R"(f("heart_1 (%u).png");)", "heart_1 (5).png", true},
        {R"(f("Sound_Text_%d_%d.png");)", "Sound_Text_4_1.png", true},
        {R"(f("Sound_Text_%d_%d.png");)", "Sound_Text_4.png", false},
        {R"(f("Common_%s.mp3");)", "Common_0_idle.mp3", true},      // %s is anything
        {R"(f("100%%_%02d.png");)", "100%_07.png", true},
        {R"(f("X_" + std::to_string(n) + ".png");)", "X_33.png", true},
        {R"(f("X_" + std::to_string(n) + ".png");)", "X_a.png", false},
        {R"(f("X_" + name + ".png");)", "X_a b.png", true},
        {R"(f("Splash.png");)", "Splash.png", true},
        {R"(f("Splash.png");)", "splash.png", false},
    };
    for (const MatchCase& c : cases) {
        auto uses = assetnames::scanSource(c.source, "x.cpp");
        // Stops the test before uses[0] is read from an empty list, and makes sure the source did
        // not yield a second name.
        ASSERT_EQ(uses.size(), 1u) << c.source;
        EXPECT_EQ(uses[0].matches(c.name), c.fits) << c.source << " vs " << c.name;
    }
}

// A manifest just large enough for the check cases: a picture that belongs to a numbered family, a
// plain picture, a sound with a space in its name, and a skeleton whose one entry covers three
// files (JSON, atlas and page).
manifest::Manifest tinyManifest() {
    std::vector<manifest::Problem> problems;
    manifest::Manifest m = manifest::parse(
        "image\tMain_Leaf_1.png\n"
        "image\tSplash.png\n"
        "sound\tOther button.mp3\tduration=0.5\tkind=effect\n"
        "skeleton\tBird.json\tatlas=Bird.atlas\tpage=Bird.png\n"
        "anim\tFly\tduration=1\n",
        problems);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns a manifest.
    EXPECT_TRUE(problems.empty());
    return m;
}

// The problems are compared as whole lines, including file and line number, so a change to the
// wording of the check has to be repeated here. An empty list means every use is covered.
struct CheckCase {
    const char* what;
    const char* source;
    std::vector<std::string> problems;
};

TEST(Check, NamesEveryUseTheManifestDoesNotCover) {
    // "%s.mp3" has no fixed text before its extension, like the "*.png" of the last case. That one
    // has no exemption and is reported as impossible to check, while this one passes.
    const std::vector<assetnames::Exemption> exempt = {{"%s.mp3", "", "optional"}};
    // A family is covered as soon as one entry fits it: "Main_Leaf_%d.png" passes through
    // Main_Leaf_1.png alone, while "Main_Tree_%d.png" fits nothing. In the second case only the
    // missing name is reported, with the 2 of its own line.
    const CheckCase cases[] = {
        {"plain names, skeleton files and page included",
         R"(f("Splash.png", "Other button.mp3", "Bird.json", "Bird.atlas", "Bird.png");)", {}},
        {"a plain name missing", "f(\"Splash.png\");\nf(\"Splash2.png\");",
         {"a.cpp:2: \"Splash2.png\" is not in the manifest"}},
        {"names compare exactly", R"(f("other button.mp3");)", {"a.cpp:1: \"other button.mp3\" is not in the manifest"}},
        {"a family with an entry", R"(f("Main_Leaf_%d.png");)", {}},
        {"a family with none", R"(f("Main_Tree_%d.png");)", {"a.cpp:1: family \"Main_Tree_%d.png\" matches no manifest entry"}},
        {"an exempt family", R"(snprintf(b, n, "%s.mp3", s);)", {}},
        {"a family with no stem",
         R"(f(name + ".png");)",
         {"a.cpp:1: \"*.png\" is built from no fixed name and cannot be checked; name it in full or exempt it"}},
    };
    const manifest::Manifest m = tinyManifest();
    for (const CheckCase& c : cases) {
        EXPECT_EQ(assetnames::check(assetnames::scanSource(c.source, "a.cpp"), m, exempt), c.problems) << c.what;
    }
}

// An exemption, the file and source of a single use, and whether the exemption should cover that
// use.
struct ExemptCase {
    assetnames::Exemption exemption;
    const char* file;
    const char* source;
    bool covered;
};

// An exemption is matched against the written form of a use, not against file names.
// "Common_*.mp3" covers "Common_0_*.mp3" and "Common_%d_%s.mp3", but not "*.mp3", which lacks the
// stem, nor "Common.mp3", which lacks the underscore. "%s.mp3" does not cover "%d.mp3". An
// exemption naming p/run.cpp does not reach the same expression in p/other.cpp.
TEST(Exemption, CoversOnlyItsOwnFormAndFile) {
    const ExemptCase cases[] = {
        {{"%s.mp3", "", ""}, "a.cpp", R"(f("%s.mp3");)", true},
        {{"%s.mp3", "", ""}, "a.cpp", R"(f("%d.mp3");)", false},
        {{"Common_*.mp3", "", ""}, "a.cpp", R"(f("Common_0_" + lower(n) + ".mp3");)", true},
        {{"Common_*.mp3", "", ""}, "a.cpp", R"(f("Common_%d_%s.mp3");)", true},
        {{"Common_*.mp3", "", ""}, "a.cpp", R"(f(name + ".mp3");)", false},
        {{"Common_*.mp3", "", ""}, "a.cpp", R"(f("Common.mp3");)", false},
        {{"Image_Save.png", "", ""}, "b/c.cpp", R"(f("Image_Save.png");)", true},
        {{"**.png", "p/run.cpp", ""}, "p/run.cpp", R"(f(dir + name + ".png");)", true},
        {{"**.png", "p/run.cpp", ""}, "p/other.cpp", R"(f(dir + name + ".png");)", false},
    };
    for (const ExemptCase& c : cases) {
        // The scan is given the case's own file name, since the use carries it and covers() takes
        // it into account.
        auto uses = assetnames::scanSource(c.source, c.file);
        ASSERT_EQ(uses.size(), 1u) << c.source;
        EXPECT_EQ(c.exemption.covers(uses[0]), c.covered) << c.exemption.written << " / " << c.file << ": " << c.source;
    }
}

}  // namespace
