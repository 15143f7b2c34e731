// The trace: one JSON object per observable event ("scene", "sound", "setting", ...), in
// order, each with the virtual time "t" in seconds since launch. Off unless a writer is
// installed (the headless runner, tests).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace eng::trace {

using Value = std::variant<std::nullptr_t, bool, int64_t, double, std::string, std::vector<std::string>>;

struct Field {
    const char* key;
    Value value;
    Field(const char* k, bool v) : key(k), value(v) {}
    Field(const char* k, int v) : key(k), value(int64_t{v}) {}
    Field(const char* k, unsigned v) : key(k), value(int64_t{v}) {}
    Field(const char* k, int64_t v) : key(k), value(v) {}
    Field(const char* k, double v) : key(k), value(v) {}
    Field(const char* k, float v) : key(k), value(double{v}) {}
    Field(const char* k, const char* v) : key(k), value(std::string(v ? v : "")) {}
    Field(const char* k, std::string v) : key(k), value(std::move(v)) {}
    Field(const char* k, std::vector<std::string> v) : key(k), value(std::move(v)) {}
};

// A writer receives each finished JSON line (without newline).
using Writer = std::function<void(const std::string& line)>;
void setWriter(Writer w);  // empty: tracing off
bool enabled();
// The clock "t" is read from (the director's virtual time since launch).
void setClock(std::function<double()> clock);

void emit(const char* ev, std::initializer_list<Field> fields = {});

// JSON string escaping shared by the trace and the scene-graph dump.
std::string jsonEscape(const std::string& s);
std::string toJson(const Value& v);

}  // namespace eng::trace
