// The skeletons of the pack: for each skeleton line of the manifest, the Spine JSON, the text
// atlas and its page picture, with exactly the animations (names, order, durations), slots and
// skin the manifest asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/generator.h"
#include "tools/assetgen/skeletons/rig.h"
#include "tools/assets/manifest.h"

namespace skelgen {

struct SkeletonFiles {
    std::string json, atlas;
    std::vector<uint8_t> page;  // PNG bytes
};

// The rig of one manifest skeleton entry, with its animations keyed and completed, and its
// packed page. False, with one line per problem, when the entry asks for what we cannot make.
bool buildRig(const manifest::Entry& entry, Rig& rig, std::vector<std::string>& problems);

// Builds the three files of one manifest skeleton entry. False, with one line per problem
// (a character we cannot draw, an animation without a motion, a slot or skin we lack), when
// the files would not satisfy the entry; nothing is half-made.
bool buildSkeleton(const manifest::Entry& entry, SkeletonFiles& out, std::vector<std::string>& problems);

// The names of the characters this generator can draw (skeleton JSON file names).
std::vector<std::string> knownSkeletons();

// Writes every skeleton of the manifest into ctx.outDir; returns the number that failed.
int generateSkeletons(const assetgen::Context& ctx);
int generateSkeletons(const manifest::Manifest& manifest, const std::string& outDir);

}  // namespace skelgen
