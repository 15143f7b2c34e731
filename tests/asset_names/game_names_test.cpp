// Every asset name the game's code opens is in the manifest, so the generated pack (and any
// real pack checked against the manifest) has every file the game will ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/assets/manifest.h"
#include "tools/assets/source_names.h"

namespace {

const std::string kRoot = WARDLEBEE_SOURCE_DIR;
// The folders with game code; the engine, the runtime and the tools open only what they
// are told to.
const std::vector<std::string> kGameFolders = {"app", "screens", "hub", "activities", "platform"};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

TEST(GameAssetNames, EveryNameTheCodeOpensIsInTheManifest) {
    std::vector<manifest::Problem> bad;
    const manifest::Manifest m = manifest::load(kRoot + "/assets/manifest.txt", bad);
    ASSERT_TRUE(bad.empty()) << "manifest line " << bad.front().line << ": " << bad.front().text;

    std::vector<std::string> errors;
    const std::vector<assetnames::NameUse> uses = assetnames::scanTree(kRoot, kGameFolders, errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    // A scanner that finds nothing would pass vacuously; the splash picture is always opened.
    ASSERT_TRUE(std::any_of(uses.begin(), uses.end(), [](const auto& u) { return u.written == "Splash.png"; }))
        << "the scan of " << kRoot << " found no Splash.png";

    const std::vector<std::string> problems = assetnames::check(uses, m, assetnames::gameExemptions());
    EXPECT_TRUE(problems.empty()) << problems.size() << " name(s) the manifest lacks:\n" << joined(problems);
}

}  // namespace
