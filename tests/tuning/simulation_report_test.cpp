/*
 * Checks the report's text in both formats: the CSV is split back into cells and compared one by
 * one, the Markdown is searched for a single row. The splitter knows no quoting, which is enough
 * for the cells expected here.
 */
#include "tuning/simulation_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace nimbrel {
namespace {

std::vector<std::vector<std::string>> parse(const std::string& csv) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream row(line);
    while (std::getline(row, cell, ',')) cells.push_back(cell);
    // getline gives no cell after a final comma: "1000,," yields two cells in the loop, and this
    // adds the third.
    if (!line.empty() && line.back() == ',') cells.push_back("");
    lines.push_back(cells);
  }
  return lines;
}

TEST(SimulationReport, OneRowPerMilestoneWithTheLevelFirstAndEmptyFieldsWhenNotReached) {
  MilestoneRow reached{10, true, 12, 0.25, 1.5, 1.25, 0.48, 0.125, 0.2, 4, 9, 3};
  // Only the level is given; the row must count as not reached by default.
  MilestoneRow missed{1000};
  const auto lines = parse(SimulationReport::csv({reached, missed}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].front(), "level");
  for (const auto& line : lines) EXPECT_EQ(line.size(), lines[0].size());
  // The reached flag has no column, so twelve values become eleven cells. Decimals are fixed by
  // column: 1.5 is written as 1.50, 0.2 as 0.200.
  EXPECT_EQ(lines[1], (std::vector<std::string>{"10", "12", "0.25", "1.50", "1.25", "0.48", "0.125",
                                                "0.200", "4", "9", "3"}));
  EXPECT_EQ(lines[2].front(), "1000");
  for (size_t i = 1; i < lines[2].size(); ++i) EXPECT_EQ(lines[2][i], "") << lines[0][i];
}

TEST(SimulationReport, TheMarkdownTableSaysWhichMilestonesWereNotReached) {
  const std::string md = SimulationReport::markdown({MilestoneRow{750}});
  EXPECT_NE(md.find("| 750 | not reached |"), std::string::npos) << md;
}

}  // namespace
}  // namespace nimbrel
