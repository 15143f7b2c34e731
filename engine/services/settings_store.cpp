/*
 * Keeps typed settings in memory and saves them as a checksummed text file. open() loads the file
 * through parse() and parseLine() and moves a damaged one aside; after that the getters and set()
 * work on entries_ alone. flush() leads to write(), directly or when the outermost Batch ends, and
 * write() passes the text from serialize() to replaceFileAtomically(), at once or through the
 * WriteBehind worker. dirty_ and onDisk_ decide together whether to write, so code that changes
 * entries_ or the file has to keep both in step.
 */
#include "engine/services/settings_store.h"

#include <signal.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/services/atomic_file.h"
#include "engine/services/write_behind.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

constexpr const char* kHeader = "# wardlebee settings 1\n";

// Space and newline separate the parts of a line and '%' starts an escape, so none of them may
// appear raw in a key or value. The argument is unsigned so that UTF-8 bytes from 0x80 up compare
// as large numbers and pass through unescaped.
bool needsEscape(unsigned char c) { return c <= 0x20 || c == 0x7f || c == '%'; }

void appendEscaped(std::string& out, const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : s) {
        if (needsEscape(c)) {
            // High half first, then low: a space, 0x20, becomes "%20", and "50% off" becomes
            // "50%25%20off".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict inverse of appendEscaped(): a raw character that needs an escape is refused. On failure
// out keeps what was decoded so far.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // Two digits must follow: in "a%4" the '%' is at 1 and 1 + 2 reaches the size, 3, so
            // the text is refused before s[i + 2] is read.
            if (i + 2 >= s.size()) return false;
            int hi = hexDigit(s[i + 1]);
            int lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (needsEscape(static_cast<unsigned char>(c))) {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

template <class Int>
bool parseInt(std::string_view s, Int& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

uint32_t crcOf(std::string_view s) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

bool parseLine(std::string_view line, SettingsStore::Entries& out, std::string& error) {
    if (line.size() < 3 || line[1] != ' ') {
        error = "malformed line";
        return false;
    }
    // The first space after the type ends the key. Since spaces inside keys are escaped, "s a%20b
    // x" splits into key "a b" and value "x"; nothing after the separator means an empty string
    // value.
    size_t sp = line.find(' ', 2);
    if (sp == std::string_view::npos) {
        error = "line without a value";
        return false;
    }
    std::string key, text;
    if (!unescape(line.substr(2, sp - 2), key) ||
        !unescape(line.substr(sp + 1), text)) {
        error = "bad escape";
        return false;
    }
    SettingsStore::Entry v;
    switch (line[0]) {
        case 'b':
            if (text != "true" && text != "false") {
                error = "bad bool for " + key;
                return false;
            }
            v = text == "true";
            break;
        case 'i': {
            int i = 0;
            if (!parseInt(text, i)) {
                error = "bad integer for " + key;
                return false;
            }
            v = i;
            break;
        }
        case 's':
            v = std::move(text);
            break;
        default:
            error = "unknown type";
            return false;
    }
    // Keys are compared after unescaping, so "a" and "%61" count as duplicates, and the line is
    // refused instead of one value silently winning.
    if (!out.emplace(key, std::move(v)).second) {
        error = "duplicate key " + key;
        return false;
    }
    return true;
}

// The first "<path>.corrupt-N" that does not exist yet, so earlier damaged files are kept too.
std::string asideName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

// Temporary files of flushes that were killed midway: ".<name>.tmp-<pid>" of dead processes.
void removeStaleTemporaries(const std::string& path) {
    fs::path p(path);
    std::string prefix = "." + p.filename().string() + ".tmp-";
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        int pid = 0;
        // kill() with zero or a negative number addresses process groups, so the rest of the name
        // must be a positive number and nothing else.
        if (!parseInt(std::string_view(name).substr(prefix.size()), pid) || pid <= 0) continue;
        // Signal 0 delivers nothing and just tests for the process. Errors other than ESRCH, such
        // as EPERM, leave the file alone, since its owner may still be writing it.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still alive (or not ours)
        fs::remove(entry.path(), ec);
    }
}

trace::Field traceValue(const SettingsStore::Entry& v) {
    if (auto* b = std::get_if<bool>(&v)) return {"value", *b};
    if (auto* i = std::get_if<int>(&v)) return {"value", *i};
    return {"value", std::get<std::string>(v)};
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore instance;
    return &instance;
}

std::string SettingsStore::serialize(const Entries& entries) {
    // Appended in place: every flush writes the whole store.
    std::string out = kHeader;
    out.reserve(64 + entries.size() * 48);
    char number[16];
    auto appendInt = [&](int v) {
        const auto [end, ec] = std::to_chars(number, number + sizeof number, v);
        out.append(number, end);
    };
    for (const auto& [key, v] : entries) {
        if (auto* b = std::get_if<bool>(&v)) {
            out += "b ";
            appendEscaped(out, key);
            out += *b ? " true\n" : " false\n";
        } else if (auto* i = std::get_if<int>(&v)) {
            out += "i ";
            appendEscaped(out, key);
            out += ' ';
            appendInt(*i);
            out += '\n';
        } else {
            out += "s ";
            appendEscaped(out, key);
            out += ' ';
            appendEscaped(out, std::get<std::string>(v));
            out += '\n';
        }
    }
    // Taken before the closing line is added: it covers the header and the entry lines, the same
    // span parse() checks as all.substr(0, pos).
    const uint32_t crc = crcOf(out);
    out += "end ";
    out += std::to_string(entries.size());
    out += ' ';
    out += hex32(crc);
    out += '\n';
    return out;
}

// On failure out may hold the entries read before the fault, so the caller has to discard them, as
// open() does.
bool SettingsStore::parse(const std::string& text, Entries& out, std::string& error) {
    out.clear();
    const std::string_view all(text);
    if (all.substr(0, std::char_traits<char>::length(kHeader)) != kHeader) {
        error = "unknown header";
        return false;
    }
    size_t pos = std::char_traits<char>::length(kHeader);
    while (true) {
        size_t nl = all.find('\n', pos);
        if (nl == std::string_view::npos) {
            error = "truncated";
            return false;
        }
        std::string_view line = all.substr(pos, nl - pos);
        if (line.substr(0, 4) == "end ") {
            std::string_view rest = line.substr(4);
            size_t sp = rest.find(' ');
            size_t count = 0;
            if (sp == std::string_view::npos || !parseInt(rest.substr(0, sp), count) ||
                rest.substr(sp + 1) != hex32(crcOf(all.substr(0, pos)))) {
                error = "checksum mismatch";
                return false;
            }
            // The closing line must also be the last: text after its newline makes nl + 1 smaller
            // than the size, and the whole file is refused.
            if (count != out.size() || nl + 1 != all.size()) {
                error = "entry count or length mismatch";
                return false;
            }
            return true;
        }
        if (!parseLine(line, out, error)) return false;
        pos = nl + 1;
    }
}

void SettingsStore::open(const std::string& path) {
    WriteBehind::getInstance()->finishAll();  // a flush still on its way lands before the file is read
    path_ = path;
    entries_.clear();
    dirty_ = false;
    onDisk_ = Entries{};  // no file reads as an empty store
    if (path.empty()) return;  // memory only
    removeStaleTemporaries(path);

    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string error;
    if (in && parse(buf.str(), entries_, error)) {
        onDisk_ = entries_;
        return;
    }
    if (error.empty()) error = "unreadable";

    // Drops entries parsed before the fault. After a successful rename onDisk_ stays the empty set
    // assigned above, which matches a file that is no longer there.
    entries_.clear();
    std::string aside = asideName(path);
    fs::rename(path, aside, ec);
    if (ec) {
        onDisk_.reset();  // the damaged file is still there: the next flush replaces it
        log("settings store %s is damaged (%s) and could not be moved aside (%s); starting empty",
            path.c_str(), error.c_str(), ec.message().c_str());
    } else {
        log("settings store %s is damaged (%s); kept aside as %s; starting empty", path.c_str(),
            error.c_str(), aside.c_str());
    }
}

void SettingsStore::clear() {
    entries_.clear();
    dirty_ = true;
}

bool SettingsStore::hasKey(const std::string& key) const { return entries_.count(key) != 0; }

// An int is true when it is not 0, but a string has to be exactly "true" or "1": the int 2 reads
// true, the string "2" false.
bool SettingsStore::getBoolForKey(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    if (auto* i = std::get_if<int>(&it->second)) return *i != 0;
    const std::string& s = std::get<std::string>(it->second);
    return s == "true" || s == "1";
}

int SettingsStore::getIntegerForKey(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    int v = 0;
    // parseInt() needs the whole text: "42" reads 42, while "42 " or "4.2" reads 0.
    return parseInt(std::get<std::string>(it->second), v) ? v : 0;
}

std::string SettingsStore::getStringForKey(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return {};
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&it->second)) return std::to_string(*i);
    return std::get<std::string>(it->second);
}

// The trace comes first so that a write that changes nothing is traced too. The comparison
// includes the type: int 1 over bool true is a change and marks the store dirty.
void SettingsStore::set(const std::string& key, Entry v) {
    trace::emit("setting", {{"key", key}, traceValue(v)});
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second == v) return;
    entries_[key] = std::move(v);
    dirty_ = true;
}

