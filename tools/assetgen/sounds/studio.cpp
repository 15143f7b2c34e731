/*
 * Makes speech and MP3 bytes by running espeak-ng, sox and lame on files in a private scratch
 * folder. Speech goes from text to WAV, is resampled, read into memory and trimmed, then sped up
 * if it is too long, levelled and set to its length; encoding goes the other way, from samples to
 * WAV to MP3. The file names come from one shared counter, and the destructor deletes what is
 * left. speak checks ok() itself, while tempo and encodeMp3 leave that to the caller.
 */
#include "tools/assetgen/sounds/studio.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/assetgen/sounds/process.h"
#include "tools/assetgen/sounds/synth.h"

namespace sndgen {

Studio::Studio() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wardlebee-sounds-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so it needs a writable buffer that ends
    // in a null byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        dir_ = buf.data();
    else
        error_ = "cannot make a scratch folder under " + pattern;
}

Studio::~Studio() {
    if (dir_.empty()) return;
    if (DIR* d = opendir(dir_.c_str())) {
        // rmdir only removes an empty folder, so the files go first. scratch() hands out flat
        // names, so there are no subfolders to descend into.
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") unlink((dir_ + "/" + n).c_str());
        }
        closedir(d);
    }
    rmdir(dir_.c_str());
}

std::string Studio::scratch(const std::string& what) {
    // Gives names such as 1-speech.wav and 2-speech44.wav, so no step overwrites the file of
    // another.
    return dir_ + "/" + std::to_string(++counter_) + "-" + what;
}

namespace {

// Cuts the quiet lead-in and tail espeak-ng leaves, so fitting measures the words alone.
void trimSilence(Pcm& pcm) {
    const float threshold = 0.012f;
    size_t first = 0, last = pcm.samples.size();
    while (first < last && std::fabs(pcm.samples[first]) < threshold) ++first;
    while (last > first && std::fabs(pcm.samples[last - 1]) < threshold) --last;
    // Keeps 10 ms on both sides, 441 samples at 44.1 kHz, so the faint edges of a word survive. In
    // an all-silent clip first runs to the end, and just the last 10 ms stay.
    const size_t margin = static_cast<size_t>(pcm.rate / 100);
    first = first > margin ? first - margin : 0;
    last = std::min(pcm.samples.size(), last + margin);
    pcm.samples = std::vector<float>(pcm.samples.begin() + static_cast<long>(first),
                                     pcm.samples.begin() + static_cast<long>(last));
}

}  // namespace

// sox runs with -R -D: no dither and its repeatable mode, so the same words give the same
// samples (and the same MP3 bytes) every time.
bool Studio::speak(const std::string& text, const Voice& voice, Pcm& out, std::string& error) {
    if (!ok()) {
        error = error_;
        return false;
    }
    const std::string raw = scratch("speech.wav"), resampled = scratch("speech44.wav");
    // The -- ends the options, so a text that starts with a dash is still spoken.
    if (!runProgram({"espeak-ng", "-v", voice.name, "-s", std::to_string(voice.wordsPerMinute), "-p",
                     std::to_string(voice.pitch), "-w", raw, "--", text},
                    error))
        return false;
    // The rate must be kRate, because speakFitted joins these samples to silence made at kRate.
    if (!runProgram({"sox", "-R", "-D", raw, "-r", std::to_string(kRate), "-c", "1", "-b", "16", resampled}, error)) return false;
    if (!readWav(resampled, out, error)) return false;
    trimSilence(out);
    return true;
}

bool Studio::tempo(const Pcm& in, double factor, Pcm& out, std::string& error) {
    const std::string from = scratch("tempo-in.wav"), to = scratch("tempo-out.wav");
    char f[32];
    std::snprintf(f, sizeof f, "%.4f", factor);
    return writeWav(from, in, error) &&
           runProgram({"sox", "-R", "-D", from, "-b", "16", to, "tempo", "-s", f, "rate", std::to_string(kRate)}, error) &&
           readWav(to, out, error);
}

bool Studio::speakFitted(const std::string& text, const Voice& voice, double seconds, Pcm& out,
                         std::string& error, std::string& warning) {
    // A breath before the words and a little room after them.
    constexpr double kLead = 0.04, kTail = 0.1;
    Pcm words;
    if (!speak(text, voice, words, error)) return false;
    // For a 2 s step the room is 1.86 s. Words of 2.6 s get a factor of about 1.4 and fit; words
    // of 3.5 s would need 1.88, are held at 1.6, still last about 2.19 s and are cut with a
    // warning. The floor of 0.2 s keeps the division below away from a zero or negative room.
    const double room = std::max(0.2, seconds - kLead - kTail);
    if (words.seconds() > room) {
        const double factor = std::min(kMaxTempo, words.seconds() / room);
        Pcm faster;
        if (!tempo(words, factor, faster, error)) return false;
        words = std::move(faster);
        if (words.seconds() > room + kTail)
            warning = "\"" + text + "\" is cut: it needs " + std::to_string(words.seconds() + kLead) +
                      " s even at " + std::to_string(kMaxTempo) + "x";
    }
    synth::normalise(words, 0.89);
    out = synth::silence(kLead);
    out.samples.insert(out.samples.end(), words.samples.begin(), words.samples.end());
    synth::fitLength(out, seconds);
    return true;
}

bool Studio::encodeMp3(const Pcm& pcm, std::string& mp3, std::string& error) {
    const std::string wav = scratch("encode.wav"), out = scratch("encode.mp3");
    if (!writeWav(wav, pcm, error)) return false;
    if (!runProgram({"lame", "--quiet", "-b", "128", "-m", "m", wav, out}, error)) return false;
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    mp3 = s.str();
    if (mp3.empty()) {
        error = "lame wrote nothing";
        return false;
    }
    // Deleted at once so the files do not pile up over a long run; after a failure they stay until
    // the destructor.
    unlink(wav.c_str());
    unlink(out.c_str());
    return true;
}

std::string sentenceFor(const std::string& fileName) {
    std::string name = fileName;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
    // Opening voices named by their role.
    static const std::map<std::string, std::string> kWords = {
        {"STARTING VOCAL",
         "Oh no, this drink is much too hot! Touch and hold the panda, to blow on it until it cools down."},
        {"FOOD_STARTING VOCAL", "Let's tidy up the food! Tap each one, to put it in its place."},
        {"wardlebee", "Wardlebee!"},
    };
    const auto trim = [](std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        return s.substr(i);
    };
    name = trim(name);
    if (auto it = kWords.find(name); it != kWords.end()) return it->second;

    // Words the speech engine would misread as they are spelled in the file names.
    static const std::map<std::string, std::string> kSpelling = {
        {"SHOILD", "should"}, {"BECAREFUL", "be careful"}, {"1", "one"}, {"AW", "aww"},
        {"HMM", "hmm,"},      {"LIDIYA", "Lidiya"},        {"POM", "Pom"}, {"I", "I"},
    };
    std::istringstream words(name);
    std::string word, sentence;
    while (words >> word) {
        std::string spoken;
        if (auto it = kSpelling.find(word); it != kSpelling.end()) {
            spoken = it->second;
        } else {
            for (char c : word) spoken += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Underscores become spaces after the lookup, so words joined by them are not looked up
        // one by one.
        for (char& c : spoken)
            if (c == '_') c = ' ';
        if (!sentence.empty()) sentence += ' ';
        sentence += spoken;
    }
    if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

}  // namespace sndgen
