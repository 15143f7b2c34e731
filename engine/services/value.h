// A property-list value tree: dictionaries, arrays, strings, numbers, booleans, data, dates.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dict };

    Value() = default;
    explicit Value(bool b);
    explicit Value(int64_t i);
    explicit Value(double d);
    explicit Value(std::string s, Type t = Type::String);  // String or Date (ISO text)
    explicit Value(std::vector<uint8_t> data);
    explicit Value(ValueVector a);
    explicit Value(ValueMap m);

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Lenient readers: numbers from strings and back, 0/false/empty when not convertible.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    const std::vector<uint8_t>& asData() const;
    const ValueVector& asValueVector() const;  // empty when not an array
    const ValueMap& asValueMap() const;        // empty when not a dictionary

    // dict["key"] without inserting; Null when absent or not a dictionary.
    const Value& operator[](const std::string& key) const;

private:
    Type type_ = Type::Null;
    bool b_ = false;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::shared_ptr<std::vector<uint8_t>> data_;
    std::shared_ptr<ValueVector> array_;
    std::shared_ptr<ValueMap> map_;
};

// Apple XML property lists. Anything not well-formed, with unknown elements, or truncated:
// one assertion-log line and an empty (Null) result.
Value parsePlist(const std::string& xml, const std::string& nameForLog = {});
// The root dictionary of an asset property list; empty map on any failure.
ValueMap getValueMapFromFile(const std::string& assetName);
// "{x,y}" to a point; (0,0) when malformed or not finite.
Vec2 pointFromString(const std::string& s);

}  // namespace eng
