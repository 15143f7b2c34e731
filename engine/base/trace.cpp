#include "engine/base/trace.h"

#include <cmath>
#include <cstdio>

namespace eng::trace {
namespace {

Writer g_writer;
std::function<double()> g_clock;

std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.9g", v);
    }
    return buf;
}

}  // namespace

void setWriter(Writer w) { g_writer = std::move(w); }
bool enabled() { return static_cast<bool>(g_writer); }
void setClock(std::function<double()> clock) { g_clock = std::move(clock); }

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when the bytes there are
// not one (a stray continuation byte, a cut-off sequence, an overlong form, a surrogate, a
// code point beyond U+10FFFF).
size_t utf8Length(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) { n = 3; lo = 0xA0; }
    else if (c >= 0xE1 && c <= 0xEC) n = 3;
    else if (c == 0xED) { n = 3; hi = 0x9F; }
    else if (c >= 0xEE && c <= 0xEF) n = 3;
    else if (c == 0xF0) { n = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) { n = 4; hi = 0x8F; }
    else return 0;
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

// Text that is not UTF-8 (a file name or a stored value in some other encoding) would make
// the line invalid JSON; each such byte becomes U+FFFD, so every line stays readable.
std::string jsonEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (size_t n = utf8Length(s, i)) {
                out.append(s, i, n);
                i += n - 1;
            } else {
                out += "\\ufffd";
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string toJson(const Value& v) {
    struct Visitor {
        std::string operator()(std::nullptr_t) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return number(d); }
        std::string operator()(const std::string& s) const { return jsonEscape(s); }
        std::string operator()(const std::vector<std::string>& a) const {
            std::string out = "[";
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out += ',';
                out += jsonEscape(a[i]);
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, v);
}

void emit(const char* ev, std::initializer_list<Field> fields) {
    if (!g_writer) return;
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", g_clock ? g_clock() : 0.0);
    std::string line = "{\"t\":";
    line += t;
    line += ",\"ev\":";
    line += jsonEscape(ev);
    for (const Field& f : fields) {
        line += ',';
        line += jsonEscape(f.key);
        line += ':';
        line += toJson(f.value);
    }
    line += '}';
    g_writer(line);
}

}  // namespace eng::trace
