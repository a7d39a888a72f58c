/*
 * Checks how the command line becomes a simulation request. One test passes a full set of options
 * and reads each value back from the parsed request; the other feeds in faulty argument lists and
 * looks for the option's name in the error text. Parsing reports through that text, which is empty
 * on success, so nothing here runs a simulation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace nimbrel {
namespace {

TEST(SimulateOptions, EachOptionSetsItsSettingAndTheRestKeepTheGamesOwn) {
  const ParsedCommandLine p =
      parseCommandLine({"--simulate", "--csv", "out.csv", "--chart", "out.png", "--orb-price",
                        "1.0912", "--battles-per-sitting", "40", "--hours-away", "1.5", "--buying",
                        "battle", "--seed", "9", "--check", "300", "--probe-cache", "probe.txt"});
  ASSERT_EQ(p.error, "");
  const SimulateRequest& r = p.options.simulation;
  EXPECT_TRUE(p.options.simulate);
  EXPECT_EQ(r.csvPath, "out.csv");
  EXPECT_EQ(r.chartPath.value_or(""), "out.png");
  EXPECT_EQ(r.probeCache.value_or(""), "probe.txt");
  EXPECT_DOUBLE_EQ(r.settings.orbPrice, 1.0912);
  EXPECT_EQ(r.settings.battlesPerSitting, 40);
  EXPECT_DOUBLE_EQ(r.settings.hoursAway, 1.5);
  EXPECT_EQ(r.settings.buying, BuyingRule::Battle);
  EXPECT_EQ(r.seed, 9u);
  EXPECT_EQ(r.checkBattles, 300);
  // Compared with default-built settings rather than literals, so retuning the game's prices does
  // not break this test.
  const SimulationSettings own;
  EXPECT_DOUBLE_EQ(r.settings.shipPrice, own.shipPrice);
  EXPECT_DOUBLE_EQ(r.settings.incomePrice, own.incomePrice);
  EXPECT_EQ(r.settings.battleCollect, own.battleCollect);
}

TEST(SimulateOptions, BadInputIsRefusedWithAMessageNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // Each row has one fault: a missing partner option, a value out of range or not a number, a
  // fraction where a count belongs, or no value at all. "cheapest" is refused although BuyingRule
  // has a Cheapest value.
  const std::vector<Case> cases{
      {{"--simulate"}, "--csv"},
      {{"--csv", "a.csv"}, "--simulate"},
      {{"--simulate", "--csv", "a.csv", "--orb-price", "1.0"}, "--orb-price"},
      {{"--simulate", "--csv", "a.csv", "--orb-price", "abc"}, "--orb-price"},
      {{"--simulate", "--csv", "a.csv", "--ship-price", "nan"}, "--ship-price"},
      {{"--simulate", "--csv", "a.csv", "--battles-per-sitting", "2.5"}, "--battles-per-sitting"},
      {{"--simulate", "--csv", "a.csv", "--sittings-per-day", "0"}, "--sittings-per-day"},
      {{"--simulate", "--csv", "a.csv", "--buying", "cheapest"}, "--buying"},
      {{"--simulate", "--csv", "a.csv", "--chart", "a.bmp"}, "--chart"},
      {{"--simulate", "--csv"}, "--csv"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = parseCommandLine(c.args);
    // Only the option's name is required, so messages can be reworded. Input wrongly accepted
    // fails here too, as an empty error contains no name.
    EXPECT_NE(p.error.find(c.mentions), std::string::npos)
        << "args ending " << c.args.back() << ": '" << p.error << "'";
  }
}

}  // namespace
}  // namespace nimbrel
