// The settings file: a store opened on any bytes (a damaged file is set aside and the store
// starts empty), and the format's own promise that whatever it accepts it writes back the same.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <zlib.h>

#include "engine/services/settings_store.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path& dataDir() {
    static const fs::path dir = fuzz::scratchDir() / "data";
    return dir;
}

// The input as the lines of a store, sealed with the header and a closing line whose count
// and checksum fit, so the fuzzer reaches the line reader instead of stopping at the checksum.
std::string sealed(const std::string& body) {
    std::string text = "# wardlebee settings 1\n" + body;
    if (!body.empty() && body.back() != '\n') text += '\n';
    size_t lines = 0;
    for (char c : body) lines += c == '\n';
    if (!body.empty() && body.back() != '\n') ++lines;
    const auto crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    return text + "end " + std::to_string(lines) + " " + hex + "\n";
}

void check(const std::string& bytes, bool throughFile) {
    eng::SettingsStore::Entries entries;
    std::string error;
    const bool ok = eng::SettingsStore::parse(bytes, entries, error);
    FUZZ_CHECK(ok == error.empty());
    if (ok) {
        eng::SettingsStore::Entries again;
        FUZZ_CHECK(eng::SettingsStore::parse(eng::SettingsStore::serialize(entries), again, error));
        FUZZ_CHECK(again == entries);
    }

    if (!throughFile) return;
    // Through the file, as the game meets it at launch; the folder is emptied each time so the
    // damaged copies set aside do not pile up.
    std::error_code ec;
    fs::remove_all(dataDir(), ec);
    fs::create_directories(dataDir(), ec);
    const std::string path = (dataDir() / eng::SettingsStore::kFileName).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    eng::SettingsStore store;
    store.open(path);
    // A refused file may leave parse() with the entries read before the fault; the store
    // itself starts empty then.
    if (!ok) entries.clear();
    for (const auto& [key, value] : entries) {
        FUZZ_CHECK(store.hasKey(key));
        (void)store.getBoolForKey(key);
        (void)store.getIntegerForKey(key);
        (void)store.getStringForKey(key);
    }
    // What was accepted is kept; what was refused is not lost: it sits beside, untouched.
    if (!ok) {
        FUZZ_CHECK(!fs::exists(path));
        std::ifstream in(path + ".corrupt-1", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FUZZ_CHECK(kept == bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string bytes = fuzz::text(data, size);
    // The file round costs twenty times the parse; the sealed form alone reaches every way
    // open() can go (accepted, or set aside for a bad line), the raw one mostly a bad checksum.
    check(bytes, false);
    check(sealed(bytes), true);
    return 0;
}
