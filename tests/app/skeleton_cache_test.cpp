/*
 * The tests drive SkeletonDataCache through resetAtLaunch() and createWithFile(), and judge it by
 * the trace: which settings are written, when they are flushed and what is logged, in order. Two
 * states matter and are handled apart: the table of parsed data held by the process, and the
 * settings store with its flags, slot numbers and registry of atlas names under number keys from
 * 1000. A test normally resets as a launch would, makes nodes, then compares the shortened trace.
 * Reading that trace also empties it, so each reading covers what happened since the last one or
 * since an explicit clear.
 */
#include <gtest/gtest.h>

#include "app/skeleton_cache.h"
#include "../skeleton/engine_support.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

namespace {

// A trace line as "setting KEY=VALUE", "flush", "log TEXT" or "assert TEXT".
std::string shortForm(const std::string& line) {
    // Picks one value out of a JSON line by plain text search and gives an empty string when the
    // key is absent. The search text is the key with two quotes and a colon, hence the step of
    // key.size() + 3.
    auto field = [&](const std::string& key) {
        size_t p = line.find("\"" + key + "\":");
        if (p == std::string::npos) return std::string();
        p += key.size() + 3;
        // A quoted value runs through its closing quote, which the strip below removes; a bare one
        // stops at the next comma or brace. So "value":true} gives true, and "key":"SpineIndex"
        // gives SpineIndex.
        size_t e = line[p] == '"' ? line.find('"', p + 1) + 1 : line.find_first_of(",}", p);
        std::string v = line.substr(p, e - p);
        if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
        return v;
    };
    std::string ev = field("ev");
    if (ev == "setting") return "setting " + field("key") + "=" + field("value");
    if (ev == "log" || ev == "assert") return ev + " " + field("text");
    // Other events keep just their name. That is what yields "flush", and what lets story() drop
    // the kinds it does not list.
    return ev;
}

}  // namespace

// Adds the cache's own reset and a readable trace to the engine fixture, whose `trace` and `root`
// members the tests use directly.
class SkeletonCache : public skeltest::EngineTest {
protected:
    // The table lasts as long as the process, so slots filled by an earlier test would turn this
    // test's first reads into hits.
    void SetUp() override {
        EngineTest::SetUp();
        SkeletonDataCache::forgetProcessTable();
    }
    // Returns the shortened settings, flush, log and assert lines since the trace was last
    // emptied. Calling it twice in a row gives an empty second story, so a result needed twice
    // must be kept.
    std::vector<std::string> story() {
        std::vector<std::string> out;
        for (auto& l : trace) {
            std::string s = shortForm(l);
            if (s.rfind("setting", 0) == 0 || s == "flush" || s.rfind("log", 0) == 0 || s.rfind("assert", 0) == 0)
                out.push_back(s);
        }
        trace.clear();
        return out;
    }
    skel::SkeletonAnimation* make(const char* json = "chars/fixture37.json", const char* atlas = "chars/fixture.atlas",
                                  float scale = 1) {
        return SkeletonDataCache::createWithFile(json, atlas, scale);
    }
};

