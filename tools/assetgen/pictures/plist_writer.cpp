/*
 * Builds a tree of plist values and prints it as indented XML. Numbers become text as soon as a
 * node is made, while strings stay raw until the writer escapes them. The writer then walks the
 * tree depth first and appends to one string, keeping the order in which entries were added.
 */
#include "tools/assetgen/pictures/plist_writer.h"

#include <cmath>
#include <cstdio>

namespace pics {

PlistNode PlistNode::string(std::string s) {
    PlistNode n;
    n.kind = Kind::String;
    n.text = std::move(s);
    return n;
}

PlistNode PlistNode::integer(long long v) {
    PlistNode n;
    n.kind = Kind::Integer;
    n.text = std::to_string(v);
    return n;
}

PlistNode PlistNode::real(double v) {
    PlistNode n;
    n.kind = Kind::Real;
    // Six decimals at most, trailing zeros trimmed: "0.5", "-1", "1024".
    char buf[64];
    // Rounding comes first, so 0.1234567 gives "0.123457". The format always prints six decimals,
    // so for 100 the trimming below stops at the point and keeps the zeros before it.
    std::snprintf(buf, sizeof buf, "%.6f", std::round(v * 1e6) / 1e6);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.0000001 rounds to minus zero and would print its sign.
    if (s == "-0") s = "0";
    n.text = s;
    return n;
}

PlistNode PlistNode::makeDict() {
    PlistNode n;
    n.kind = Kind::Dict;
    return n;
}

PlistNode PlistNode::makeArray() {
    PlistNode n;
    n.kind = Kind::Array;
    return n;
}

PlistNode& PlistNode::add(const std::string& key, PlistNode value) {
    // Repeated keys are kept, not replaced. The node's kind is not checked: entries added to
    // anything but a dictionary are left out of the output.
    dict.push_back(Entry{key, std::move(value)});
    return *this;
}

PlistNode& PlistNode::push(PlistNode value) {
    array.push_back(std::move(value));
    return *this;
}

namespace {

// Works in one pass over the input, so the ampersands it adds are not escaped again. Quotes can
// stay, as the text only goes between tags.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// `depth` is the number of leading tabs; keys and children sit one deeper than their container.
void write(const PlistNode& n, int depth, std::string& out) {
    const std::string pad(static_cast<size_t>(depth), '\t');
    switch (n.kind) {
        case PlistNode::Kind::String: out += pad + "<string>" + escape(n.text) + "</string>\n"; break;
        case PlistNode::Kind::Integer: out += pad + "<integer>" + n.text + "</integer>\n"; break;
        case PlistNode::Kind::Real: out += pad + "<real>" + n.text + "</real>\n"; break;
        case PlistNode::Kind::Dict:
            out += pad + "<dict>\n";
            for (const auto& [k, v] : n.dict) {
                out += pad + "\t<key>" + escape(k) + "</key>\n";
                write(v, depth + 1, out);
            }
            out += pad + "</dict>\n";
            break;
        case PlistNode::Kind::Array:
            out += pad + "<array>\n";
            for (const auto& v : n.array) write(v, depth + 1, out);
            out += pad + "</array>\n";
            break;
    }
}

}  // namespace

std::string writePlist(const PlistNode& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // The root may be of any kind and starts at depth 0, level with the plist tag.
    write(root, 0, out);
    out += "</plist>\n";
    return out;
}

}  // namespace pics
