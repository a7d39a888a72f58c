#pragma once

#include <string>
#include <vector>

namespace nimbrel {

/// The whole program: reads the command line, opens the saves, builds the scene and runs it.
/// Returns the exit code (2 for a bad command line).
int runProgram(const std::vector<std::string>& args);

}  // namespace nimbrel
