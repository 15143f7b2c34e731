// wardlebee-assets: checks an asset pack against its manifest.
//
//   wardlebee-assets check DIR [--manifest FILE]   every problem on its own line; exit 1 if any
//   wardlebee-assets list DIR [--manifest FILE]    skeleton animations with durations, sound lengths
//   wardlebee-assets sheet DIR OUT.png [--manifest FILE]   a contact sheet of the pictures
//   wardlebee-assets shots DIR OUT.png                     a sheet of a run's screenshots
//   wardlebee-assets poses DIR SKELETON OUTDIR [--manifest FILE] [--frames N]
//                                                  one PNG per animation of SKELETON (its .json
//                                                  name), N frames side by side (default 8)
//   wardlebee-assets names SRC [--manifest FILE]   asset names the game's code opens, and those
//                                                  the manifest (default SRC/assets/manifest.txt) lacks
//
// Exit 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/assets/pack_check.h"
#include "tools/assets/sheet.h"
#include "tools/assets/shots_sheet.h"
#include "tools/assets/skeleton_sheet.h"
#include "tools/assets/source_names.h"

namespace {

// Prints the reason, if there is one, and the synopsis to stderr, and hands back 2 so that callers
// can return its result straight as the exit code.
int usage(const std::string& why) {
    if (!why.empty()) std::cerr << "wardlebee-assets: " << why << "\n";
    std::cerr << "usage: wardlebee-assets check DIR [--manifest FILE]\n"
                 "       wardlebee-assets list DIR [--manifest FILE]\n"
                 "       wardlebee-assets sheet DIR OUT.png [--manifest FILE]\n"
                 "       wardlebee-assets shots DIR OUT.png\n"
                 "       wardlebee-assets poses DIR SKELETON OUTDIR [--manifest FILE] [--frames N]\n"
                 "       wardlebee-assets names SRC [--manifest FILE]\n";
    return 2;
}

// Any problem in the manifest counts as failure, after all of them have been printed as file:line:
// text. m is assigned in either case, but the commands that call this stop with exit code 1 when
// it returns false.
bool loadManifest(const std::string& dir, const std::string& path, manifest::Manifest& m) {
    // A path from --manifest is used as given, so it is relative to the working directory and not
    // to dir.
    const std::string p = path.empty() ? dir + "/manifest.txt" : path;
    std::vector<manifest::Problem> problems;
    m = manifest::load(p, problems);
    for (const auto& pr : problems) std::cerr << p << ":" << pr.line << ": " << pr.text << "\n";
    return problems.empty();
}

int runCheck(const std::string& dir, const std::string& manifestPath) {
    packcheck::Report r = packcheck::checkDir(dir, manifestPath);
    // Only the problems go to stdout, one to a line, so a script can collect them; notes and the
    // verdict go to stderr.
    for (const auto& p : r.problems) std::cout << p << "\n";
    for (const auto& n : r.notes) std::cerr << "note: " << n << "\n";
    if (r.ok()) {
        std::cerr << "pack " << dir << " is complete\n";
        return 0;
    }
    std::cerr << r.problems.size() << " problem(s) in pack " << dir << "\n";
    return 1;
}

int runList(const std::string& dir, const std::string& manifestPath) {
    manifest::Manifest m;
    if (!loadManifest(dir, manifestPath, m)) return 1;
    // A skeleton or sound that cannot be read is printed with its error in place of its data and
    // counted. The listing goes on to the end, and the exit code then tells that something was
    // bad.
    int bad = 0;
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Skeleton)) {
        packcheck::SkeletonInfo s = packcheck::readSkeleton(dir + "/" + e->name);
        if (!s.error.empty()) {
            std::cout << "skeleton\t" << e->name << "\t" << s.error << "\n";
            ++bad;
            continue;
        }
        std::cout << "skeleton\t" << e->name << "\n";
        for (const auto& a : s.animations) {
            char buf[64];
            // Fixed to three decimals, so a duration of 1.5 is printed as 1.500 s.
            std::snprintf(buf, sizeof buf, "%.3f", a.duration);
            std::cout << "  anim\t" << a.name << "\t" << buf << " s\n";
        }
    }
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Sound)) {
        packcheck::SoundInfo s = packcheck::readSound(dir + "/" + e->name);
        if (!s.decoded) {
            std::cout << "sound\t" << e->name << "\t" << s.error << "\n";
            ++bad;
            continue;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", s.seconds);
        std::cout << "sound\t" << e->name << "\t" << buf << " s\n";
    }
    return bad ? 1 : 0;
}

int runSheet(const std::string& dir, const std::string& out, const std::string& manifestPath) {
    manifest::Manifest m;
    if (!loadManifest(dir, manifestPath, m)) return 1;
    std::string error;
    if (!packcheck::writeContactSheet(dir, m, out, error)) {
        std::cerr << "wardlebee-assets: " << error << "\n";
        return 1;
    }
    std::cerr << "wrote " << out << "\n";
    return 0;
}

