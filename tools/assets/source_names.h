// The asset names the game's code opens, read from its C++ sources, and their check against
// the manifest: a renamed picture or a typo in a sound name shows up as a failing check, not
// as a magenta square in the middle of play.
//
// A name is a string literal ending in .png, .mp3, .plist, .json or .atlas. It is either
//   - plain: "Splash.png", which must be a manifest entry exactly (skeleton entries count
//     with their atlas and page names), or
//   - a family with holes: printf conversions ("heart_1 (%u).png", "Sound_Text_%d_%d.png") or
//     a '+' chain that ends in the literal ("Setting_Panel_" + std::to_string(n) + ".png").
//     At least one manifest entry must fit it; %d, %i and %u (and to_string) fit digits only.
// A family with no fixed text of its own besides the extension ("%s.mp3", name + ".png")
// cannot be checked: it fails unless it is exempted by its written form. A literal that is
// only an extension (".png" in a suffix test) is not a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/assets/manifest.h"

namespace assetnames {

struct Piece {
    enum Kind { Text, Digits, Any };  // Digits and Any are holes of at least one character
    Kind kind = Text;
    std::string text;  // Text only
};

struct NameUse {
    std::string file;  // as given to scanSource; relative to the root for scanTree
    int line = 0;      // of the literal that ends in the extension
    std::string written;  // holes shown as their printf conversion or "*" for an expression
    std::vector<Piece> pieces;

    bool isFamily() const;
    // True when every text piece together is nothing but the extension.
    bool hasNoStem() const;
    // Whether `name` fits: plain names compare exactly, families piece by piece.
    bool matches(std::string_view name) const;
};

// Every name in one source text, in order. Comments, character literals and #include lines
// are skipped; adjacent literals are joined as the compiler joins them.
std::vector<NameUse> scanSource(std::string_view source, const std::string& file);

// Every .cpp/.cc/.h/.hpp under root/folder for each folder (folders that do not exist are
// skipped), files in sorted order. Files that cannot be read go to `errors`.
std::vector<NameUse> scanTree(const std::string& root, const std::vector<std::string>& folders,
                              std::vector<std::string>& errors);

struct Exemption {
    // The name as written in the code ("%s.mp3", "Image_Save.png"); '*' matches any run of
    // the written form, so "Common_*.mp3" covers "Common_0_*.mp3" and "Common_%d_%s.mp3".
    std::string written;
    std::string file;  // only uses in this file (relative to the root); empty: anywhere
    std::string why;

    bool covers(const NameUse& use) const;
};

// The names the game deliberately opens without the manifest listing them.
const std::vector<Exemption>& gameExemptions();

// One line per problem, "file:line: ...", each naming what is missing; empty when every use
// is covered.
std::vector<std::string> check(const std::vector<NameUse>& uses, const manifest::Manifest& m,
                               const std::vector<Exemption>& exemptions);

}  // namespace assetnames
