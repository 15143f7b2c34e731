// Shared by the skeleton tests: fixture files and a log collector.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

namespace skeltest {

// A file that cannot be opened gives an empty string, with no error raised here.
inline std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SKELETON_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::shared_ptr<const skel::Atlas> fixtureAtlas() {
    return std::shared_ptr<const skel::Atlas>(skel::Atlas::parse(fixture("fixture.atlas")));
}

inline std::unique_ptr<skel::SkeletonData> readFixture(const std::string& name, float scale = 1) {
    skel::SkeletonJson reader(fixtureAtlas());
    reader.setScale(scale);
    return reader.readSkeletonData(fixture(name), name);
}

// Collects log and assertion lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink keeps this object's address, so the capture must stay where it was built; a
        // copy would not receive the lines.
        eng::setLogSink([this](eng::LogKind k, const std::string& s) {
            lines.push_back((k == eng::LogKind::Assert ? "assert: " : "") + s);
        });
    }
    // Runs before lines is destroyed, so the sink cannot write into a dead vector. It leaves an
    // empty sink, not whichever was set before.
    ~LogCapture() { eng::setLogSink({}); }
    // Matches within a single line, never across two.
    bool contains(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace skeltest
