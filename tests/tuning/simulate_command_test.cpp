/*
 * Checks that runSimulate returns 2 when one of its three paths lies in a missing folder, without
 * leaving a CSV file behind.
 */
#include "tuning/simulate_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace nimbrel {
namespace {

TEST(SimulateCommand, AFileInAFolderThatIsNotThereIsRefusedBeforeAnyBattle) {
  testing::TempFolder folder;
  const std::string missing = folder.file("no-such-folder/out");
  struct Case {
    const char* name;
    SimulateRequest request;
  };
  SimulateRequest csv, chart, cache;
  csv.csvPath = missing + ".csv";
  // These two get a usable CSV path, so only their own bad path can cause the refusal.
  chart.csvPath = cache.csvPath = folder.file("out.csv");
  chart.chartPath = missing + ".png";
  cache.probeCache = missing + ".txt";
  for (const Case& c : {Case{"csv", csv}, Case{"chart", chart}, Case{"cache", cache}}) {
    EXPECT_EQ(runSimulate(c.request), 2) << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.csv"))) << c.name;
  }
}

}  // namespace
}  // namespace nimbrel