TEST_F(SkeletonCache, LaunchFirstConstructionAndHitWriteTheirKeysInOrder) {
    SkeletonDataCache::resetAtLaunch();
    // With no registry in the store, the reset writes three values, each with its own flush, and
    // clears no atlas flags.
    EXPECT_EQ(story(), (std::vector<std::string>{
        "setting SpineIndex=1", "flush", "setting IsAppOpenFirsTime_Spine=false", "flush",
        "setting SpineResetData=1000", "flush"}));

    // The first construction repeats the three start values, then registers the atlas: it takes
    // slot 1 and moves SpineIndex to 2, and it takes registry number 1000 and moves SpineResetData
    // to 1001. Both counters thus hold the next free number.
    auto* first = make();
    std::vector<std::string> s = story();
    // The reader's own notes are not part of the cache's story.
    s.erase(std::remove_if(s.begin(), s.end(), [](auto& l) { return l.find("Skeleton ") != std::string::npos; }), s.end());
    EXPECT_EQ(s, (std::vector<std::string>{
        "setting SpineIndex=1", "flush", "setting IsAppOpenFirsTime_Spine=true", "flush",
        "setting SpineResetData=1000", "flush",
        "log chars/fixture.atlas Created From File ",
        "setting SpineDataFlag_chars/fixture.atlas=true", "flush",
        "setting SpineDataIndexNumber_chars/fixture.atlas=1", "flush",
        "log FileName ==> chars/fixture.atlas", "log IndexNumber ==> 1",
        "setting SpineIndex=2", "flush",
        "setting 1000=chars/fixture.atlas", "flush",
        "setting SpineResetData=1001", "flush"}));
    EXPECT_EQ(SkeletonDataCache::slot(1).get(), first->getSkeletonData());
    EXPECT_EQ(SkeletonDataCache::slot(2).get(), skel::SkeletonData::empty().get());  // a placeholder

    // The same atlas again is a hit: log lines but no setting and no flush, and the very same data
    // object.
    auto* second = make();
    EXPECT_EQ(story(), (std::vector<std::string>{
        "log chars/fixture.atlas Created From Cache Animations ", "log FileName ==> chars/fixture.atlas",
        "log IndexNumber ==> 1"}));
    EXPECT_EQ(second->getSkeletonData(), first->getSkeletonData());

    // Two nodes over one data pose independently.
    first->setAnimation(0, "walk", false);
    // After one second of "walk" the first node's hip stands at 180. The second has no animation
    // set and stays at 90, so the pose belongs to the node and not to the shared data.
    first->updateSkeleton(1);
    second->updateSkeleton(1);
    EXPECT_NEAR(first->findBone("hip")->rotation, 180, 1e-3);
    EXPECT_NEAR(second->findBone("hip")->rotation, 90, 1e-3);
}

TEST_F(SkeletonCache, TheAtlasAloneIsTheKey) {
    SkeletonDataCache::resetAtLaunch();
    auto* first = make("chars/fixture37.json", "chars/fixture.atlas", 1);
    auto* other = make("chars/fixture38.json", "chars/fixture.atlas", 3);  // other file, other scale
    EXPECT_EQ(other->getSkeletonData(), first->getSkeletonData());
    // The hash still names the first file, so neither the second JSON path nor the scale of 3 had
    // any effect on the hit.
    EXPECT_EQ(other->getSkeletonData()->hash, "fixture37");
    auto* distinct = make("fixture38.json", "fixture.atlas", 1);  // another name: another entry
    EXPECT_NE(distinct->getSkeletonData(), first->getSkeletonData());
    // The second entry gets slot 2 and registry number 1001, one further than the first in both
    // counts.
    EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("SpineDataIndexNumber_fixture.atlas"), 2);
    EXPECT_EQ(eng::SettingsStore::getInstance()->getStringForKey("1001"), "fixture.atlas");
}

TEST_F(SkeletonCache, CachedDataOutlivesItsNodes) {
    SkeletonDataCache::resetAtLaunch();
    auto* first = make();
    // The extra reference is given back before the pool is drained, so the test itself does not
    // keep the node alive. What remains of the data is held by the cache.
    first->retain();
    const skel::SkeletonData* data = first->getSkeletonData();
    first->release();
    eng::AutoreleasePool::drain();
    auto* again = make();
    EXPECT_EQ(again->getSkeletonData(), data);
    // Reading a duration through the pointer shows the data is still usable, beyond having the
    // same address.
    EXPECT_FLOAT_EQ(again->getSkeletonData()->findAnimation("walk")->getDuration(), 2);
}

TEST_F(SkeletonCache, ARestartParsesAgainFromSlotOne) {
    SkeletonDataCache::resetAtLaunch();
    make();
    make("fixture37.json", "fixture.atlas");
    // A new process: no table, the store as the last run left it.
    SkeletonDataCache::forgetProcessTable();
    trace.clear();
    SkeletonDataCache::resetAtLaunch();
    auto s = story();
    // Each registered atlas takes three lines in registry order: its name, its flag set to false,
    // and a flush. Two atlases make the six lines compared here; the counters follow.
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + 6),
              (std::vector<std::string>{"log chars/fixture.atlas", "setting SpineDataFlag_chars/fixture.atlas=false",
                                        "flush", "log fixture.atlas", "setting SpineDataFlag_fixture.atlas=false",
                                        "flush"}));
    auto* node = make("fixture37.json", "fixture.atlas");
    // This atlas had slot 2 in the last run. Numbering starts over after the reset, so whichever
    // atlas comes first now gets slot 1.
    EXPECT_EQ(SkeletonDataCache::slot(1).get(), node->getSkeletonData());
    EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("SpineIndex"), 2);
}

