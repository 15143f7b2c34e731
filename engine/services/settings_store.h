// The settings store: typed values under string keys, persistent after flush().
//
// Absent keys read false, 0 or empty. A write is visible to the next read at once; flush()
// persists atomically (temporary file, fsync, rename), so a kill at any moment leaves the file
// as it was before that flush or after it. A corrupt file is kept aside and the store starts
// empty, with one log line. Every write and flush is traced ("setting", "flush").
#pragma once

#include <string>

namespace eng {

class SettingsStore {
public:
    static SettingsStore* getInstance();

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
};

}  // namespace eng
