// Holding an asset pack against its manifest: what is missing, what does not load, and what
// the skeletons and sounds contain. Every problem is one line naming the file; nothing here
// throws or aborts on a bad pack.
#pragma once

#include <string>
#include <vector>

#include "tools/assets/manifest.h"

namespace packcheck {

struct Report {
    std::vector<std::string> problems;  // each makes the pack fail
    std::vector<std::string> notes;     // things that could not be checked; the pack still passes
    bool ok() const { return problems.empty(); }
};

// Checks every entry of `m` against the files in `dir`.
Report check(const std::string& dir, const manifest::Manifest& m);

// Reads `manifestPath` (or dir/manifest.txt when empty) and checks. A folder that does not
// exist, or a manifest that cannot be read or parsed, are problems like any other.
Report checkDir(const std::string& dir, const std::string& manifestPath = {});

// ---- contents, for `list`
struct AnimationInfo {
    std::string name;
    double duration = 0;  // the last key time of any of its timelines
};
struct SkeletonInfo {
    std::vector<AnimationInfo> animations;  // in stored order
    std::vector<std::string> slots, skins;
    std::string error;  // non-empty when the file could not be read
};
SkeletonInfo readSkeleton(const std::string& path);

struct SoundInfo {
    bool decoded = false;
    double seconds = 0;
    std::string error;  // why it did not decode, or that decoding is unavailable
};
SoundInfo readSound(const std::string& path);

// PNG decoding: false, with `error`, for anything that is not a PNG we can read.
bool decodePngFile(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
                   std::string& error);

// Whole file; false with a reason (missing, a folder, unreadable).
bool readFile(const std::string& path, std::string& out, std::string& error);

}  // namespace packcheck
