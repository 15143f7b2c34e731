// An asset folder with the skeleton fixtures and their page pictures, a clean settings store
// and a trace collector, for the tests that need the engine.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/texture.h"
#include "test_support.h"

namespace skeltest {

// Gives each test its own folder tree on disk and points the engine's process-wide singletons at
// it. SetUp writes the files before it redirects the asset root, then resets the texture cache and
// settings and finally starts collecting trace lines, which a test reads back through events().
// TearDown unhooks the writer and drains the autorelease pool; the folder stays on disk until a
// later run builds the same path.
class EngineTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::vector<std::string> trace;

    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        root = std::filesystem::path(::testing::TempDir()) /
               ("skel_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "chars");
        std::filesystem::create_directories(root / "data");
        for (const char* f : {"fixture.atlas", "fixture37.json", "fixture38.json"}) {
            write("chars/" + std::string(f), fixture(f));
            write(f, fixture(f));
        }
        writePng("chars/fixture.png", 64);
        writePng("chars/fixture2.png", 32);
        writePng("fixture.png", 64);
        writePng("fixture2.png", 32);
        write("Ending Sparkle.mp3", "not really a sound");
        eng::FileUtils::getInstance()->setAssetRoot(root.string());
        eng::FileUtils::getInstance()->setWritablePath((root / "data").string());
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::SettingsStore::getInstance()->open((root / "data" / "store").string());
        eng::SettingsStore::getInstance()->clear();
        // The lambda holds this, so TearDown has to replace it before the fixture is destroyed.
        eng::trace::setWriter([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        eng::trace::setWriter({});
        eng::AutoreleasePool::drain();
    }
    // The parent folder must already exist, as ofstream creates none.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    void writePng(const std::string& rel, int side) {
        // Four bytes a pixel, all 200: side 64 gives 16384 bytes.
        std::vector<uint8_t> rgba(size_t(side) * side * 4, 200), png;
        ASSERT_TRUE(eng::encodePng(rgba.data(), side, side, true, png));
        std::ofstream(root / rel, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    }
    // Trace lines of the given events, with "t" cut off so they compare as plain text.
    std::vector<std::string> events(std::initializer_list<std::string> kinds) const {
        std::vector<std::string> out;
        for (auto& l : trace)
            for (auto& k : kinds)
                if (l.find("\"ev\":\"" + k + "\"") != std::string::npos) {
                    out.push_back(l.substr(l.find("\"ev\"")));
                    // One match is enough, so a line is added once even if kinds repeats.
                    break;
                }
        return out;
    }
};

}  // namespace skeltest
