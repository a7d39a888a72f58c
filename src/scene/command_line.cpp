/*
 * Turns the program's arguments into Options, or into one error message for the user.
 * parseCommandLine walks the list once from left to right, and the helpers check numbers, sizes
 * and the picture's file name before they are accepted. A fault in a single option ends the walk
 * at once, while rules that join two options are checked after it. Callers must look at error
 * first, because the options can be half filled when it is set.
 */
#include "scene/command_line.h"

#include <charconv>

namespace nimbrel {

namespace {

// Reads the whole text as a decimal number from min to max, both included, and leaves out
// untouched on failure. from_chars takes no leading space or plus sign, and stopping short of the
// end counts as failure, so '12a' is refused.
template <class T>
bool parseNumber(const std::string& text, T min, T max, T& out) {
  // Twenty characters are just enough for 18446744073709551615, the largest seed.
  if (text.empty() || text.size() > 20) return false;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

// Splits at the first small x: '540x960' gives 540 and 960, while '540x960x2' leaves '960x2' for
// the height and is refused. When only the height is bad, w has already been written, so the
// result counts only if this returns true.
bool parseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  return parseNumber(text.substr(0, x), 120, 8192, w) &&
         parseNumber(text.substr(x + 1), 120, 8192, h);
}

bool endsWithPng(const std::string& s) {
  // At least one character must stand before the ending, so '.png' alone is refused. Case does not
  // matter: 'A.PNG' passes.
  if (s.size() < 5) return false;
  std::string tail = s.substr(s.size() - 4);
  for (auto& c : tail) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".png";
}

}  // namespace

std::string usageText() {
  return "Usage: nimbrel [options]\n"
         "\n"
         "Plays Nimbrel, a portrait arcade space shooter with an idle economy.\n"
         "\n"
         "Options:\n"
         "  --help               show this text and exit\n"
         "  --headless           run without a window (no display needed)\n"
         "  --frames N           stop after N frames\n"
         "  --screenshot FILE    save what the last frame (--frames N) shows as a PNG file\n"
         "  --size WxH           window size in pixels (default 540x960)\n"
         "  --fullscreen         fill the screen\n"
         "  --data-dir DIR       keep saves in DIR instead of the user's data folder\n"
         "  --autoplay           let the built-in player play\n"
         "  --battles N          autoplay: battles to play (default 3)\n"
         "  --seed S             autoplay: seed of the random source, for repeatable runs\n"
         "  --battle-log FILE    autoplay: write one CSV row per battle to FILE\n"
         "  --font FILE          the TrueType font for all text\n"
         "  --verbose            log debug lines too\n"
         "  --stats              at exit, print frame times, drawing's share, peak memory and the\n"
         "                       renderer used\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so that the loop does not read it as an option. The next argument
    // is taken as it stands, even when it starts with dashes.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // The walk goes on from here, so a bad argument later in the list still ends in an error.
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      if (!parseNumber<int64_t>(v, 1, 1000000000, o.frames)) {
        r.error = "--frames needs a whole number from 1 to 1000000000, not '" + v + "'";
        return r;
      }
    } else if (a == "--battles") {
      if (!value(v)) return r;
      if (!parseNumber<int64_t>(v, 1, 1000000, o.battles)) {
        r.error = "--battles needs a whole number from 1 to 1000000, not '" + v + "'";
        return r;
      }
    } else if (a == "--seed") {
      if (!value(v)) return r;
      uint64_t seed = 0;
      if (!parseNumber<uint64_t>(v, 0, UINT64_MAX, seed)) {
        r.error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return r;
      }
      // Set only when the option is given. 0 is a seed like any other, which is why the presence
      // of a seed is tested and not its value.
      o.seed = seed;
    } else if (a == "--size") {
      if (!value(v)) return r;
      if (!parseSize(v, o.width, o.height)) {
        r.error = "--size needs WIDTHxHEIGHT in pixels, each 120 to 8192, such as 540x960, not '" +
                  v + "'";
        return r;
      }
    } else if (a == "--data-dir") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      if (!endsWithPng(v)) {
        r.error = "--screenshot needs a file name ending in .png, not '" + v + "'";
        return r;
      }
      o.screenshot = v;
    } else if (a == "--battle-log") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--battle-log needs a file";
        return r;
      }
      o.battleLog = v;
    } else if (a == "--font") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--font needs a file";
        return r;
      }
      o.font = v;
    } else {
      r.error = "unknown option '" + a + "' (see --help)";
      return r;
    }
  }
  // Checked after the loop so that the two options may come in either order. --frames itself
  // refuses 0, so 0 here means that it was not given.
  if (o.screenshot && o.frames == 0) r.error = "--screenshot needs --frames N to know which frame";
  if (o.battleLog && !o.autoplay) r.error = "--battle-log needs --autoplay, whose battles it logs";
  return r;
}

}  // namespace nimbrel
