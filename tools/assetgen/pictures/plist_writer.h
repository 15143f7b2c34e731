// A tiny writer of Apple XML property lists with a fixed layout: keys in the order given,
// numbers in a locale-free fixed format, so the same data always gives the same bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pics {

struct PlistNode {
    enum class Kind { Dict, Array, String, Integer, Real };
    // A dictionary entry; declared here and defined below, since a pair of an incomplete
    // type cannot be instantiated (clang with libstdc++ refuses it).
    struct Entry;
    Kind kind = Kind::String;
    std::string text;  // String; Integer and Real keep their formatted value here
    std::vector<Entry> dict;
    std::vector<PlistNode> array;

    static PlistNode string(std::string s);
    static PlistNode integer(long long v);
    static PlistNode real(double v);
    static PlistNode makeDict();
    static PlistNode makeArray();
    PlistNode& add(const std::string& key, PlistNode value);  // dictionaries
    PlistNode& push(PlistNode value);                         // arrays
};

struct PlistNode::Entry {
    std::string key;
    PlistNode value;
};

std::string writePlist(const PlistNode& root);

}  // namespace pics
