#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/base/decimal_text.h"

namespace nimbrel {

namespace {

template <class T>
bool parseNumber(const std::string& text, T min, T max, T& out) {
  if (text.empty() || text.size() > 20) return false;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

bool parseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  return parseNumber(text.substr(0, x), 120, 8192, w) &&
         parseNumber(text.substr(x + 1), 120, 8192, h);
}

bool endsWithPng(const std::string& s) {
  if (s.size() < 5) return false;
  std::string tail = s.substr(s.size() - 4);
  for (auto& c : tail) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".png";
}

bool parseReal(const std::string& text, double min, double max, double& out) {
  if (text.empty() || text.size() > 32) return false;
  const std::optional<double> value = platform::parseDouble(text);
  if (!value || !std::isfinite(*value)) return false;
  if (*value < min || *value > max) return false;
  out = *value;
  return true;
}

bool parseWhole(const std::string& text, double min, double max, double& out) {
  int64_t whole = 0;
  if (!parseNumber<int64_t>(text, int64_t(min), int64_t(max), whole)) return false;
  out = double(whole);
  return true;
}

// A number option of the simulator: its flag, its range and where it goes.
struct SimulationNumber {
  const char* flag;
  double min;
  double max;
  bool whole;
  std::function<void(SimulateRequest&, double)> set;
};

const std::vector<SimulationNumber>& simulationNumbers() {
  using R = SimulateRequest;
  static const std::vector<SimulationNumber> numbers{
      {"--ship-price", 1.0001, 2.0, false, [](R& r, double v) { r.settings.shipPrice = v; }},
      {"--orb-price", 1.0001, 2.0, false, [](R& r, double v) { r.settings.orbPrice = v; }},
      {"--income-price", 1.0001, 2.0, false, [](R& r, double v) { r.settings.incomePrice = v; }},
      {"--income-value", 1.0001, 2.0, false, [](R& r, double v) { r.settings.incomeValue = v; }},
      {"--battle-collect", 1, 100, true,
       [](R& r, double v) { r.settings.battleCollect = int32_t(v); }},
      {"--income-collect", 1, 100, true,
       [](R& r, double v) { r.settings.incomeCollect = int32_t(v); }},
      {"--battles-per-sitting", 1, 100000, true,
       [](R& r, double v) { r.settings.battlesPerSitting = int32_t(v); }},
      {"--sittings-per-day", 1, 100, true,
       [](R& r, double v) { r.settings.sittingsPerDay = int32_t(v); }},
      {"--hours-away", 0, 168, false, [](R& r, double v) { r.settings.hoursAway = v; }},
      {"--hub-seconds", 0, 3600, false, [](R& r, double v) { r.settings.hubSeconds = v; }},
      {"--max-battles", 1, 10000000, true,
       [](R& r, double v) { r.settings.maxBattles = int64_t(v); }},
      {"--probe-battles", 1, 1000, true, [](R& r, double v) { r.probeBattles = int32_t(v); }},
      {"--check", 1, 100000, true, [](R& r, double v) { r.checkBattles = int64_t(v); }},
  };
  return numbers;
}

std::string numberText(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Reads one option of the simulator at args[i] (and its value). Returns false when args[i] is
// not one of them; sets error when its value is bad.
bool parseSimulationOption(const std::vector<std::string>& args, size_t& i, Options& o,
                           std::string& error) {
  const std::string& a = args[i];
  const bool known = a == "--simulate" || a == "--csv" || a == "--chart" || a == "--buying" ||
                     a == "--probe-cache" ||
                     std::any_of(simulationNumbers().begin(), simulationNumbers().end(),
                                 [&](const SimulationNumber& n) { return a == n.flag; });
  if (!known) return false;
  o.simulationOptionSeen |= a != "--simulate";
  if (a == "--simulate") {
    o.simulate = true;
    return true;
  }
  if (i + 1 >= args.size()) {
    error = "option " + a + " needs a value";
    return true;
  }
  const std::string& v = args[++i];
  SimulateRequest& r = o.simulation;
  if (a == "--csv" || a == "--probe-cache") {
    if (v.empty()) error = a + " needs a file";
    (a == "--csv" ? r.csvPath : r.probeCache.emplace()) = v;
  } else if (a == "--chart") {
    if (!endsWithPng(v)) error = "--chart needs a file name ending in .png, not '" + v + "'";
    r.chartPath = v;
  } else if (a == "--buying") {
    if (v == "battle")
      r.settings.buying = BuyingRule::Battle;
    else if (v == "income")
      r.settings.buying = BuyingRule::Income;
    else
      error = "--buying needs 'battle' or 'income', not '" + v + "'";
  } else {
    for (const SimulationNumber& n : simulationNumbers()) {
      if (a != n.flag) continue;
      double value = 0.0;
      const bool ok =
          n.whole ? parseWhole(v, n.min, n.max, value) : parseReal(v, n.min, n.max, value);
      if (!ok)
        error = a + " needs " + (n.whole ? "a whole number" : "a number") + " from " +
                numberText(n.min) + " to " + numberText(n.max) + ", not '" + v + "'";
      else
        n.set(r, value);
    }
  }
  return true;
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
         "  --size WxH           window size in pixels (default " +
         std::to_string(platform::kDefaultScreenWidth) + "x" +
         std::to_string(platform::kDefaultScreenHeight) +
         ")\n"
         "  --fullscreen         fill the screen\n"
         "  --data-dir DIR       keep saves in DIR instead of the user's data folder\n"
         "  --autoplay           let the built-in player play\n"
         "  --keys-only          autoplay: play with keys alone (focus, Enter, arrows)\n"
         "  --battles N          autoplay: battles to play (default 3)\n"
         "  --seed S             autoplay: seed of the random source, for repeatable runs\n"
         "  --battle-log FILE    autoplay: write one CSV row per battle to FILE\n"
         "  --font FILE          the TrueType font for all text\n"
         "  --verbose            log debug lines too\n"
         "  --stats              at exit, print frame times, drawing's share, peak memory and the\n"
         "                       renderer used\n"
         "\n"
         "Economy simulator (see the README):\n"
         "  --simulate           simulate a player's career instead of playing; needs --csv\n"
         "  --csv FILE           the table, one row per milestone level\n"
         "  --chart FILE         the table's curves as a PNG picture\n"
         "  --ship-price C       price coefficient of the ship card (also --orb-price,\n"
         "                       --income-price; --income-value: value coefficient)\n"
         "  --battle-collect X   the battle's largest collect multiple (default 3)\n"
         "  --income-collect X   the absence's largest collect multiple (default 2)\n"
         "  --battles-per-sitting N, --sittings-per-day N, --hours-away H\n"
         "                       the session pattern (default 25, 6 and 3)\n"
         "  --hub-seconds S      seconds in the hub around each battle (default 5)\n"
         "  --buying RULE        battle (the built-in player's) or income (default)\n"
         "  --max-battles N      stop after N battles (default 200000)\n"
         "  --probe-cache FILE   keep and reuse the real battles that calibrate the model\n"
         "  --probe-battles N    real battles per probe cell (default 3)\n"
         "  --check N            also autoplay N real battles and compare with the model\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (parseSimulationOption(args, i, o, r.error)) {
      if (!r.error.empty()) return r;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--keys-only") {
      o.keysOnly = true;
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
  if (o.screenshot && o.frames == 0) r.error = "--screenshot needs --frames N to know which frame";
  if (o.battleLog && !o.autoplay) r.error = "--battle-log needs --autoplay, whose battles it logs";
  if (o.keysOnly && !o.autoplay) r.error = "--keys-only needs --autoplay, whose player it sets";
  if (o.simulate && o.simulation.csvPath.empty()) r.error = "--simulate needs --csv FILE";
  if (!o.simulate && o.simulationOptionSeen) r.error = "the simulator's options need --simulate";
  if (o.simulate && o.seed) o.simulation.seed = *o.seed;
  return r;
}

}  // namespace nimbrel
