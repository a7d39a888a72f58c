#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nimbrel::platform {

enum class LogLevel { Debug, Info, Warning, Error };

/// The diagnostic log. Lines go to stderr (Debug only when verbose) and to any listeners.
class Log {
 public:
  static void write(LogLevel level, const std::string& line);
  static void debug(const std::string& line) { write(LogLevel::Debug, line); }
  static void info(const std::string& line) { write(LogLevel::Info, line); }
  static void warning(const std::string& line) { write(LogLevel::Warning, line); }
  static void error(const std::string& line) { write(LogLevel::Error, line); }
  /// The line as it is written: bytes that are not printable text (control characters, broken
  /// UTF-8) as \xNN, and the backslash itself doubled.
  static std::string escape(const std::string& line);
  static void setVerbose(bool verbose);
  /// Silences stderr (listeners still hear every line), for tests and benchmarks.
  static void setQuiet(bool quiet);
  /// Keeps every line written while it lives, for tests.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const;

   private:
    std::vector<std::string> lines_;
  };
};

}  // namespace nimbrel::platform
