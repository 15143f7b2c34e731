// How the sub-generators (pictures/, skeletons/, sounds/) meet main.cpp.
//
// Each sub-generator registers one function under its group name with ASSETGEN_REGISTER; main
// runs the groups asked for (all by default) in name order. A generator writes the manifest's
// files of its kind into ctx.outDir, reports each failure on ctx.err naming the file, and
// returns how many files it could not make. Output must be deterministic: same manifest, same
// bytes (no timestamps, no unseeded randomness, no machine-dependent fonts).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/assets/manifest.h"

namespace assetgen {

struct Context {
    const manifest::Manifest& manifest;
    std::string outDir;  // no trailing '/'
    std::ostream& log;   // progress
    std::ostream& err;   // one line per failure
};

using GenerateFn = int (*)(const Context&);

struct Generator {
    std::string group;
    GenerateFn run = nullptr;
};

// Registered generators, sorted by group name.
std::vector<Generator> registeredGenerators();

struct Registration {
    Registration(const char* group, GenerateFn fn);
};

// Writes bytes to outDir/name through a temporary file and a rename; false (with a line on err)
// on failure. Shared by all generators so a crash never leaves half a file in the pack.
bool writeFile(const Context& ctx, const std::string& name, const std::string& bytes);
bool writeFile(const Context& ctx, const std::string& name, const std::vector<unsigned char>& bytes);

}  // namespace assetgen

#define ASSETGEN_CONCAT2(a, b) a##b
#define ASSETGEN_CONCAT(a, b) ASSETGEN_CONCAT2(a, b)
#define ASSETGEN_REGISTER(group, fn) \
    static const ::assetgen::Registration ASSETGEN_CONCAT(assetgenRegistration_, __LINE__)(group, fn)