TEST_F(SkeletonCache, FirstRunResetReadsNoRegistry) {
    SkeletonDataCache::resetAtLaunch();
    EXPECT_EQ(story().size(), 6u);
}

// Mended: a corrupted end of the registry stops at the first number without an entry.
TEST_F(SkeletonCache, ResetStopsAtTheFirstMissingRegistryEntry) {
    auto* store = eng::SettingsStore::getInstance();
    store->setStringForKey("1000", "a.atlas");
    store->setStringForKey("1001", "b.atlas");
    // The end claims over two billion entries while just 1000 and 1001 exist. Without the stop at
    // 1002 the reset would walk all those numbers.
    store->setIntegerForKey("SpineResetData", 2147483647);
    trace.clear();
    SkeletonDataCache::resetAtLaunch();
    auto s = story();
    // Two entries of three lines, then three counters with their flushes. Index 3 therefore opens
    // the second entry and index 6 the counters.
    ASSERT_EQ(s.size(), 6u + 6u);
    EXPECT_EQ(s[3], "log b.atlas");
    EXPECT_EQ(s[6], "setting SpineIndex=1");
}

// Mended: a slot number past the table is never written; the node gets its own data.
TEST_F(SkeletonCache, AFullTableHandsOutUncachedData) {
    SkeletonDataCache::resetAtLaunch();
    make();
    // Puts the next free slot at the table's size, one past the last index, without having to fill
    // the table.
    eng::SettingsStore::getInstance()->setIntegerForKey("SpineIndex", SkeletonDataCache::kSlotCount);
    trace.clear();
    auto* node = make("fixture37.json", "fixture.atlas");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getSkeletonData()->animations.size(), 2u);
    auto s = story();
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](auto& l) { return l.find("cache is full") != std::string::npos; }));
    EXPECT_FALSE(eng::SettingsStore::getInstance()->hasKey("SpineDataFlag_fixture.atlas"));
    // The first atlas took 1000, so 1001 is the number this one would have used had it been
    // registered.
    EXPECT_FALSE(eng::SettingsStore::getInstance()->hasKey("1001"));
    EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("SpineIndex"), SkeletonDataCache::kSlotCount);

    // Later atlases past the end: read again each time, said once, nothing written.
    auto* again = make("fixture37.json", "fixture.atlas");
    // The earlier node is still alive here, so a different address means a second parse rather
    // than reused memory.
    EXPECT_NE(again->getSkeletonData(), node->getSkeletonData());
    s = story();
    EXPECT_EQ(s, (std::vector<std::string>{"log fixture.atlas Created From File "}));
}

// Mended: a hit whose slot holds no parsed data (placeholder, empty, another atlas's) is a miss.
TEST_F(SkeletonCache, AStaleHitReadsTheFiles) {
    SkeletonDataCache::resetAtLaunch();
    make("fixture37.json", "fixture.atlas");  // slot 1
    // Slot 1 does hold parsed data, but that of fixture.atlas. The test has put nothing in the
    // other numbers, and some cannot be a table index at all.
    struct Case { int slot; } cases[] = {{5}, {150}, {0}, {-3}, {100000}, {1}};
    auto* store = eng::SettingsStore::getInstance();
    for (auto& c : cases) {
        // The flag and the slot number together make the cache believe in a hit, so both are
        // forged by hand.
        store->setBoolForKey("SpineDataFlag_chars/fixture.atlas", true);
        store->setIntegerForKey("SpineDataIndexNumber_chars/fixture.atlas", c.slot);
        trace.clear();
        auto* node = make();
        ASSERT_TRUE(node) << c.slot;
        EXPECT_EQ(node->getSkeletonData()->animations.size(), 2u) << c.slot;
        EXPECT_NE(node->getSkeletonData(), SkeletonDataCache::slot(1).get()) << c.slot;
        auto s = story();
        EXPECT_TRUE(std::find(s.begin(), s.end(), "log chars/fixture.atlas Created From File ") != s.end()) << c.slot;
        // Table and registry start over, so that fixture.atlas sits in slot 1 again for the next
        // number.
        SkeletonDataCache::forgetProcessTable();
        SkeletonDataCache::resetAtLaunch();
        make("fixture37.json", "fixture.atlas");
    }
}

