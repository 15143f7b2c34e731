// The recipes of the pack's effects and music, by file name. Each makes a sound of the given
// length; the looping ones ("Air Blow.mp3", "mop sweep.mp3", "MAIN SCREEN.mp3") are built
// around their own end, so they repeat without a click.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "tools/assetgen/sounds/studio.h"
#include "tools/assetgen/sounds/wav.h"

namespace sndgen {

using EffectRecipe = std::function<bool(Studio&, double seconds, Pcm& out, std::string& error)>;

const std::map<std::string, EffectRecipe>& effectRecipes();

// The title music: a cheerful tune in C major, a whole number of bars filling `seconds`,
// mixed around so its end runs into its start.
Pcm titleMusic(double seconds);

}  // namespace sndgen
