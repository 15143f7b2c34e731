// The placeholder pack's skeletons, read by this runtime: every animation, slot and skin the
// manifest asks for is there, with the duration the manifest gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "skeleton/animation.h"
#include "test_support.h"

namespace {

// Binary mode hands the bytes on unchanged. A file that can't be opened gives an empty string, not
// an error, so the caller's checks have to catch it.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Manifest lines are tab-separated: a kind, a name, then the rest. A skeleton line loads `data`,
// and the anim, slot and skin lines after it are checked against it, so the order of lines
// matters.
TEST(PlaceholderPack, SkeletonsHoldWhatTheManifestNames) {
    std::filesystem::path assets(WARDLEBEE_ASSETS);
    std::ifstream manifest(assets / "manifest.txt");
    if (!manifest) GTEST_SKIP() << "no manifest";
    std::unique_ptr<skel::SkeletonData> data;
    std::string current, line;
    int skeletons = 0;
    while (std::getline(manifest, line)) {
        std::stringstream in(line);
        std::string kind, name, rest;
        std::getline(in, kind, '\t');
        std::getline(in, name, '\t');
        std::getline(in, rest);
        if (kind == "skeleton") {
            current = name;
            // Skips the six characters of "atlas=" and cuts at the next tab. When no tab follows,
            // find gives npos and substr keeps everything.
            std::string atlasName = rest.substr(rest.find("atlas=") + 6);
            atlasName = atlasName.substr(0, atlasName.find('\t'));
            if (!std::filesystem::exists(assets / name)) GTEST_SKIP() << "pack not generated: " << name;
            std::shared_ptr<const skel::Atlas> atlas(skel::Atlas::parse(slurp(assets / atlasName)));
            ASSERT_TRUE(atlas) << atlasName;
            skel::SkeletonJson reader(atlas);
            data = reader.readSkeletonData(slurp(assets / name), name);
            ASSERT_TRUE(data) << name << ": " << reader.getError();
            ++skeletons;
        } else if (data && kind == "anim") {
            const skel::Animation* a = data->findAnimation(name);
            ASSERT_TRUE(a) << current << " lacks " << name;
            // stof stops at the first character that can't belong to the number, so fields after
            // the duration do no harm.
            float want = std::stof(rest.substr(rest.find("duration=") + 9));
            EXPECT_NEAR(a->getDuration(), want, 1e-4) << current << " " << name;
        } else if (data && kind == "slot") {
            EXPECT_GE(data->findSlot(name), 0) << current << " lacks slot " << name;
        } else if (data && kind == "skin") {
            EXPECT_TRUE(data->findSkin(name)) << current << " lacks skin " << name;
        } else if (kind != "anim" && kind != "slot" && kind != "skin") {
            // Any other kind, an empty line included, ends the current skeleton. Later anim, slot
            // or skin lines are then passed over rather than checked against the wrong one.
            data.reset();
        }
    }
    EXPECT_EQ(skeletons, 7);
}
