/*
 * Turns each sound entry of the manifest into an MP3 file. makeSound handles one entry, taking the
 * speech path for voices and a recipe looked up by name for the rest; generateSounds encodes the
 * samples it leaves and writes them out. The entries of a run share one Studio, so its scratch
 * folder lives as long as the loop. A failing entry is reported and counted, and the others go on.
 */
#include "tools/assetgen/sounds/sounds.h"

#include <iostream>

#include "tools/assetgen/sounds/effects.h"
#include "tools/assetgen/sounds/process.h"
#include "tools/assetgen/sounds/synth.h"

namespace sndgen {

bool makeSound(Studio& studio, const manifest::Entry& entry, Pcm& out, std::string& error, std::string& warning) {
    // Negated so that a NaN duration is refused along with zero and negative ones.
    if (!(entry.duration > 0) || entry.duration > 600) {
        error = entry.name + ": needs a duration between 0 and 600 s";
        return false;
    }
    if (entry.soundKind == "voice") {
        if (!studio.speakFitted(sentenceFor(entry.name), Voice{}, entry.duration, out, error, warning)) {
            error = entry.name + ": " + error;
            return false;
        }
        return true;
    }
    const auto& recipes = effectRecipes();
    auto it = recipes.find(entry.name);
    if (it == recipes.end()) {
        error = entry.name + ": no recipe for this " + (entry.soundKind.empty() ? "sound" : entry.soundKind);
        return false;
    }
    if (!it->second(studio, entry.duration, out, error)) {
        error = entry.name + ": " + error;
        return false;
    }
    // A loop must not be cut short (its end is built to meet its start); others may be padded.
    if (!entry.loop) synth::normalise(out, 0.89);
    synth::fitLength(out, entry.duration);
    return true;
}

int generateSounds(const assetgen::Context& ctx) {
    const auto sounds = ctx.manifest.ofKind(manifest::Kind::Sound);
    for (const char* program : {"espeak-ng", "sox", "lame"}) {
        if (programExists(program)) continue;
        ctx.err << "sounds: the program " << program
                << " is missing (Debian: apt-get install espeak-ng sox libsox-fmt-mp3 lame)\n";
        // Without one of the programs no sound is attempted, so the whole number is returned as
        // failed.
        return static_cast<int>(sounds.size());
    }
    Studio studio;
    if (!studio.ok()) {
        ctx.err << "sounds: " << studio.error() << "\n";
        return static_cast<int>(sounds.size());
    }
    int failed = 0;
    for (const manifest::Entry* e : sounds) {
        Pcm pcm;
        std::string error, warning, mp3;
        if (!makeSound(studio, *e, pcm, error, warning) || !studio.encodeMp3(pcm, mp3, error)) {
            // makeSound puts the name in front of its errors and encodeMp3 does not, so it is
            // added only where it is missing.
            ctx.err << (error.rfind(e->name, 0) == 0 ? error : e->name + ": " + error) << "\n";
            ++failed;
            continue;
        }
        if (!warning.empty()) ctx.log << e->name << ": " << warning << "\n";
        if (!assetgen::writeFile(ctx, e->name, mp3)) ++failed;
    }
    ctx.log << sounds.size() - failed << " of " << sounds.size() << " sounds made\n";
    return failed;
}

int generateSounds(const manifest::Manifest& manifest, const std::string& outDir) {
    return generateSounds(assetgen::Context{manifest, outDir, std::cout, std::cerr});
}

// The cast picks one of the two overloads; the bare name would be ambiguous.
ASSETGEN_REGISTER("sounds", static_cast<int (*)(const assetgen::Context&)>(generateSounds));

}  // namespace sndgen