void SettingsStore::setBoolForKey(const std::string& key, bool v) { set(key, v); }
void SettingsStore::setIntegerForKey(const std::string& key, int v) { set(key, v); }
void SettingsStore::setStringForKey(const std::string& key, const std::string& v) { set(key, v); }

SettingsStore::Batch::Batch() { ++getInstance()->batchDepth_; }

// Nested batches are counted, and the write happens when the depth gets back to 0. A destructor
// cannot return the result of write(), so a failure shows up just in the log.
SettingsStore::Batch::~Batch() {
    SettingsStore* s = getInstance();
    if (--s->batchDepth_ > 0 || !s->batchFlushAsked_) return;
    s->batchFlushAsked_ = false;
    s->write();
}

bool SettingsStore::flush() {
    trace::emit("flush");
    if (batchDepth_ > 0) {
        batchFlushAsked_ = true;
        return true;
    }
    return write();
}

bool SettingsStore::write() {
    if (path_.empty() || !dirty_) return true;
    // A disengaged onDisk_ means the file's content is unknown, which forces the write; it differs
    // from an engaged but empty map, which stands for a file without entries.
    if (onDisk_ && *onDisk_ == entries_) {
        // Changed and changed back since the last write: the file already says this.
        dirty_ = false;
        return true;
    }
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    auto* behind = WriteBehind::getInstance();
    if (behind->enabled()) {
        // The window's frames do not wait for the disk: the worker writes this very text, in
        // order after any earlier flush; a failure is logged and leaves the store to be
        // written again at the next flush.
        auto error = std::make_shared<std::string>();
        // serialize() runs here, before the job is queued, so later changes to entries_ do not
        // leak into this text. Both lambdas share the error string: the first fills it in and the
        // second logs it.
        behind->post(
            [path = path_, text = serialize(entries_), error] {
                return replaceFileAtomically(path, text.data(), text.size(), *error);
            },
            [this, path = path_, error](bool ok) {
                if (ok) return;
                log("cannot save the settings store %s: %s", path.c_str(), error->c_str());
                dirty_ = true;
                onDisk_.reset();
            });
        // Set before the result is known, on the assumption that the write succeeds; the
        // completion above undoes both on failure, so that the next flush() does not skip the
        // write.
        dirty_ = false;
        onDisk_ = entries_;
        return true;
    }
    const std::string text = serialize(entries_);
    std::string error;
    if (!replaceFileAtomically(path_, text.data(), text.size(), error)) {
        log("cannot save the settings store %s: %s", path_.c_str(), error.c_str());
        return false;
    }
    dirty_ = false;
    onDisk_ = entries_;
    return true;
}

}  // namespace eng
