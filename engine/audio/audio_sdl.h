// The real audio backend: SDL2_mixer effects (decoded once, kept per file) and streamed music.
//
// Without an audio device, createSdlAudioBackend() hands back a silent backend after one log
// line; a file that does not decode plays as a silent sound (one log line per file). Either
// way every play returns a fresh id, so the game never notices.
#pragma once

#include <memory>

#include "engine/audio/audio_engine.h"

namespace eng {

// Opens the audio device (SDL's audio subsystem, 44.1 kHz stereo). Never null.
std::unique_ptr<AudioBackend> createSdlAudioBackend();

}  // namespace eng
