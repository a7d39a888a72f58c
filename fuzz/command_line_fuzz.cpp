// The program's arguments: the input split into arguments at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += char(data[i]);
    }
  }
  if (size > 0) args.push_back(current);

  const nimbrel::ParsedCommandLine parsed = nimbrel::parseCommandLine(args);
  if (!parsed.error.empty()) return 0;
  // A command line that is accepted holds only what the program can run with.
  const nimbrel::Options& o = parsed.options;
  FUZZ_CHECK(o.frames >= 0 && o.frames <= 1000000000);
  FUZZ_CHECK(o.battles >= 0 && o.battles <= 1000000);
  FUZZ_CHECK(o.width >= 120 && o.width <= 8192 && o.height >= 120 && o.height <= 8192);
  FUZZ_CHECK(!o.screenshot || o.frames > 0);
  FUZZ_CHECK(!o.dataDir || !o.dataDir->empty());
  FUZZ_CHECK(!o.font || !o.font->empty());
  // The same arguments read the same way again.
  const nimbrel::ParsedCommandLine again = nimbrel::parseCommandLine(args);
  FUZZ_CHECK(again.error.empty() && again.options.frames == o.frames &&
             again.options.seed == o.seed && again.options.dataDir == o.dataDir);
  // Every option is taken once: the same arguments twice over are refused.
  if (!args.empty()) {
    std::vector<std::string> twice = args;
    twice.insert(twice.end(), args.begin(), args.end());
    FUZZ_CHECK(nimbrel::parseCommandLine(twice).error.find("is given more than once") !=
               std::string::npos);
  }
  return 0;
}
