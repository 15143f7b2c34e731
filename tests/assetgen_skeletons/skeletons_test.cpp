// The skeletons of the placeholder pack: what the generator writes for the manifest, and that
// the committed files are exactly that.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/assetgen/skeletons/atlas.h"
#include "tools/assetgen/skeletons/characters.h"
#include "tools/assetgen/skeletons/preview.h"
#include "tools/assetgen/skeletons/skeletons.h"
#include "tools/assets/manifest.h"

#include "engine/base/log.h"
#include "skeleton/animation.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

namespace {

const std::string kAssets = std::string(WARDLEBEE_SOURCE_DIR) + "/assets";

manifest::Manifest packManifest() {
    std::vector<manifest::Problem> problems;
    manifest::Manifest m = manifest::load(kAssets + "/manifest.txt", problems);
    EXPECT_TRUE(problems.empty()) << problems.front().text;
    return m;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The manifest's skeletons, built once for the whole file.
struct Built {
    const manifest::Entry* entry;
    skelgen::SkeletonFiles files;
    skelgen::Rig rig;
};

const std::vector<Built>& builtPack() {
    static const manifest::Manifest m = packManifest();
    static const std::vector<Built> built = [] {
        std::vector<Built> out;
        for (const manifest::Entry* e : m.ofKind(manifest::Kind::Skeleton)) {
            Built b{e, {}, {}};
            std::vector<std::string> problems;
            EXPECT_TRUE(skelgen::buildSkeleton(*e, b.files, problems)) << e->name << ": " << problems.front();
            EXPECT_TRUE(skelgen::buildRig(*e, b.rig, problems)) << e->name;
            out.push_back(std::move(b));
        }
        return out;
    }();
    return built;
}

double lastKeyTime(const rapidjson::Value& anim) {
    double last = 0;
    for (const char* group : {"bones", "slots"}) {
        if (!anim.HasMember(group)) continue;
        for (auto& target : anim[group].GetObject())
            for (auto& timeline : target.value.GetObject())
                for (auto& key : timeline.value.GetArray())
                    last = std::max(last, key["time"].GetDouble());
    }
    return last;
}

TEST(SkeletonPack, EveryManifestSkeletonIsDrawn) {
    std::set<std::string> wanted;
    for (const Built& b : builtPack()) wanted.insert(b.entry->name);
    EXPECT_EQ(wanted, (std::set<std::string>{"Panda_Front.json", "Panda_Back.json", "Panda_Side.json",
                                              "panda_Female_front.json", "Panda_Female_Side.json",
                                              "Panda_Face.json", "Bird.json"}));
}

// The JSON holds the manifest's animations in its order, each lasting exactly its duration,
// and its slots and skin; the atlas names the page and a region for every attachment.
TEST(SkeletonPack, JsonAndAtlasHoldWhatTheManifestAsks) {
    for (const Built& b : builtPack()) {
        SCOPED_TRACE(b.entry->name);
        rapidjson::Document doc;
        doc.Parse(b.files.json.c_str());
        ASSERT_FALSE(doc.HasParseError());
        EXPECT_EQ(std::string(doc["skeleton"]["spine"].GetString()).substr(0, 2), "3.");

        const auto& anims = doc["animations"];
        ASSERT_EQ(anims.MemberCount(), b.entry->anims.size());
        size_t i = 0;
        for (auto& a : anims.GetObject()) {
            EXPECT_EQ(a.name.GetString(), b.entry->anims[i].name);
            EXPECT_NEAR(lastKeyTime(a.value), b.entry->anims[i].duration, 1e-9) << a.name.GetString();
            ++i;
        }

        std::set<std::string> slots;
        for (auto& s : doc["slots"].GetArray()) slots.insert(s["name"].GetString());
        for (const std::string& s : b.entry->slots) EXPECT_TRUE(slots.count(s)) << s;
        ASSERT_TRUE(doc["skins"].IsArray());
        EXPECT_STREQ(doc["skins"][0]["name"].GetString(), "default");

        EXPECT_EQ(b.files.atlas.substr(0, b.entry->page.size() + 2), "\n" + b.entry->page + "\n");
        for (auto& slot : doc["skins"][0]["attachments"].GetObject())
            for (auto& at : slot.value.GetObject())
                EXPECT_NE(b.files.atlas.find("\n" + std::string(at.name.GetString()) + "\n  rotate"), std::string::npos)
                    << at.name.GetString();
        EXPECT_TRUE(std::vector<uint8_t>(b.files.page.begin(), b.files.page.begin() + 4) == (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    }
}

TEST(SkeletonPack, SameManifestSameBytes) {
    for (const Built& b : builtPack()) {
        skelgen::SkeletonFiles again;
        std::vector<std::string> problems;
        ASSERT_TRUE(skelgen::buildSkeleton(*b.entry, again, problems));
        EXPECT_EQ(again.json, b.files.json) << b.entry->name;
        EXPECT_EQ(again.atlas, b.files.atlas) << b.entry->name;
        EXPECT_TRUE(again.page == b.files.page) << b.entry->page;
    }
}

// The committed pack is what the generator makes now: a change to the characters that was not
// regenerated (or a hand edit of a generated file) shows up here.
TEST(SkeletonPack, CommittedFilesAreUpToDate) {
    for (const Built& b : builtPack()) {
        EXPECT_TRUE(readFile(kAssets + "/" + b.entry->name) == b.files.json) << b.entry->name;
        EXPECT_TRUE(readFile(kAssets + "/" + b.entry->atlas) == b.files.atlas) << b.entry->atlas;
        const std::string page = readFile(kAssets + "/" + b.entry->page);
        EXPECT_TRUE(std::vector<uint8_t>(page.begin(), page.end()) == b.files.page) << b.entry->page;
    }
}

// Poses stay where the game puts them: feet at the origin in the setup pose, nothing flying
// far off, and the loops the game plays over and over end where they began.
TEST(SkeletonPack, PosesStayOnTheirFeetAndLoopsClose) {
    const std::set<std::string> looped = {"Idle", "Walk_EB", "Stair_up_Quick", "Finish_Idle",
                                          "Vertigo_Drop_Down", "Right", "Silent_2",
                                          "Stair_Down_Idle_EB", "Bow fishing_2"};
    for (const Built& b : builtPack()) {
        SCOPED_TRACE(b.entry->name);
        const skelgen::Box setup = skelgen::poseBounds(b.rig, skelgen::posePose(b.rig, nullptr, 0));
        EXPECT_NEAR(setup.minY, 0, 12);
        EXPECT_GT(setup.maxY, 300);
        for (const skelgen::Animation& a : b.rig.animations) {
            for (int i = 0; i <= 10; ++i) {
                const auto box = skelgen::poseBounds(b.rig, skelgen::posePose(b.rig, &a, a.duration * i / 10));
                EXPECT_GT(box.minY, -80) << a.name << " at " << i;
                // Room for what rises above a character now and then (steam, dizzy stars).
                EXPECT_LT(box.maxY - box.minY, 1.35 * (setup.maxY - setup.minY) + 160) << a.name;
                EXPECT_LT(std::fabs(box.minX + box.maxX) / 2, 320) << a.name;
            }
            if (!looped.count(a.name)) continue;
            // Attachments may change on the last frame (a breath, a blink); the bones must meet.
            const auto first = skelgen::posePose(b.rig, &a, 0), last = skelgen::posePose(b.rig, &a, a.duration);
            for (const auto& p : first)
                for (const auto& q : last) {
                    if (p.slot != q.slot) continue;
                    EXPECT_NEAR(p.tx, q.tx, 0.5) << a.name << " " << p.slot;
                    EXPECT_NEAR(p.ty, q.ty, 0.5) << a.name << " " << p.slot;
                    EXPECT_NEAR(p.a, q.a, 0.01) << a.name << " " << p.slot;
                    EXPECT_NEAR(p.d, q.d, 0.01) << a.name << " " << p.slot;
                }
        }
    }
}

// What the game relies on beyond names: the cup appears only while drinking, the bottle only
// while eating, and the purple face is left to the game.
TEST(SkeletonPack, PropsAndOverlaysBehave) {
    auto shown = [](const skelgen::Rig& rig, const std::string& anim, double f, const std::string& slot) {
        for (const skelgen::Animation& a : rig.animations)
            if (a.name == anim)
                for (const auto& p : skelgen::posePose(rig, &a, a.duration * f))
                    if (p.slot == slot) return true;
        return false;
    };
    for (const Built& b : builtPack()) {
        if (b.entry->name == "Panda_Front.json") {
            EXPECT_FALSE(shown(b.rig, "Idle", 0.5, "glass _2 - Copy - Copy"));
            EXPECT_TRUE(shown(b.rig, "Drink", 0.5, "glass _2 - Copy - Copy"));
            EXPECT_TRUE(shown(b.rig, "Bottle_Eating", 0.5, "bottle"));
            EXPECT_FALSE(shown(b.rig, "Bottle_Eating", 1.0, "bottle"));
        }
        if (b.entry->name == "Panda_Face.json") {
            EXPECT_FALSE(shown(b.rig, "Idle", 0.5, "Face_Purpul"));
            EXPECT_TRUE(shown(b.rig, "Hot_1", 0.5, "Face_Red"));
            EXPECT_FALSE(shown(b.rig, "Idle", 0.5, "Face_Red"));
            for (const skelgen::Animation& a : b.rig.animations) EXPECT_FALSE(a.colors.count("Face_Purpul")) << a.name;
        }
    }
}

// A manifest that asks for what the characters lack is refused with a line naming it, and no
// files are made.
TEST(SkeletonPack, RefusesWhatItCannotMake) {
    struct Case {
        const char* why;
        manifest::Entry entry;
        const char* expected;
    };
    auto entry = [](const char* json) {
        manifest::Entry e;
        e.kind = manifest::Kind::Skeleton;
        e.name = json;
        e.atlas = "X.atlas";
        e.page = "X.png";
        e.anims = {{"Idle", 1.0}};
        e.skins = {"default"};
        return e;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown character", entry("Dragon.json"), "Dragon.json: no character"});
    cases.push_back({"unknown animation", entry("Bird.json"), "no motion for animation \"Fly\""});
    cases.back().entry.anims.push_back({"Fly", 1.0});
    cases.push_back({"missing slot", entry("Panda_Back.json"), "has no slot \"glass\""});
    cases.back().entry.slots = {"glass"};
    cases.push_back({"other skin", entry("Panda_Side.json"), "not \"winter\""});
    cases.back().entry.skins.push_back("winter");
    cases.push_back({"zero duration", entry("Panda_Face.json"), "needs a positive duration"});
    cases.back().entry.anims[0].duration = 0;
    for (const Case& c : cases) {
        skelgen::SkeletonFiles files;
        std::vector<std::string> problems;
        EXPECT_FALSE(skelgen::buildSkeleton(c.entry, files, problems)) << c.why;
        ASSERT_EQ(problems.size(), 1u) << c.why;
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.why << ": " << problems[0];
        EXPECT_TRUE(files.json.empty() && files.page.empty()) << c.why;
    }
}

// Every animation sets the whole pose by itself: a runtime that keeps what the last animation
// left behind shows the same as one that resets to the setup pose.
TEST(RigCompletion, AnimationsSetEveryChannelAnyOtherKeys) {
    skelgen::Rig rig;
    rig.bones = {{"root", "", 0, 0, 0, 1, 1, 0}, {"arm", "root", 10, 0, 0, 1, 1, 0}};
    rig.regions = {{"paw", 4, 4, {}}, {"tint", 4, 4, {}}};
    rig.slots = {{"paw", "arm", "paw", {}}, {"tint", "root", "tint", {255, 255, 255, 0}}};
    rig.attachments = {{"paw", "paw", 0, 0, 0}, {"tint", "tint", 0, 0, 0}};
    rig.gameColourSlots = {"tint"};
    rig.animations = {{"Wave", 2.0, {}, {}, {}}, {"Rest", 1.5, {}, {}, {}}};
    skelgen::Keyer wave(rig.animations[0]);
    wave.rotate("arm", {{0, 0}, {0.5, 90}, {1, 0}});
    wave.attach("paw", {{0.5, ""}});
    completeAnimations(rig);

    const skelgen::Animation& rest = rig.animations[1];
    const auto& rot = rest.bones.at({"arm", skelgen::Channel::Rotate});
    EXPECT_EQ(rot.front().x, 0);
    EXPECT_EQ(rot.back().time, 1.5);
    EXPECT_EQ(rest.attachments.at("paw").front().name, "paw");
    EXPECT_FALSE(rest.colors.count("tint"));
    // The late attachment key of "Wave" now starts from the setup attachment at 0.
    EXPECT_EQ(rig.animations[0].attachments.at("paw").front().time, 0);
    EXPECT_TRUE(skelgen::validateRig(rig).empty());

    skelgen::Keyer bad(rig.animations[1]);
    bad.colour("tint", {{0, {}}, {1, {}}});
    bad.rotate("ghost", {{0, 0}, {1, 5}});
    const auto problems = skelgen::validateRig(rig);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("ghost"), std::string::npos);
    EXPECT_NE(problems[1].find("tint, which the game sets"), std::string::npos);
}

TEST(AtlasPacking, RegionsDoNotOverlapAndFitThePage) {
    std::vector<skelgen::Region> regions;
    for (int i = 0; i < 40; ++i) regions.push_back({"r" + std::to_string(i), 30 + (i * 37) % 200, 20 + (i * 53) % 180, {}});
    const skelgen::Page page = skelgen::packRegions(regions);
    ASSERT_GT(page.width, 0);
    for (size_t i = 0; i < page.placements.size(); ++i) {
        const auto& a = page.placements[i];
        EXPECT_EQ(a.name, regions[i].name);
        EXPECT_LE(a.x + a.width, page.width);
        EXPECT_LE(a.y + a.height, page.height);
        for (size_t j = i + 1; j < page.placements.size(); ++j) {
            const auto& b = page.placements[j];
            const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart) << a.name << " " << b.name;
        }
    }
    EXPECT_EQ(skelgen::packRegions({{"huge", 5000, 10, {}}}).width, 0);
}

// The game's own runtime reads every committed skeleton without a word of complaint and sees
// the manifest's animations at their durations, its slots and the default skin.
TEST(SkeletonPack, GameRuntimeLoadsEveryCommittedSkeleton) {
    std::vector<std::string> complaints;
    eng::setLogSink([&](eng::LogKind, const std::string& line) { complaints.push_back(line); });
    for (const Built& b : builtPack()) {
        SCOPED_TRACE(b.entry->name);
        std::string error;
        std::shared_ptr<const skel::Atlas> atlas = skel::Atlas::parse(readFile(kAssets + "/" + b.entry->atlas), &error);
        ASSERT_TRUE(atlas) << error;
        skel::SkeletonJson reader(atlas);
        auto data = reader.readSkeletonData(readFile(kAssets + "/" + b.entry->name), b.entry->name);
        ASSERT_TRUE(data) << reader.getError();
        ASSERT_EQ(data->animations.size(), b.entry->anims.size());
        for (size_t i = 0; i < data->animations.size(); ++i) {
            EXPECT_EQ(data->animations[i]->getName(), b.entry->anims[i].name);
            EXPECT_NEAR(data->animations[i]->getDuration(), b.entry->anims[i].duration, 1e-5);
        }
        for (const std::string& s : b.entry->slots) EXPECT_GE(data->findSlot(s), 0) << s;
        EXPECT_NE(data->findSkin("default"), nullptr);
    }
    eng::setLogSink({});
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// WARDLEBEE_SKELETON_SHEETS=DIR writes a contact sheet per skeleton (every animation in five
// poses), for looking at the art; it checks nothing.
TEST(SkeletonPack, SheetsOnRequest) {
    const char* dir = std::getenv("WARDLEBEE_SKELETON_SHEETS");
    if (!dir) GTEST_SKIP() << "set WARDLEBEE_SKELETON_SHEETS=DIR to write sheets";
    for (const Built& b : builtPack()) {
        const skelgen::Page page = skelgen::packRegions(b.rig.regions);
        const auto png = skelgen::renderSheet(b.rig, page, b.files.page, 5, 0.25);
        std::ofstream(std::string(dir) + "/" + b.entry->name + ".sheet.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
}

}  // namespace
