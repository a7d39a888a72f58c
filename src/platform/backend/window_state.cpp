/*
 * Keeps a window's size, place and fullscreen in a small key=value text file and checks the place
 * against the displays it is given. Reading passes a size limit, an exact first line and range
 * checks; the first failure drops the whole file with one logged reason. Writing goes to a
 * temporary file that is then renamed over the old one. The place is a pair: x and y are written,
 * read and forgotten together.
 */
#include "platform/backend/window_state.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

constexpr const char* kFirstLine = "# nimbrel window 1";
// Larger than any desktop; a number beyond it is damage, not a screen.
constexpr int kLargest = 100000;
// A window keeps its place while at least this much of it (or all of a smaller one) shows.
constexpr int kVisibleGrip = 100;
// A file larger than this is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 4096;

std::optional<int> number(const std::string& text, int lo, int hi) {
  // from_chars takes no leading blank or plus sign and stops at the first character that does not
  // belong, so the test of p refuses "640px". A number too large for int comes back as an error.
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<WindowState> parse(std::istream& in, std::string& wrong) {
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) {
    wrong = "it is not a window file of this game";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    // emplace inserts nothing for a key already seen, so a repeated key counts as damage just as a
    // line without '=' does. Unknown keys are stored but not looked at.
    if (eq == std::string::npos ||
        !values.emplace(line.substr(0, eq), line.substr(eq + 1)).second) {
      wrong = "the line '" + line + "' is damaged";
      return std::nullopt;
    }
  }
  auto field = [&](const char* key, int lo, int hi) -> std::optional<int> {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return number(it->second, lo, hi);
  };
  WindowState s;
  auto w = field("width", 1, kLargest);
  auto h = field("height", 1, kLargest);
  auto full = field("fullscreen", 0, 1);
  if (!w || !h || !full) {
    wrong = "its size or fullscreen is missing or damaged";
    return std::nullopt;
  }
  s.width = *w;
  s.height = *h;
  s.fullscreen = *full == 1;
  const bool hasX = values.count("x"), hasY = values.count("y");
  if (hasX || hasY) {
    s.x = field("x", -kLargest, kLargest);
    s.y = field("y", -kLargest, kLargest);
    if (!s.x || !s.y) {
      wrong = "its place is damaged";
      return std::nullopt;
    }
  }
  return s;
}

int overlap(int a, int aLength, int b, int bLength) {
  // For a window at -50, 200 long, on a display from 0 to 1920: min(150, 1920) - max(-50, 0) =
  // 150. Spans that do not touch give a negative difference, raised to 0.
  return std::max(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

}  // namespace

std::string WindowState::defaultPath() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "nimbrel" / "window.ini").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".config" / "nimbrel" / "window.ini").string();
  return "";
}

std::optional<WindowState> WindowState::load(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::string wrong;
  std::optional<WindowState> s;
  if (ec || size > kMaxFileBytes) {
    wrong = ec ? "it cannot be read" : "it is not a window file of this game";
  } else {
    std::ifstream in(path);
    if (!in)
      wrong = "it cannot be read";
    else
      s = parse(in, wrong);
  }
  if (!s) Log::warning("window: ignoring " + path + ": " + wrong);
  return s;
}

bool WindowState::save(const std::string& path) const {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // A name of this process's own, so two games closing at once never write into one file.
  const fs::path temp = target.string() + "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << kFirstLine << "\n"
        << "width=" << width << "\nheight=" << height << "\n";
    if (x && y) out << "x=" << *x << "\ny=" << *y << "\n";
    out << "fullscreen=" << (fullscreen ? 1 : 0) << "\n";
    // Pushes the buffered text out now, so that a failed write shows in the stream's state before
    // the rename replaces the old file.
    out.flush();
    if (!out) {
      fs::remove(temp, ec);
      Log::warning("window: cannot write " + temp.string());
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (!ec) return true;
  // The message is read before remove, which overwrites ec.
  Log::warning("window: cannot keep the window's state in " + path + ": " + ec.message());
  fs::remove(temp, ec);
  return false;
}

void WindowState::keepOnDisplays(const std::vector<ScreenRect>& displays) {
  if (!x || !y) return;
  // One display must meet both needs by itself. A window 800 wide at x 1850 shows only 70 columns
  // on a display from 0 to 1920, under the 100 needed, so it loses its place unless another
  // display shows enough; an empty list drops the place too.
  const int needW = std::min(width, kVisibleGrip), needH = std::min(height, kVisibleGrip);
  for (const ScreenRect& d : displays)
    if (overlap(*x, width, d.x, d.w) >= needW && overlap(*y, height, d.y, d.h) >= needH) return;
  x.reset();
  y.reset();
}

WindowSize fitWithin(WindowSize asked, ScreenRect usable) {
  if (asked.w <= 0 || asked.h <= 0 || usable.w <= 0 || usable.h <= 0) return asked;
  if (asked.w <= usable.w && asked.h <= usable.h) return asked;
  // The smaller of the two scales, in integers: the result never passes either edge.
  if (int64_t(usable.w) * asked.h <= int64_t(usable.h) * asked.w)
    return {usable.w, std::max(1, int(int64_t(asked.h) * usable.w / asked.w))};
  // Height is the tighter edge here: 1000x2000 asked within 1920x1080 gives 1000 * 1080 / 2000 =
  // 540, so 540x1080. The division rounds down, and max keeps a very thin window at least 1 wide.
  return {std::max(1, int(int64_t(asked.w) * usable.h / asked.h)), usable.h};
}

}  // namespace nimbrel::platform
