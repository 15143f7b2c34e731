/*
 * Turns Apple XML property lists into trees of Value and reads values out of them leniently.
 * parsePlist() hands the text to parseDocument(), which checks the outer structure and lets
 * convert() recurse from the one value inside the plist element; a fault found on the way is
 * thrown as PlistError and ends in parsePlist() as a log line and a Null value.
 * getValueMapFromFile() adds file access and the demand for a dictionary root. The parsing side is
 * strict, while the readers return a default instead of failing.
 */
#include "engine/services/value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <pugixml.hpp>

#include "engine/base/log.h"
#include "engine/services/base64.h"
#include "engine/services/file_utils.h"

namespace eng {

// Constructors set type_ together with the one member that holds the value. Data, arrays and
// dictionaries sit behind shared_ptr, so copying a Value shares them instead of copying the tree.
Value::Value(bool b) : type_(Type::Bool), b_(b) {}
Value::Value(int64_t i) : type_(Type::Integer), i_(i) {}
Value::Value(double d) : type_(Type::Real), d_(d) {}
Value::Value(std::string s, Type t) : type_(t == Type::Date ? Type::Date : Type::String), s_(std::move(s)) {}
Value::Value(std::vector<uint8_t> data)
    : type_(Type::Data), data_(std::make_shared<std::vector<uint8_t>>(std::move(data))) {}
Value::Value(ValueVector a) : type_(Type::Array), array_(std::make_shared<ValueVector>(std::move(a))) {}
Value::Value(ValueMap m) : type_(Type::Dict), map_(std::make_shared<ValueMap>(std::move(m))) {}

namespace {

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// from_chars accepts neither leading white space nor a leading '+', so both are removed first: "
// +42 " gives 42. Trailing text and overflow fail.
bool parseInt64(std::string_view s, int64_t& v) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Locale-independent, whole text only.
bool parseDouble(std::string_view s, double& v) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// The limits are tested before the cast because converting an out-of-range double to int is
// undefined. 5e9 gives 2147483647, 2.9 gives 2, and NaN or infinity gives 0.
int clampToInt(double d) {
    if (!std::isfinite(d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

}  // namespace

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool: return b_;
        case Type::Integer: return i_ != 0;
        case Type::Real: return d_ != 0;
        case Type::String: {
            double d = 0;
            // The words are matched exactly, case and spaces included, while numbers go through
            // parseDouble(), which trims: " 1 " is true, " true" is false.
            return s_ == "true" || s_ == "YES" || s_ == "yes" || (parseDouble(s_, d) && d != 0);
        }
        default: return false;
    }
}

// An int64 above 2^53 can lose digits as a double, but values that large are clamped anyway.
// Strings go through asDouble(), so "3.7" reads 3.
int Value::asInt() const { return type_ == Type::Integer ? clampToInt(static_cast<double>(i_)) : clampToInt(asDouble()); }

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool: return b_ ? 1 : 0;
        case Type::Integer: return static_cast<double>(i_);
        case Type::Real: return d_;
        case Type::String: {
            double d = 0;
            return parseDouble(s_, d) ? d : 0;
        }
        default: return 0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool: return b_ ? "true" : "false";
        case Type::Integer: return std::to_string(i_);
        case Type::Real: {
            char buf[64];
            // to_chars gives the shortest text that reads back as the same double, independent of
            // locale: 0.5 is "0.5" and 2.0 is "2".
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d_);
            return ec == std::errc() ? std::string(buf, p) : std::string();
        }
        case Type::String:
        case Type::Date: return s_;
        default: return {};
    }
}

const std::vector<uint8_t>& Value::asData() const {
    static const std::vector<uint8_t> empty;
    return data_ ? *data_ : empty;
}

// The reference points into the shared array and lasts while some Value holds it; the static empty
// one keeps the result valid for other types.
const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    return type_ == Type::Array && array_ ? *array_ : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return type_ == Type::Dict && map_ ? *map_ : empty;
}

