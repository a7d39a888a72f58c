/*
 * Turns the argument list into an Options value or one error message. configure declares the
 * options on a CLI11 app, and the callbacks write into the caller's Options by reference, so that
 * object must outlive the parse. Most values pass through a Rule, which either stores the value
 * and returns an empty string or returns the message to show. parseCommandLine then looks for
 * repeats, unknown arguments and options that need one another, in that order. usageText
 * configures the same app over a throwaway Options, so help and parser share one set of
 * declarations.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/base/decimal_text.h"

namespace nimbrel {

namespace {

// Both the heading in the help and the key by which parseCommandLine recognises a simulator
// option.
constexpr char kSimulatorGroup[] = "Economy simulator (see the README)";

// Both bounds are included, and out changes only on success, so a refused value leaves the default
// in place.
template <class T>
bool parseNumber(const std::string& text, T min, T max, T& out) {
  // 20 characters hold the longest 64-bit values: 18446744073709551615 has 20 digits.
  if (text.empty() || text.size() > 20) return false;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // ec reports missing digits or overflow; end reports leftovers, so "12a" stops at the "a" and is
  // refused. from_chars skips no spaces and takes no plus sign, so " 5" and "+5" fail too.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

// Splits at the first "x": "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for the
// height and fails. When only the height is bad, w has already been written, so the caller must
// treat false as an error.
bool parseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  return parseNumber(text.substr(0, x), 120, 8192, w) &&
         parseNumber(text.substr(x + 1), 120, 8192, h);
}

// Needs at least one character before the extension, so ".png" alone is refused; "a.PNG" passes
// because the tail is lowered first.
bool endsWithPng(const std::string& s) {
  if (s.size() < 5) return false;
  std::string tail = s.substr(s.size() - 4);
  for (auto& c : tail) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".png";
}

bool parseReal(const std::string& text, double min, double max, double& out) {
  if (text.empty() || text.size() > 32) return false;
  const std::optional<double> value = platform::parseDouble(text);
  // NaN must go here: it compares false with both bounds and would pass the range check below.
  if (!value || !std::isfinite(*value)) return false;
  if (*value < min || *value > max) return false;
  out = *value;
  return true;
}

// A stream drops trailing zeros, so the bounds read "1.0001" and "2"; std::to_string would give
// "1.000100" and "2.000000".
std::string numberText(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Reads an option's one value: returns the message for the player when it is bad.
using Rule = std::function<std::string(const std::string& value)>;

// Every option takes its value through one rule, and only once: a second copy is refused rather
// than one of the two silently winning.
CLI::Option* addOption(CLI::App& app, const std::string& name, const std::string& label,
                       const std::string& help, Rule rule) {
  // The callback owns its copies of name and rule, because it runs during the parse, after this
  // function has returned.
  CLI::Option* option = app.add_option(
      name,
      [name, rule = std::move(rule)](const CLI::results_t& values) {
        if (values.size() != 1) throw CLI::ValidationError(name + " is given more than once");
        const std::string error = rule(values.front());
        // ValidationError derives from ParseError, so parseCommandLine catches it and the rule's
        // message becomes the player's.
        if (!error.empty()) throw CLI::ValidationError(error);
        return true;
      },
      help);
  option->type_name(label);
  // TakeAll hands over every copy, so "--seed 1 --seed 2" reaches the callback as two values and
  // gets this program's own message.
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  return option;
}

// Makes the rule for an integer option. The lambda captures everything by value since it outlives
// this call, and set runs only with a value already in range.
template <class T>
Rule wholeNumber(const std::string& name, T min, T max, std::function<void(T)> set) {
  return [=](const std::string& v) {
    T value{};
    if (!parseNumber<T>(v, min, max, value))
      return name + " needs a whole number from " + std::to_string(min) + " to " +
             std::to_string(max) + ", not '" + v + "'";
    set(value);
    // An empty message means success. It is spelled std::string() because all returns of a lambda
    // must deduce the same type, which "" would not.
    return std::string();
  };
}

Rule realNumber(const std::string& name, double min, double max, std::function<void(double)> set) {
  return [=](const std::string& v) {
    double value = 0.0;
    if (!parseReal(v, min, max, value))
      return name + " needs a number from " + numberText(min) + " to " + numberText(max) +
             ", not '" + v + "'";
    set(value);
    return std::string();
  };
}

// Holds out by reference and what as a bare pointer, so both must live until the parse is over;
// the callers pass string literals for what.
Rule fileName(const std::string& name, const char* what, std::string& out) {
  return [name, what, &out](const std::string& v) {
    if (v.empty()) return name + " needs " + what;
    out = v;
    return std::string();
  };
}

// As out is filled only by a good value, an empty optional afterwards means that the option was
// not given.
Rule optionalPath(const std::string& name, const char* what, std::optional<std::string>& out) {
  return [name, what, &out](const std::string& v) {
    if (v.empty()) return name + " needs " + what;
    out = v;
    return std::string();
  };
}

Rule pngName(const std::string& name, std::optional<std::string>& out) {
  return [name, &out](const std::string& v) {
    if (!endsWithPng(v)) return name + " needs a file name ending in .png, not '" + v + "'";
    out = v;
    return std::string();
  };
}

void addGameOptions(CLI::App& app, Options& o) {
  app.add_flag("-h,--help", o.help, "show this text and exit");
  app.add_flag("--version", o.version, "show the version and exit");
  app.add_flag("--headless", o.headless, "run without a window (no display needed)");
  // The range starts at 1 because 0 is the default for "no limit"; crossCheck relies on 0 meaning
  // that --frames was not given.
  addOption(app, "--frames", "N", "stop after N frames",
            wholeNumber<int64_t>("--frames", 1, 1000000000, [&o](int64_t v) { o.frames = v; }));
  addOption(app, "--screenshot", "FILE",
            "save what the last frame (--frames N) shows as a PNG file",
            pngName("--screenshot", o.screenshot));
  addOption(
      app, "--size", "WxH",
      "window size in pixels (default " + std::to_string(platform::kDefaultScreenWidth) + "x" +
          std::to_string(platform::kDefaultScreenHeight) + ")",
      [&o](const std::string& v) {
        if (!parseSize(v, o.width, o.height))
          return "--size needs WIDTHxHEIGHT in pixels, each 120 to 8192, such as 540x960, not '" +
                 v + "'";
        // Set even when the size asked for equals the default, which width and height alone could
        // not tell apart.
        o.sizeAsked = true;
        return std::string();
      });
  app.add_flag("--fullscreen", o.fullscreen, "fill the screen");
  addOption(app, "--data-dir", "DIR", "keep saves in DIR instead of the user's data folder",
            optionalPath("--data-dir", "a folder", o.dataDir));
  // Declared without addOption, whose callback demands exactly one value, while here the value may
  // be left out.
  CLI::Option* autoplay = app.add_option(
      "--autoplay",
      [&o](const CLI::results_t& values) {
        if (values.size() > 1) throw CLI::ValidationError("--autoplay is given more than once");
        o.autoplay = true;
        // A bare --autoplay, with no value or an empty one, keeps the player that Options starts
        // with.
        const std::string name = values.empty() ? "" : values.front();
        if (name.empty()) return true;
        // An unknown name leaves o.player null before the throw, so the options may be used only
        // when the error is empty.
        o.player = PlayerProfile::named(name);
        if (!o.player)
          throw CLI::ValidationError("--autoplay needs one of " + PlayerProfile::names() +
                                     ", not '" + name + "'");
        return true;
      },
      "let the built-in player play, as a casual, skilled or expert\nplayer (default expert)");
  autoplay->type_name("[=PLAYER]");
  autoplay->expected(0, 1);
  autoplay->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_flag("--keys-only", o.keysOnly, "autoplay: play with keys alone (focus, Enter, arrows)");
  addOption(app, "--battles", "N", "autoplay: battles to play (default 3)",
            wholeNumber<int64_t>("--battles", 1, 1000000, [&o](int64_t v) { o.battles = v; }));
  // The whole unsigned range is allowed, 0 included, and a minus sign is refused by the unsigned
  // parse. parseCommandLine also passes this seed to the simulator.
  addOption(app, "--seed", "S", "autoplay: seed of the random source, for repeatable runs",
            wholeNumber<uint64_t>("--seed", 0, UINT64_MAX, [&o](uint64_t v) { o.seed = v; }));
  addOption(app, "--battle-log", "FILE", "autoplay: write one CSV row per battle to FILE",
            optionalPath("--battle-log", "a file", o.battleLog));
  addOption(app, "--font", "FILE", "the TrueType font for all text",
            optionalPath("--font", "a file", o.font));
  addOption(app, "--renderer", "NAME",
            "the window's renderer: software or opengl (default: software\nwhere OpenGL would "
            "draw on the CPU, else opengl)",
            [&o](const std::string& v) {
              if (v == "software" || v == "opengl") {
                o.renderer = v;
                return std::string();
              }
              return "--renderer needs software or opengl, not '" + v + "'";
            });
  addOption(
      app, "--remind", "N",
      "show reminder N of those left to the desktop, then exit (the\ndesktop's timers run this)",
      wholeNumber<int64_t>("--remind", 0, 999, [&o](int64_t v) { o.remind = v; }));
  app.add_flag("--verbose", o.verbose, "log debug lines too");
  app.add_flag("--stats", o.stats,
               "at exit, print frame times, drawing's share, peak memory and the\nrenderer used");
}

// A number option of the simulator: its flag, its range and where it goes.
struct SimulationNumber {
  const char* flag;
  const char* label;
  const char* help;
  double min;
  double max;
  // When true the text must be an integer, so "2.5" is refused, and min and max are cast to
  // int64_t.
  bool whole;
  std::function<void(SimulateRequest&, double)> set;
};

// Built on the first call and shared by all later ones. That is why set receives the request as an
// argument: a captured one would tie the table to a single parse. A row added here becomes an
// option through the loop in addSimulatorOptions.
const std::vector<SimulationNumber>& simulationNumbers() {
  using R = SimulateRequest;
  static const std::vector<SimulationNumber> numbers{
      {"--ship-price", "C", "price coefficient of the ship card", 1.0001, 2.0, false,
       [](R& r, double v) { r.settings.shipPrice = v; }},
      {"--orb-price", "C", "price coefficient of the orb card", 1.0001, 2.0, false,
       [](R& r, double v) { r.settings.orbPrice = v; }},
      {"--income-price", "C", "price coefficient of the income card", 1.0001, 2.0, false,
       [](R& r, double v) { r.settings.incomePrice = v; }},
      {"--income-value", "C", "value coefficient of the income card", 1.0001, 2.0, false,
       [](R& r, double v) { r.settings.incomeValue = v; }},
      {"--battle-collect", "X", "the battle's largest collect multiple (default 3)", 1, 100, true,
       [](R& r, double v) { r.settings.battleCollect = int32_t(v); }},
      {"--income-collect", "X", "the absence's largest collect multiple (default 2)", 1, 100, true,
       [](R& r, double v) { r.settings.incomeCollect = int32_t(v); }},
      {"--battles-per-sitting", "N", "battles in one sitting (default 25)", 1, 100000, true,
       [](R& r, double v) { r.settings.battlesPerSitting = int32_t(v); }},
      {"--sittings-per-day", "N", "sittings in one day (default 6)", 1, 100, true,
       [](R& r, double v) { r.settings.sittingsPerDay = int32_t(v); }},
      {"--hours-away", "H", "hours away between two sittings (default 3)", 0, 168, false,
       [](R& r, double v) { r.settings.hoursAway = v; }},
      {"--hub-seconds", "S", "seconds in the hub around each battle (default 5)", 0, 3600, false,
       [](R& r, double v) { r.settings.hubSeconds = v; }},
      {"--max-battles", "N", "stop after N battles (default 200000)", 1, 10000000, true,
       [](R& r, double v) { r.settings.maxBattles = int64_t(v); }},
      {"--probe-battles", "N", "real battles per probe cell (default 3)", 1, 1000, true,
       [](R& r, double v) { r.probeBattles = int32_t(v); }},
      {"--check", "N", "also autoplay N real battles and compare with the model", 1, 100000, true,
       [](R& r, double v) { r.checkBattles = int64_t(v); }},
  };
  return numbers;
}

void addSimulatorOptions(CLI::App& app, Options& o) {
  SimulateRequest& r = o.simulation;
  std::vector<CLI::Option*> options;
  options.push_back(app.add_flag("--simulate", o.simulate,
                                 "simulate a player's career instead of playing; needs --csv"));
  options.push_back(addOption(app, "--csv", "FILE", "the table, one row per milestone level",
                              fileName("--csv", "a file", r.csvPath)));
  options.push_back(addOption(app, "--chart", "FILE", "the table's curves as a PNG picture",
                              pngName("--chart", r.chartPath)));
  for (const SimulationNumber& n : simulationNumbers()) {
    const std::string flag = n.flag;
    // Binds the table's setter to this parse's request, leaving a function of the value alone, as
    // the rules expect.
    auto set = [&r, set = n.set](double v) { set(r, v); };
    // Whole numbers travel to the setter as doubles without loss: the largest bound, 10000000, is
    // far below the 2^53 up to which a double holds every integer.
    Rule rule = n.whole ? wholeNumber<int64_t>(flag, int64_t(n.min), int64_t(n.max),
                                               [set](int64_t v) { set(double(v)); })
                        : realNumber(flag, n.min, n.max, set);
    options.push_back(addOption(app, flag, n.label, n.help, std::move(rule)));
  }
  options.push_back(addOption(app, "--buying", "RULE",
                              "battle (the built-in player's) or income (default)",
                              [&r](const std::string& v) {
                                if (v == "battle")
                                  r.settings.buying = BuyingRule::Battle;
                                else if (v == "income")
                                  r.settings.buying = BuyingRule::Income;
                                else
                                  return "--buying needs 'battle' or 'income', not '" + v + "'";
                                return std::string();
                              }));
  options.push_back(addOption(app, "--probe-cache", "FILE",
                              "keep and reuse the real battles that calibrate the model",
                              optionalPath("--probe-cache", "a file", r.probeCache)));
  // An option left out of the list would miss the group, and parseCommandLine would then not
  // notice it being used without --simulate.
  for (CLI::Option* option : options) option->group(kSimulatorGroup);
}

void configure(CLI::App& app, Options& o) {
  app.set_help_flag();  // --help is an ordinary flag: the program prints the text
  app.allow_extras();   // unknown arguments get this program's own message
  // Options copy these defaults when they are created, so this must come before the two add calls.
  // It makes "--stats=false" an error, which mismatchMessage rewords.
  app.option_defaults()->disable_flag_override();
  app.get_formatter()->column_width(23);
  app.get_formatter()->label("OPTIONS", "options");
  app.footer("");
  addGameOptions(app, o);
  addSimulatorOptions(app, o);
  // A second copy of a flag cannot be refused by its callback, which runs once.
  for (CLI::Option* option : app.get_options())
    if (option->get_type_size() == 0) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The checks that tie options together, each with the message the player reads.
std::string crossCheck(const Options& o) {
  // The first failing check is the one reported, so their order decides which message the player
  // sees.
  if (o.screenshot && o.frames == 0) return "--screenshot needs --frames N to know which frame";
  if (o.battleLog && !o.autoplay) return "--battle-log needs --autoplay, whose battles it logs";
  if (o.keysOnly && !o.autoplay) return "--keys-only needs --autoplay, whose player it sets";
  // An empty path can only mean that --csv was not given, as fileName refuses an empty value.
  if (o.simulate && o.simulation.csvPath.empty()) return "--simulate needs --csv FILE";
  if (!o.simulate && o.simulationOptionSeen) return "the simulator's options need --simulate";
  return "";
}

// The parser's words for a value missing or one given to a flag, as this program says them.
std::string mismatchMessage(const CLI::App& app, const std::string& what) {
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    // rfind from position 0 tests for a prefix. The colon keeps --battles from matching a message
    // about --battles-per-sitting.
    if (what.rfind(name + ":", 0) == 0) return "option " + name + " needs a value";
    // CLI11 gives long names without dashes and words this error the same way: "stats was
    // given..." becomes "--stats takes no value".
    for (const std::string& bare : option->get_lnames())
      if (what.rfind(bare + " was given a disallowed flag override", 0) == 0)
        return name + " takes no value";
  }
  return what;
}

// The text as the parser lays it out, with single blank lines between its parts.
std::string tidy(std::string text) {
  // Each pass removes one newline from a run of three or more, so four in a row take two passes to
  // become two. The next loop then leaves a single newline at the end.
  for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
  while (text.size() > 1 && text.ends_with("\n\n")) text.pop_back();
  return text;
}

}  // namespace

std::string usageText() {
  // Only gives the callbacks something to refer to; no parse happens here, so nothing is written
  // to it.
  Options ignored;
  CLI::App app("Plays Nimbrel, a portrait arcade space shooter with an idle economy.\n", "nimbrel");
  configure(app, ignored);
  return tidy(app.help());
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine r;
  Options& o = r.options;
  CLI::App app("", "nimbrel");
  configure(app, o);
  // CLI11 takes a vector from its back, so the arguments go in last first: {"--frames", "60"} is
  // passed as {"60", "--frames"}.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    // ArgumentMismatch is itself a ParseError, so its handler has to stand before the general one
    // to be reached.
    r.error = mismatchMessage(app, e.what());
    return r;
  } catch (const CLI::ParseError& e) {
    r.error = e.what();
    return r;
  }
  for (const CLI::Option* option : app.get_options()) {
    // Finds doubled flags, which have no value to check: "--stats --stats" counts 2.
    if (option->count() > 1) {
      r.error = option->get_name() + " is given more than once";
      return r;
    }
    // --simulate shares the group but is left out, since it is the option that the others need.
    if (option->count() > 0 && option->get_group() == kSimulatorGroup &&
        option->get_name() != "--simulate")
      o.simulationOptionSeen = true;
  }
  // allow_extras gathers stray words as well as misspelt options here, and only the first is
  // named.
  if (!app.remaining().empty()) {
    r.error = "unknown option '" + app.remaining().front() + "' (see --help)";
    return r;
  }
  // Must follow the loop above, which sets simulationOptionSeen. An empty result marks the command
  // line as good.
  r.error = crossCheck(o);
  // Without --seed the simulation keeps its own default seed.
  if (o.simulate && o.seed) o.simulation.seed = *o.seed;
  return r;
}

}  // namespace nimbrel
