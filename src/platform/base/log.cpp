#include "platform/base/log.h"

#include <algorithm>
#include <cstdio>

namespace nimbrel::platform {

namespace {
bool verbose = false;
bool quiet = false;
std::vector<std::vector<std::string>*> captures;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "";
}
}  // namespace

void Log::write(LogLevel level, const std::string& line) {
  for (auto* c : captures) c->push_back(line);
  if (quiet || (level == LogLevel::Debug && !verbose)) return;
  std::fprintf(stderr, "nimbrel: %s: %s\n", prefix(level), line.c_str());
}

void Log::setVerbose(bool v) {
  verbose = v;
}
void Log::setQuiet(bool q) {
  quiet = q;
}

Log::Capture::Capture() {
  captures.push_back(&lines_);
}
Log::Capture::~Capture() {
  std::erase(captures, &lines_);
}

bool Log::Capture::contains(const std::string& text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace nimbrel::platform