int runPoses(const std::string& dir, const std::string& skeleton, const std::string& outDir,
             const std::string& manifestPath, int frames) {
    manifest::Manifest m;
    if (!loadManifest(dir, manifestPath, m)) return 1;
    packcheck::PosesResult r = packcheck::writeSkeletonPoses(dir, m, skeleton, outDir, frames);
    // The files are named before the error is looked at, so pictures written ahead of a failure
    // are still reported.
    for (const auto& f : r.written) std::cerr << "wrote " << f << "\n";
    if (!r.error.empty()) {
        std::cerr << "wardlebee-assets: " << r.error << "\n";
        return 1;
    }
    return 0;
}

// The screenshots of a run (NNN-Name.png) as one titled sheet.
int runShots(const std::string& dir, const std::string& out) {
    // Works from the folder alone: main accepts --manifest with this command but does not pass it
    // on.
    packcheck::ShotsSheetResult r = packcheck::writeShotsSheet(dir, out);
    if (!r.error.empty()) {
        std::cerr << "wardlebee-assets: " << r.error << "\n";
        return 1;
    }
    std::cerr << "wrote " << out << " (" << r.tiles.size() << " screens)\n";
    return 0;
}

// Every name with the file and line that opens it on stdout; what the manifest lacks on
// stderr, and exit 1 when anything does.
int runNames(const std::string& src, const std::string& manifestPath) {
    manifest::Manifest m;
    if (!loadManifest(src + "/assets", manifestPath, m)) return 1;
    std::vector<std::string> errors;
    // These are the folders handed to the scan, so a new top-level folder whose code opens assets
    // has to be added here.
    const auto uses = assetnames::scanTree(src, {"app", "screens", "hub", "activities", "platform"}, errors);
    for (const auto& e : errors) std::cerr << "wardlebee-assets: " << e << "\n";
    for (const auto& u : uses) std::cout << u.file << ":" << u.line << "\t" << u.written << "\n";
    const auto problems = assetnames::check(uses, m, assetnames::gameExemptions());
    for (const auto& p : problems) std::cerr << p << "\n";
    std::cerr << uses.size() << " name(s) in the code, " << problems.size() << " not covered by the manifest\n";
    // Scan errors fail the run too: with no uncovered name but one such error, the summary says 0
    // not covered and the exit code is still 1.
    return problems.empty() && errors.empty() ? 0 : 1;
}

}  // namespace

// Splits the command line into options, which may stand anywhere, and plain words, then picks the
// command by its name together with the exact number of words. args[0] is the command and args[1]
// its folder, so "check pack extra" has three words, matches none of the commands and ends in the
// usage text with exit code 2.
int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string manifestPath;
    int frames = 8;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--manifest") {
            if (i + 1 >= argc) return usage("--manifest needs a file");
            // Stepping i over the value keeps it from being read as a plain word. When the option
            // is given twice, the last one wins.
            manifestPath = argv[++i];
        } else if (a == "--frames") {
            char* end = nullptr;
            // strtol leaves end at the first character it could not use, so 12x is refused because
            // *end is x, and an empty word because it gives 0.
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            // The test of i + 1 has to come first: with no value left end is still null, and *end
            // would read through it.
            if (i + 1 >= argc || *end != '\0' || n < 2 || n > 64) return usage("--frames needs a number from 2 to 64");
            frames = static_cast<int>(n);
            ++i;
        } else if (a == "--help" || a == "-h") {
            // Help that was asked for is not an error, so the 2 from usage is dropped. It is
            // answered as soon as it is met, before the words after it are looked at.
            usage("");
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only words with two leading dashes are refused here; one such as -x counts as a
            // plain word.
            return usage("unknown option " + a);
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return usage("no command");
    // Trailing slashes are dropped so that joined paths have a single one: pack// becomes pack,
    // while a lone / stays. The folder is empty when only a command was given, but then no command
    // below matches.
    std::string dir = args.size() > 1 ? args[1] : "";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (args[0] == "check" && args.size() == 2) return runCheck(dir, manifestPath);
    if (args[0] == "list" && args.size() == 2) return runList(dir, manifestPath);
    if (args[0] == "sheet" && args.size() == 3) return runSheet(dir, args[2], manifestPath);
    // frames matters to this command alone; the others accept --frames, check its range and ignore
    // it.
    if (args[0] == "poses" && args.size() == 4) return runPoses(dir, args[2], args[3], manifestPath, frames);
    if (args[0] == "shots" && args.size() == 3) return runShots(dir, args[2]);
    if (args[0] == "names" && args.size() == 2) return runNames(dir, manifestPath);
    // Reached by an unknown command and by a known one with the wrong number of words.
    return usage("bad command line");
}