// A miss returns the static Null, on which [] gives Null again, so v["a"]["b"] needs no check in
// between.
const Value& Value::operator[](const std::string& key) const {
    static const Value null;
    if (type_ != Type::Dict || !map_) return null;
    auto it = map_->find(key);
    return it == map_->end() ? null : it->second;
}

namespace {

// Deeper than any real file; keeps a hostile one from exhausting the stack.
constexpr int kMaxDepth = 200;

struct PlistError {
    std::string what;
};

// Text content of an element that must hold only text (comments and processing
// instructions are skipped by the parser).
std::string textOf(const pugi::xml_node& n) {
    // Pieces are joined, so text split by a comment or a CDATA section reads as one: "ab", a
    // comment and "cd" give "abcd".
    std::string out;
    for (pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        } else if (c.type() == pugi::node_element) {
            throw PlistError{"unexpected <" + std::string(c.name()) + "> inside <" + n.name() + ">"};
        }
    }
    return out;
}

std::vector<uint8_t> decodeData(const std::string& text) {
    std::vector<uint8_t> out;
    switch (decodeBase64(text, out)) {
        case Base64Result::Ok: return out;
        case Base64Result::BadCharacter: throw PlistError{"bad base64 in <data>"};
        case Base64Result::Truncated: throw PlistError{"truncated base64 in <data>"};
    }
    return out;
}

// Apple writes dates as "YYYY-MM-DDTHH:MM:SSZ".
bool isIsoDate(std::string_view s) {
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != shape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Checks the shape, not the calendar: 'd' stands for a digit and other characters must
        // match themselves, so month 99 passes.
        if (shape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i]) return false;
    }
    return true;
}

// textOf() throws on a child element, so nested elements are refused here as well as text.
bool isEmptyElement(const pugi::xml_node& n) { return trim(textOf(n)).empty(); }

// The value directly under plist has depth 0 and each nested value adds one; depth 201 is refused.
// Strings are copied out of the parser's nodes, so the result outlives the document.
Value convert(const pugi::xml_node& n, int depth) {
    if (depth > kMaxDepth) throw PlistError{"nested too deeply"};
    const std::string_view name = n.name();
    if (name == "dict") {
        ValueMap map;
        std::string key;
        // A flag of its own, since an empty key is accepted and key.empty() could not tell it from
        // a missing one.
        bool haveKey = false;
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                // White space between elements is layout and is skipped; other text would be lost
                // without a word, so it is an error.
                if (!trim(c.value()).empty()) throw PlistError{"stray text inside <dict>"};
                continue;
            }
            if (c.type() != pugi::node_element) continue;
            if (std::string_view(c.name()) == "key") {
                if (haveKey) throw PlistError{"dict key '" + key + "' has no value"};
                key = textOf(c);
                haveKey = true;
            } else {
                if (!haveKey) throw PlistError{"dict value <" + std::string(c.name()) + "> without a key"};
                // A repeated key overwrites the earlier value, so the last one wins.
                map[key] = convert(c, depth + 1);
                haveKey = false;
            }
        }
        if (haveKey) throw PlistError{"dict key '" + key + "' has no value"};
        return Value(std::move(map));
    }
    if (name == "array") {
        ValueVector arr;
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!trim(c.value()).empty()) throw PlistError{"stray text inside <array>"};
                continue;
            }
            if (c.type() == pugi::node_element) arr.push_back(convert(c, depth + 1));
        }
        return Value(std::move(arr));
    }
    if (name == "string") return Value(textOf(n));
    if (name == "integer") {
        std::string t = textOf(n);
        int64_t v = 0;
        if (!parseInt64(t, v)) throw PlistError{"bad <integer> '" + t + "'"};
        return Value(v);
    }
    if (name == "real") {
        std::string t = textOf(n);
        double v = 0;
        if (!parseDouble(t, v)) throw PlistError{"bad <real> '" + t + "'"};
        return Value(v);
    }
    if (name == "true" || name == "false") {
        if (!isEmptyElement(n)) throw PlistError{"<" + std::string(name) + "> must be empty"};
        return Value(name == "true");
    }
    if (name == "data") return Value(decodeData(textOf(n)));
    if (name == "date") {
        std::string t(trim(textOf(n)));
        if (!isIsoDate(t)) throw PlistError{"bad <date> '" + t + "'"};
        return Value(std::move(t), Value::Type::Date);
    }
    throw PlistError{"unknown element <" + std::string(name) + ">"};
}

