// The sounds of the pack: every sound line of the manifest as an MP3 of exactly its duration.
// Voices say their own sentence (espeak-ng, fitted with sox); effects and the title music are
// synthesised; lame encodes them.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/generator.h"
#include "tools/assets/manifest.h"
#include "tools/assetgen/sounds/studio.h"

namespace sndgen {

// The samples of one manifest sound entry, exactly entry.duration long. False with `error`
// for a kind we cannot make (an effect without a recipe, say) or a failing program; `warning`
// is set when a sentence had to be cut to fit.
bool makeSound(Studio& studio, const manifest::Entry& entry, Pcm& out, std::string& error, std::string& warning);

// Writes every sound of the manifest into ctx.outDir; returns the number that failed.
int generateSounds(const assetgen::Context& ctx);
int generateSounds(const manifest::Manifest& manifest, const std::string& outDir);

}  // namespace sndgen
