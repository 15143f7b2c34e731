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

std::string jsonEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (unsigned char c : s) {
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
