// Replacing a file so that a crash at any moment leaves either the old or the new content.
//
// Shared by the settings store and FileUtils::writeFileAtomically: the bytes go to a hidden
// temporary file in the same folder, which is fsynced and renamed over the target; then the
// folder itself is fsynced so the rename survives a power cut.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

// False on any failure, with a short reason in `error`; the target is then untouched and the
// temporary file removed.
bool replaceFileAtomically(const std::string& path, const void* data, size_t size,
                           std::string& error);

// Whether replacements are fsynced (on by default). The rename alone already leaves the old
// or the new content when the process is killed at any moment; the fsyncs are what carries a
// replacement through a power cut, at milliseconds of waiting each. A headless run, whose files
// need outlive only the process, turns them off.
void setSyncToDisk(bool on);
bool syncToDisk();

}  // namespace eng
