// The settings store: typed values under string keys, persistent after flush().
//
// Absent keys read false, 0 or empty. A write is visible to the next read at once; flush()
// persists atomically (temporary file, fsync, rename), so a kill at any moment leaves the file
// as it was before that flush or after it. A flush that would write what the file already
// holds writes nothing. A corrupt file is kept aside and the store starts empty, with one log
// line. Every write and flush is traced ("setting", "flush").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace eng {

class SettingsStore {
public:
    static SettingsStore* getInstance();
    // The store's file inside the data folder: open(getWritablePath() + kFileName).
    static constexpr const char* kFileName = "settings.txt";

    // Loads from `path` (the data folder's store file); missing file: empty store.
    void open(const std::string& path);
    void clear();  // --fresh

    bool getBoolForKey(const std::string& key) const;
    int getIntegerForKey(const std::string& key) const;
    std::string getStringForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    void setStringForKey(const std::string& key, const std::string& v);
    bool flush();  // false when the file could not be written (logged)

    // While one is held, flushes are traced as they are asked but the file is written once,
    // when the outermost batch ends, if any of them asked: a run of bookkeeping writes costs
    // one atomic replace, and a kill inside the batch leaves the file as it was before it (a
    // failed write is logged then). Hold one only around code that calls nobody else's saves.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Until open() the store lives in memory only and flush() has nothing to write.
    const std::string& getPath() const { return path_; }

    // The file format, exposed for tests and tools: a header line, one "type key value"
    // line per entry (b, i or s; key and value percent-escaped), and a closing line with
    // the entry count and a CRC-32 of everything before it, so truncation is detected.
    using Entry = std::variant<bool, int, std::string>;
    using Entries = std::map<std::string, Entry>;
    static std::string serialize(const Entries& entries);
    // False (with a reason) when the text is not a complete, well-formed store.
    static bool parse(const std::string& text, Entries& out, std::string& error);

private:
    void set(const std::string& key, Entry v);
    bool write();
    std::string path_;
    Entries entries_;
    bool dirty_ = false;
    // What the file holds as far as this process knows (none: unknown, write it anyway).
    std::optional<Entries> onDisk_;
    int batchDepth_ = 0;
    bool batchFlushAsked_ = false;
};

}  // namespace eng
