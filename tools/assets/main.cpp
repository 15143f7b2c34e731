// wardlebee-assets: checks an asset pack against its manifest.
//
//   wardlebee-assets check DIR [--manifest FILE]   every problem on its own line; exit 1 if any
//   wardlebee-assets list DIR [--manifest FILE]    skeleton animations with durations, sound lengths
//   wardlebee-assets sheet DIR OUT.png [--manifest FILE]   a contact sheet of the pictures
//
// Exit 2 on a bad command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/assets/pack_check.h"
#include "tools/assets/sheet.h"

namespace {

int usage(const std::string& why) {
    if (!why.empty()) std::cerr << "wardlebee-assets: " << why << "\n";
    std::cerr << "usage: wardlebee-assets check DIR [--manifest FILE]\n"
                 "       wardlebee-assets list DIR [--manifest FILE]\n"
                 "       wardlebee-assets sheet DIR OUT.png [--manifest FILE]\n";
    return 2;
}

bool loadManifest(const std::string& dir, const std::string& path, manifest::Manifest& m) {
    const std::string p = path.empty() ? dir + "/manifest.txt" : path;
    std::vector<manifest::Problem> problems;
    m = manifest::load(p, problems);
    for (const auto& pr : problems) std::cerr << p << ":" << pr.line << ": " << pr.text << "\n";
    return problems.empty();
}

int runCheck(const std::string& dir, const std::string& manifestPath) {
    packcheck::Report r = packcheck::checkDir(dir, manifestPath);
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string manifestPath;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--manifest") {
            if (i + 1 >= argc) return usage("--manifest needs a file");
            manifestPath = argv[++i];
        } else if (a == "--help" || a == "-h") {
            usage("");
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return usage("unknown option " + a);
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return usage("no command");
    std::string dir = args.size() > 1 ? args[1] : "";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (args[0] == "check" && args.size() == 2) return runCheck(dir, manifestPath);
    if (args[0] == "list" && args.size() == 2) return runList(dir, manifestPath);
    if (args[0] == "sheet" && args.size() == 3) return runSheet(dir, args[2], manifestPath);
    return usage("bad command line");
}
