// wardlebee-assetgen --manifest assets/manifest.txt --out assets [--only GROUP]...
//
// Writes the placeholder pack from the manifest. GROUP is one of the registered generators
// (pictures, skeletons, sounds); without --only every group runs. Exit 0 when every file was
// made, 1 when some failed (each named on stderr), 2 on a bad command line or manifest.
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>

#include "tools/assetgen/generator.h"

namespace {

// Returns 2 so that a caller can leave with "return usage(...)"; --help passes an empty reason and
// returns 0 itself.
int usage(const std::string& why) {
    if (!why.empty()) std::cerr << "wardlebee-assetgen: " << why << "\n";
    std::cerr << "usage: wardlebee-assetgen --manifest FILE --out DIR [--only GROUP]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, outDir;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. With no argument left it returns false and leaves the target as it
        // was.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--manifest") {
            if (!value(manifestPath)) return usage("--manifest needs a file");
        } else if (a == "--out") {
            if (!value(outDir)) return usage("--out needs a folder");
        } else if (a == "--only") {
            std::string g;
            if (!value(g)) return usage("--only needs a group");
            only.insert(g);
        } else if (a == "--help" || a == "-h") {
            usage("");
            return 0;
        } else {
            return usage("unknown option " + a);
        }
    }
    if (manifestPath.empty() || outDir.empty()) return usage("--manifest and --out are required");
    while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();

    std::vector<manifest::Problem> problems;
    manifest::Manifest m = manifest::load(manifestPath, problems);
    // Prints all the problems before giving up, so one run shows everything to mend in the
    // manifest.
    for (const auto& p : problems) std::cerr << manifestPath << ":" << p.line << ": " << p.text << "\n";
    if (!problems.empty()) return 2;

    struct stat st{};
    // The result of mkdir is not looked at; the second stat decides, which also accepts a folder
    // that appeared in between. One level is made, so the parent must exist.
    if (stat(outDir.c_str(), &st) != 0) mkdir(outDir.c_str(), 0755);
    if (stat(outDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return usage("cannot use output folder " + outDir);

    std::vector<assetgen::Generator> gens = assetgen::registeredGenerators();
    // Checks the names before any generator runs, so a mistyped group writes nothing.
    for (const std::string& g : only) {
        bool known = false;
        for (const auto& gen : gens) known = known || gen.group == g;
        if (!known) return usage("no generator called " + g);
    }
    assetgen::Context ctx{m, outDir, std::cout, std::cerr};
    int failed = 0;
    for (const auto& gen : gens) {
        // A group may have several entries, and --only runs each of them.
        if (!only.empty() && !only.count(gen.group)) continue;
        std::cout << "== " << gen.group << "\n";
        // A failure does not stop the loop; the counts add up for the exit code.
        failed += gen.run(ctx);
    }
    if (failed) {
        std::cerr << "wardlebee-assetgen: " << failed << " file(s) could not be made\n";
        return 1;
    }
    return 0;
}
