/*
 * Turns manifest entries into finished skeleton files. buildRig picks the character by file name,
 * runs its motion recipes, then completes and checks the rig; buildSkeleton packs the regions and
 * produces the JSON, atlas and page in memory; generateSkeletons writes them out. Problems are
 * gathered as text along the way, and an entry with any problem writes no files, while the
 * remaining entries still run.
 */
#include "tools/assetgen/skeletons/skeletons.h"

#include <functional>
#include <iostream>

#include "tools/assetgen/skeletons/atlas.h"
#include "tools/assetgen/skeletons/characters.h"
#include "tools/assetgen/skeletons/spine_writer.h"

namespace skelgen {

namespace {

struct Known {
    const char* json;
    std::function<Character()> build;
};

// File names as the game opens them (note the lower-case "panda_Female_front").
const Known kCharacters[] = {
    {"Panda_Front.json", [] { return buildPandaFront(false); }},
    {"panda_Female_front.json", [] { return buildPandaFront(true); }},
    {"Panda_Side.json", [] { return buildPandaSide(false); }},
    {"Panda_Female_Side.json", [] { return buildPandaSide(true); }},
    {"Panda_Back.json", [] { return buildPandaBack(); }},
    {"Panda_Face.json", [] { return buildPandaFace(); }},
    {"Bird.json", [] { return buildBird(); }},
};

}  // namespace

std::vector<std::string> knownSkeletons() {
    std::vector<std::string> names;
    for (const Known& k : kCharacters) names.push_back(k.json);
    return names;
}

// Carries on after most problems so that one run reports as many as it can. Only an unknown
// character stops it early, leaving `rig` untouched.
bool buildRig(const manifest::Entry& entry, Rig& rig, std::vector<std::string>& problems) {
    const size_t before = problems.size();
    const Known* known = nullptr;
    for (const Known& k : kCharacters)
        if (entry.name == k.json) known = &k;
    if (!known) {
        problems.push_back(entry.name + ": no character of that name to draw");
        return false;
    }
    Character c = known->build();
    for (const manifest::Anim& a : entry.anims) {
        auto recipe = c.recipes.find(a.name);
        if (recipe == c.recipes.end()) {
            problems.push_back(entry.name + ": no motion for animation \"" + a.name + "\"");
            continue;
        }
        // Written as a negation so that a NaN duration is refused as well.
        if (!(a.duration > 0)) {
            problems.push_back(entry.name + ": animation \"" + a.name + "\" needs a positive duration");
            continue;
        }
        c.rig.animations.push_back({a.name, a.duration, {}, {}, {}});
        // The Keyer refers to the animation inside the vector. The next push_back may move that
        // element, so a Keyer must not outlive its turn of the loop.
        Keyer k(c.rig.animations.back());
        recipe->second(k);
    }
    for (const std::string& slot : entry.slots)
        if (!c.rig.findSlot(slot)) problems.push_back(entry.name + ": has no slot \"" + slot + "\"");
    for (const std::string& skin : entry.skins)
        if (skin != "default") problems.push_back(entry.name + ": has only the skin \"default\", not \"" + skin + "\"");
    if (entry.page.empty() || entry.atlas.empty())
        problems.push_back(entry.name + ": the manifest names no atlas or page");

    // Has to run before validateRig, which reports an animation whose last key is not at its
    // duration.
    completeAnimations(c.rig);
    for (const std::string& p : validateRig(c.rig)) problems.push_back(entry.name + ": " + p);
    rig = std::move(c.rig);
    // The list may already hold entries from the caller, so success means that none were added
    // here.
    return problems.size() == before;
}

bool buildSkeleton(const manifest::Entry& entry, SkeletonFiles& out, std::vector<std::string>& problems) {
    Rig rig;
    if (!buildRig(entry, rig, problems)) return false;
    const size_t before = problems.size();
    const Page page = packRegions(rig.regions);
    // A page width of 0 is how a failed packing shows.
    if (page.width == 0) problems.push_back(entry.name + ": the parts do not fit on one page");
    if (problems.size() != before) return false;

    out.json = writeSpineJson(rig);
    out.atlas = writeAtlas(entry.page, page);
    out.page = renderPage(page, rig.regions);
    if (out.page.empty()) {
        problems.push_back(entry.name + ": cannot paint the page " + entry.page);
        return false;
    }
    return true;
}

// Returns the number of entries that failed, so 0 means success.
int generateSkeletons(const assetgen::Context& ctx) {
    int failed = 0;
    for (const manifest::Entry* e : ctx.manifest.ofKind(manifest::Kind::Skeleton)) {
        SkeletonFiles files;
        std::vector<std::string> problems;
        if (!buildSkeleton(*e, files, problems)) {
            for (const std::string& p : problems) ctx.err << p << "\n";
            ++failed;
            continue;
        }
        // Stops at the first failed write; files of the entry written before it stay in place.
        const bool ok = assetgen::writeFile(ctx, e->name, files.json) &&
                        assetgen::writeFile(ctx, e->atlas, files.atlas) &&
                        assetgen::writeFile(ctx, e->page, files.page);
        if (!ok) {
            ++failed;
            continue;
        }
        ctx.log << e->name << ": " << e->anims.size() << " animations\n";
    }
    return failed;
}

int generateSkeletons(const manifest::Manifest& manifest, const std::string& outDir) {
    return generateSkeletons(assetgen::Context{manifest, outDir, std::cout, std::cerr});
}

// The cast picks one of the two overloads, as the bare name would be ambiguous.
ASSETGEN_REGISTER("skeletons", static_cast<int (*)(const assetgen::Context&)>(generateSkeletons));

}  // namespace skelgen
