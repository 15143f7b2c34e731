// Runs an external program (espeak-ng, sox, lame) with an argument vector, never through a
// shell: file names hold spaces, apostrophes and '&'.
#pragma once

#include <string>
#include <vector>

namespace sndgen {

// True when the program ran and exited 0. Otherwise `error` says why (not found, the exit
// status, and the end of what it wrote on stderr).
bool runProgram(const std::vector<std::string>& argv, std::string& error);

// True when `name` is an executable file in one of PATH's folders.
bool programExists(const std::string& name);

}  // namespace sndgen
