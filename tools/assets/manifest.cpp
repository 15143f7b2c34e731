/*
 * Turns the tab-separated manifest text into a list of entries, and turns lines that break the
 * format into problems instead of stopping. load() reads the file whole and hands the text to
 * parse(), which feeds it line by line to one LineParser. That parser remembers the last skeleton
 * entry, because the anim, slot and skin lines after it are stored inside that entry and not as
 * entries of their own, so line order matters. The finished Manifest answers lookups by name or
 * kind with pointers into its own entry vector.
 */
#include "tools/assets/manifest.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace manifest {

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Image: return "image";
        case Kind::Sound: return "sound";
        case Kind::Particle: return "particle";
        case Kind::Plist: return "plist";
        case Kind::Skeleton: return "skeleton";
    }
    return "?";
}

// The pointer leads into `entries`, so it lasts only while that vector is neither changed nor
// destroyed. parse() keeps names unique per kind only: an image and a plist may share one, and
// then the one listed first is returned.
const Entry* Manifest::find(const std::string& name) const {
    for (const Entry& e : entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

std::vector<const Entry*> Manifest::ofKind(Kind kind) const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries) {
        if (e.kind == kind) out.push_back(&e);
    }
    return out;
}

namespace {

// Keeps empty fields, so two tabs in a row after the tag give an empty second field, which
// handle() refuses as a missing name. There is at least one field even for an empty line, which
// lets handle() read f[0] unchecked.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// strtod stops at the first character it cannot use, so `end` must reach the end of the text:
// "1.5s" is refused. errno is cleared first because strtod sets it on a range error but does not
// reset it on success. The isfinite test turns away "inf" and "nan", which strtod accepts.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

// Splits at the first 'x': "640x480" gives 640 and 480, while "640x480x2" fails because "480x2" is
// not a number. Both sides must be whole numbers from 1 to 8192, and w and h are written only once
// both have passed.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    double dw = 0, dh = 0;
    if (!parseNumber(text.substr(0, x), dw) || !parseNumber(text.substr(x + 1), dh)) return false;
    if (dw < 1 || dh < 1 || dw > 8192 || dh > 8192 || dw != std::floor(dw) || dh != std::floor(dh)) return false;
    w = static_cast<int>(dw);
    h = static_cast<int>(dh);
    return true;
}

// Splits "key=value" fields after the name into pairs; false on a field without '='.
bool keyValues(const std::vector<std::string>& fields, size_t from,
               std::vector<std::pair<std::string, std::string>>& out, std::string& bad) {
    for (size_t i = from; i < fields.size(); ++i) {
        size_t eq = fields[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            bad = fields[i];
            return false;
        }
        // Only the first '=' separates, so a value may contain more of them. An empty value passes
        // here and is left to the caller's checks.
        out.emplace_back(fields[i].substr(0, eq), fields[i].substr(eq + 1));
    }
    return true;
}

struct LineParser {
    Manifest& m;
    std::vector<Problem>& problems;
    int line = 0;
    Entry* skeleton = nullptr;  // the skeleton that anim/slot/skin lines belong to

    void fail(const std::string& text) { problems.push_back({line, text}); }