// Mended: unreadable files are reported, register nothing, and give an empty skeleton.
TEST_F(SkeletonCache, UnreadableFilesRegisterNothing) {
    SkeletonDataCache::resetAtLaunch();
    write("chars/broken.json", "{\"bones\": [");
    struct Case { const char* json; const char* atlas; const char* error; } cases[] = {
        {"chars/fixture37.json", "chars/missing.atlas", "assert Error reading atlas file."},
        {"chars/missing.json", "chars/fixture.atlas", "assert Error reading skeleton data file."},
        {"chars/broken.json", "chars/fixture.atlas", "assert Invalid JSON"},
    };
    for (auto& c : cases) {
        // That construction writes the start values, and the trace is cleared after it. Any
        // setting line found later would then come from the failed read itself.
        make("x.json", "x.atlas");  // the first construction of the process happens here
        trace.clear();
        auto* node = make(c.json, c.atlas);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->getSkeletonData()->animations.empty());
        // An empty skeleton has no "walk", so the call gives null and the node can still be used.
        EXPECT_EQ(node->setAnimation(0, "walk", true), nullptr);
        auto s = story();
        ASSERT_FALSE(s.empty()) << c.json;
        EXPECT_EQ(s[0].rfind(c.error, 0), 0u) << s[0];
        EXPECT_NE(s[0].find(c.json), std::string::npos) << "the line names the files: " << s[0];
        EXPECT_NE(s[0].find(c.atlas), std::string::npos) << s[0];
        EXPECT_FALSE(std::any_of(s.begin(), s.end(), [](auto& l) { return l.rfind("setting", 0) == 0; })) << c.json;
        // A failed read is remembered: the next node of the pair neither reads nor reports.
        trace.clear();
        auto* again = make(c.json, c.atlas);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->getSkeletonData()->animations.empty());
        s = story();
        EXPECT_FALSE(std::any_of(s.begin(), s.end(), [](auto& l) { return l.rfind("assert", 0) == 0; })) << c.json;
    }
}

// The cache's keys only index this process's table: each call's flushes reach the file as one
// write, so a store that cannot be written says so once a call, not once a key.
TEST_F(SkeletonCache, EachCallsFlushesAreOneWrite) {
    write("in-the-way", "a file where the data folder should be");
    auto* store = eng::SettingsStore::getInstance();
    store->open((root / "in-the-way" / "store").string());
    // A registry of two entries written by hand; the end, 1002, is one past the last number used.
    store->setStringForKey("1000", "chars/fixture.atlas");
    store->setStringForKey("1001", "fixture.atlas");
    store->setIntegerForKey("SpineResetData", 1002);
    // Counts the failed saves since the last call, because story() empties the trace as it reads.
    auto failures = [&] {
        int n = 0;
        for (const std::string& l : story())
            if (l.rfind("log cannot save the settings store", 0) == 0) ++n;
        return n;
    };
    trace.clear();
    SkeletonDataCache::resetAtLaunch();  // two flags and three counters, six flushes
    EXPECT_EQ(failures(), 1);
    // Three flushes come from the start values and five from the registration: flag, slot number,
    // SpineIndex, registry entry and SpineResetData.
    make();  // the first construction and a registration, eight flushes
    EXPECT_EQ(failures(), 1);
    make();  // a hit flushes nothing
    EXPECT_EQ(failures(), 0);
    // The store is shared by the whole process, so it is pointed away from the unwritable path
    // before the test ends.
    store->open((root / "data" / "store").string());
}
