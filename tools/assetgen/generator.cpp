/*
 * Gathers the generators that register themselves during static initialization and writes their
 * files. Registration appends to one shared list, registeredGenerators returns a sorted copy of
 * it, and writeFile builds a file under a temporary name before renaming it.
 */
#include "tools/assetgen/generator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace assetgen {

namespace {
// Built on first call, so registrations in other source files can run before this file's own
// statics exist.
std::vector<Generator>& registry() {
    static std::vector<Generator> generators;
    return generators;
}
}  // namespace

Registration::Registration(const char* group, GenerateFn fn) { registry().push_back({group, fn}); }

std::vector<Generator> registeredGenerators() {
    std::vector<Generator> out = registry();
    // Stable, so entries sharing a group keep their registration order.
    std::stable_sort(out.begin(), out.end(), [](const Generator& a, const Generator& b) { return a.group < b.group; });
    return out;
}

bool writeFile(const Context& ctx, const std::string& name, const std::string& bytes) {
    const std::string path = ctx.outDir + "/" + name;
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered bytes, so a late write error shows in the check below.
        out.flush();
        if (!out) {
            ctx.err << name << ": cannot write " << tmp << "\n";
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ctx.err << name << ": cannot rename " << tmp << " to " << path << "\n";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool writeFile(const Context& ctx, const std::string& name, const std::vector<unsigned char>& bytes) {
    return writeFile(ctx, name, std::string(bytes.begin(), bytes.end()));
}

}  // namespace assetgen
