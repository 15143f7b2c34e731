// The pack's manifest (assets/manifest.txt): the one list of every file the game opens, with
// the animations, slots and skins each skeleton must have. The generator writes the pack from
// it and the checker holds a pack against it.
//
// Format: UTF-8 text, one entry a line, fields separated by a single TAB, '#' at the start of a
// line is a comment, blank lines are ignored.
//   image<TAB>NAME[<TAB>size=WxH]
//   sound<TAB>NAME<TAB>duration=SECONDS<TAB>kind=voice|effect|music[<TAB>loop=1]
//   particle<TAB>NAME
//   plist<TAB>NAME
//   skeleton<TAB>JSON<TAB>atlas=ATLAS<TAB>page=PNG
//   anim<TAB>NAME<TAB>duration=SECONDS     (belongs to the skeleton above it)
//   slot<TAB>NAME
//   skin<TAB>NAME
#pragma once

#include <string>
#include <vector>

namespace manifest {

enum class Kind { Image, Sound, Particle, Plist, Skeleton };

const char* kindName(Kind kind);

struct Anim {
    std::string name;
    double duration = 0;
};

struct Entry {
    Kind kind = Kind::Image;
    std::string name;
    int line = 0;  // where it stands in the manifest, for messages

    int width = 0, height = 0;  // image: size=WxH, 0 when not given

    double duration = 0;  // sound
    std::string soundKind;  // "voice", "effect" or "music"
    bool loop = false;

    std::string atlas, page;  // skeleton
    std::vector<Anim> anims;  // in the order the skeleton must store them
    std::vector<std::string> slots, skins;
};

struct Problem {
    int line = 0;
    std::string text;
};

struct Manifest {
    std::vector<Entry> entries;

    // The first entry of that name (skeletons by their JSON name), or null.
    const Entry* find(const std::string& name) const;
    std::vector<const Entry*> ofKind(Kind kind) const;
};

// Parses the whole text. Lines that do not fit are reported in `problems` (with their line
// number) and left out; everything else is kept, so one bad line never hides the rest.
Manifest parse(const std::string& text, std::vector<Problem>& problems);

// Reads and parses a file; a file that cannot be read is one problem at line 0.
Manifest load(const std::string& path, std::vector<Problem>& problems);

}  // namespace manifest