    void handle(const std::string& raw) {
        std::string text = raw;
        // load() reads in binary mode, so a file with CRLF line ends still has the '\r' here; left
        // in place it would become part of the last field.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') return;
        if (text.find_first_not_of(" \t") == std::string::npos) return;
        std::vector<std::string> f = splitTabs(text);
        const std::string& tag = f[0];
        if (f.size() < 2 || f[1].empty()) {
            fail("entry without a name: " + text);
            return;
        }
        std::vector<std::pair<std::string, std::string>> kv;
        std::string bad;
        if (!keyValues(f, 2, kv, bad)) {
            fail("field is not key=value: '" + bad + "'");
            return;
        }
        if (tag == "anim" || tag == "slot" || tag == "skin") {
            member(tag, f[1], kv);
            return;
        }
        // The open skeleton is closed before the new entry's own fields are checked. If one of the
        // checks below refuses the entry, member lines after it are reported instead of being
        // added to an earlier skeleton.
        skeleton = nullptr;
        Entry e;
        e.name = f[1];
        e.line = line;
        if (tag == "image") {
            e.kind = Kind::Image;
            for (auto& [k, v] : kv) {
                if (k == "size") {
                    if (!parseSize(v, e.width, e.height)) return fail("bad size '" + v + "' for " + e.name);
                } else {
                    return fail("unknown field '" + k + "' for image " + e.name);
                }
            }
        } else if (tag == "sound") {
            e.kind = Kind::Sound;
            bool haveDuration = false;
            for (auto& [k, v] : kv) {
                if (k == "duration") {
                    if (!parseNumber(v, e.duration) || e.duration <= 0)
                        return fail("bad duration '" + v + "' for " + e.name);
                    haveDuration = true;
                } else if (k == "kind") {
                    if (v != "voice" && v != "effect" && v != "music")
                        return fail("bad kind '" + v + "' for " + e.name);
                    e.soundKind = v;
                } else if (k == "loop") {
                    if (v != "0" && v != "1") return fail("bad loop '" + v + "' for " + e.name);
                    e.loop = v == "1";
                } else {
                    return fail("unknown field '" + k + "' for sound " + e.name);
                }
            }
            if (!haveDuration || e.soundKind.empty()) return fail("sound " + e.name + " needs duration= and kind=");
        } else if (tag == "particle" || tag == "plist") {
            e.kind = tag == "particle" ? Kind::Particle : Kind::Plist;
            if (!kv.empty()) return fail("unexpected field '" + kv[0].first + "' for " + e.name);
        } else if (tag == "skeleton") {
            e.kind = Kind::Skeleton;
            for (auto& [k, v] : kv) {
                if (k == "atlas") e.atlas = v;
                else if (k == "page") e.page = v;
                else return fail("unknown field '" + k + "' for skeleton " + e.name);
            }
            if (e.atlas.empty() || e.page.empty()) return fail("skeleton " + e.name + " needs atlas= and page=");
        } else {
            return fail("unknown entry type '" + tag + "'");
        }
        for (const Entry& old : m.entries) {
            if (old.kind == e.kind && old.name == e.name)
                return fail(std::string(kindName(e.kind)) + " " + e.name + " is listed twice (first on line " +
                            std::to_string(old.line) + ")");
        }
        m.entries.push_back(std::move(e));
        // Taken from the vector and not from `e`, which has just been moved from. The pointer
        // holds because parse() reserves one place per newline plus one, and a line adds at most
        // one entry.
        if (m.entries.back().kind == Kind::Skeleton) skeleton = &m.entries.back();
    }

    void member(const std::string& tag, const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& kv) {
        if (!skeleton) return fail(tag + " " + name + " does not follow a skeleton line");
        if (tag == "anim") {
            Anim a{name, 0};
            bool haveDuration = false;
            for (auto& [k, v] : kv) {
                if (k != "duration" || !parseNumber(v, a.duration) || a.duration <= 0)
                    return fail("bad field '" + k + "=" + v + "' for animation " + name);
                haveDuration = true;
            }
            if (!haveDuration) return fail("animation " + name + " needs duration=");
            skeleton->anims.push_back(a);
        } else {
            if (!kv.empty()) return fail("unexpected field for " + tag + " " + name);
            (tag == "slot" ? skeleton->slots : skeleton->skins).push_back(name);
        }
    }
};

}  // namespace

Manifest parse(const std::string& text, std::vector<Problem>& problems) {
    Manifest m;
    // Entries are appended while `skeleton` points into the vector; reserve so it stays valid.
    m.entries.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    LineParser p{m, problems};
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        // Counted before handle() so that problems carry numbers from 1; load() uses 0 for the
        // file as a whole.
        ++p.line;
        p.handle(raw);
    }
    return m;
}

Manifest load(const std::string& path, std::vector<Problem>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back({0, "cannot read manifest " + path});
        return {};
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        problems.push_back({0, "cannot read manifest " + path});
        return {};
    }
    return parse(ss.str(), problems);
}

}  // namespace manifest
