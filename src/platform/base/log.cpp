#include "platform/base/log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace nimbrel::platform {

namespace {
bool verbose = false;
bool quiet = false;
std::vector<std::vector<std::string>*> captures;
// Copies of the save are made on a thread of their own, and may log.
std::mutex writing;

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
// The length of the UTF-8 sequence of a printable character starting at text[at], or 0.
size_t printableSequence(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
  const uint8_t lead = byte(at);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // the second set of control characters
  return length;
}
}  // namespace

std::string Log::escape(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const uint8_t c = uint8_t(line[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
      ++i;
    } else if (const size_t n = printableSequence(line, i); n > 0) {
      out.append(line, i, n);
      i += n;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
      ++i;
    }
  }
  return out;
}

void Log::write(LogLevel level, const std::string& line) {
  const std::lock_guard lock(writing);
  // A line may quote what a file held: no byte of it may move the terminal or break the line.
  const std::string text = escape(line);
  for (auto* c : captures) c->push_back(text);
  if (quiet || (level == LogLevel::Debug && !verbose)) return;
  std::fprintf(stderr, "nimbrel: %s: %s\n", prefix(level), text.c_str());
}

void Log::setVerbose(bool v) {
  verbose = v;
}
void Log::setQuiet(bool q) {
  quiet = q;
}

Log::Capture::Capture() {
  const std::lock_guard lock(writing);
  captures.push_back(&lines_);
}
Log::Capture::~Capture() {
  const std::lock_guard lock(writing);
  std::erase(captures, &lines_);
}

bool Log::Capture::contains(const std::string& text) const {
  const std::lock_guard lock(writing);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace nimbrel::platform
