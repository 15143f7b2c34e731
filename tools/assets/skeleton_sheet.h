// The skeletons of a pack drawn by the game's own runtime and software renderer, so a person
// can judge them: the contact sheet's skeleton rows, and one strip per animation.
//
// Reading a skeleton makes `dir` the engine's asset folder (its page pictures come through
// the texture cache); a skeleton that does not read gets a crossed-out row with the reason.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "tools/assets/manifest.h"

namespace packcheck {

// Every skeleton of `m`, one row each: its setup pose, then its first three animations at
// the start, a third and two thirds of their length. All rows share one scale, so the
// characters' sizes compare as they stand in the game. Null when `m` names no skeleton; the
// caller destroys the surface.
cairo_surface_t* drawSkeletonRows(const std::string& dir, const manifest::Manifest& m);

struct PosesResult {
    std::vector<std::string> written;  // the files, in the skeleton's animation order
    std::string error;                 // why nothing (more) could be written
};

// One PNG per animation of `skeletonJson` (a manifest entry) into `outDir`, named
// "<json name without .json>.<animation>.png": `frames` poses evenly spread from the start to
// the end of the animation side by side, each over a faint copy of the first so motion shows.
// All strips of one skeleton share one scale.
PosesResult writeSkeletonPoses(const std::string& dir, const manifest::Manifest& m, const std::string& skeletonJson,
                               const std::string& outDir, int frames = 8);

}  // namespace packcheck
