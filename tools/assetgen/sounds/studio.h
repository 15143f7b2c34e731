// Where the sounds are made: a scratch folder for the external programs' files, speech with
// espeak-ng fitted with sox, and encoding with lame.
#pragma once

#include <string>

#include "tools/assetgen/sounds/wav.h"

namespace sndgen {

struct Voice {
    std::string name = "en-us+f3";  // a friendly voice
    int wordsPerMinute = 150;
    int pitch = 60;                 // espeak-ng's 0..99
};

// The longest a sentence is sped up to fit its step; beyond this it stops sounding friendly.
inline constexpr double kMaxTempo = 1.6;

class Studio {
public:
    // Makes a private scratch folder; ok() is false (and error() says why) when it cannot.
    Studio();
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    bool ok() const { return !dir_.empty(); }
    const std::string& error() const { return error_; }

    // Speech of `text`, without the silence espeak-ng puts around it, at 44.1 kHz.
    bool speak(const std::string& text, const Voice& voice, Pcm& out, std::string& error);
    // Speeds speech up (sox tempo, pitch kept) by `factor` (> 1).
    bool tempo(const Pcm& in, double factor, Pcm& out, std::string& error);
    // `text` spoken to last exactly `seconds`: sped up (up to kMaxTempo) when it is too long,
    // padded with silence when short. `warning` is set when even kMaxTempo did not fit it and
    // the end had to be cut.
    bool speakFitted(const std::string& text, const Voice& voice, double seconds, Pcm& out,
                     std::string& error, std::string& warning);
    // MP3 bytes of the sound (lame, 128 kbit/s mono; its gapless header keeps the length exact).
    bool encodeMp3(const Pcm& pcm, std::string& mp3, std::string& error);

private:
    std::string scratch(const std::string& what);
    std::string dir_, error_;
    int counter_ = 0;
};

// The sentence a voice file says: its name without ".mp3", trimmed, in friendly spelling (the
// file names are shouted in capitals and carry a few misspellings a speech engine trips on).
// Two opening voices are named by what they are, not by what they say; they get their words here.
std::string sentenceFor(const std::string& fileName);

}  // namespace sndgen