// parse_ws_pcdata_single keeps whitespace-only text when it is an element's sole child, so a
// string of two spaces survives. That is one reason why the checks for stray text trim before they
// judge.
Value parseDocument(const std::string& xml) {
    pugi::xml_document doc;
    // As a fragment, so that text outside the root stays in the tree to be refused below
    // (otherwise the parser drops it without a word).
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(),
                                               pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment);
    if (!r) {
        throw PlistError{std::string("not well-formed XML (") + r.description() + " at byte " +
                         std::to_string(r.offset) + ")"};
    }
    // A well-formed document has one root element and, around it, nothing but comments and
    // white space: a file with two writes run together, or junk appended, is refused rather
    // than half-read.
    pugi::xml_node root;
    for (pugi::xml_node c : doc.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            if (!trim(c.value()).empty()) throw PlistError{"not well-formed XML (text outside the root element)"};
        } else if (c.type() == pugi::node_element) {
            if (root) throw PlistError{"not well-formed XML (more than one root element)"};
            root = c;
        }
    }
    if (!root) throw PlistError{"not well-formed XML (no root element)"};
    if (std::string_view(root.name()) != "plist") throw PlistError{"root element is not <plist>"};
    pugi::xml_node value;
    for (pugi::xml_node c : root.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            if (!trim(c.value()).empty()) throw PlistError{"stray text inside <plist>"};
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        if (value) throw PlistError{"more than one value inside <plist>"};
        value = c;
    }
    if (!value) throw PlistError{"empty <plist>"};
    return convert(value, 0);
}

}  // namespace

// convert() does not yield Null for any element, so a Null result means failure;
// getValueMapFromFile() relies on that.
Value parsePlist(const std::string& xml, const std::string& nameForLog) {
    // The message is part of the key given to firstReport(), so a different fault in the same file
    // has its own key. Text without a name skips that call.
    try {
        return parseDocument(xml);
    } catch (const PlistError& e) {
        // A broken file is named once however many nodes read it; text in memory every time.
        if (nameForLog.empty() || firstReport("plist:" + nameForLog + ":" + e.what))
            assertLog("property list %s: %s", nameForLog.empty() ? "(memory)" : nameForLog.c_str(), e.what.c_str());
        return {};
    }
}

ValueMap getValueMapFromFile(const std::string& assetName) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(assetName)) {
        if (firstReport("plist:" + assetName)) assertLog("property list %s: missing", assetName.c_str());
        return {};
    }
    Value v = parsePlist(files->getStringFromFile(assetName), assetName);
    // parsePlist() has already dealt with reporting this case, so nothing more is logged here.
    if (v.isNull()) return {};
    if (v.getType() != Value::Type::Dict) {
        if (firstReport("plist-root:" + assetName))
            assertLog("property list %s: root is not a dictionary", assetName.c_str());
        return {};
    }
    // Copies the map, so the result does not depend on v, which ends here.
    return v.asValueMap();
}

// "{3, 4.5}" loses its braces, splits at the first comma and gives (3, 4.5). "{1,2,3}" leaves
// "2,3" as the second part, which does not parse, so the result is the default point.
Vec2 pointFromString(const std::string& s) {
    std::string_view t = trim(s);
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return {};
    t = t.substr(1, t.size() - 2);
    size_t comma = t.find(',');
    if (comma == std::string_view::npos) return {};
    double x = 0, y = 0;
    if (!parseDouble(t.substr(0, comma), x) || !parseDouble(t.substr(comma + 1), y)) return {};
    // "nan" and "inf" parse as numbers, and out-of-range values overflow the float; none is a
    // place a shape or an emitter can be put, and a NaN corner poisons a physics world.
    if (!std::isfinite(static_cast<float>(x)) || !std::isfinite(static_cast<float>(y))) return {};
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace eng
