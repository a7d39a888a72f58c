/*
 * Passes the arguments after the program name to runProgram and returns its exit code.
 */
#include <string>
#include <vector>

#include "app/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return nimbrel::runProgram(args);
}
