#include "platform/backend/frame_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace nimbrel::platform {
namespace {

TEST(FrameStats, MedianAndNinetyNinthPercentileByNearestRank) {
  struct Case {
    std::vector<double> framesMs;
    double median, p99;
  };
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);  // out of order on purpose
  std::vector<double> spike(199, 10.0);
  spike.push_back(500.0);  // one slow frame in 200 stays above the 99th percentile
  const std::vector<Case> cases = {
      {{}, 0.0, 0.0},        {{16.0}, 16.0, 16.0}, {{30.0, 10.0, 20.0}, 20.0, 30.0},
      {hundred, 50.0, 99.0}, {spike, 10.0, 10.0},
  };
  for (const Case& c : cases) {
    FrameStats s;
    for (double ms : c.framesMs) s.record(ms / 1000.0);
    EXPECT_EQ(s.frames(), c.framesMs.size());
    EXPECT_NEAR(s.medianMs(), c.median, 1e-3) << c.framesMs.size() << " frames";
    EXPECT_NEAR(s.p99Ms(), c.p99, 1e-3) << c.framesMs.size() << " frames";
  }
}

// A long run keeps no list of its frames; the figures stay within 0.2 % of the exact ones.
TEST(FrameStats,
     ALongRunOfVaryingFramesGivesTheMedianAndNinetyNinthPercentileWithinAFifthOfAPercent) {
  struct Case {
    const char* name;
    double spikeShare;  // frames that take 30 to 200 ms; the rest 14 to 19 ms
    size_t frames;
  };
  const std::vector<Case> cases = {
      {"smooth", 0.0, 200000}, {"a few spikes", 0.005, 200000}, {"many spikes", 0.03, 300001}};
  for (const Case& c : cases) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> exact;
    FrameStats s;
    for (size_t i = 0; i < c.frames; ++i) {
      const double ms =
          unit(random) < c.spikeShare ? 30.0 + 170.0 * unit(random) : 14.0 + 5.0 * unit(random);
      exact.push_back(double(float(ms)));
      s.record(ms / 1000.0);
    }
    std::sort(exact.begin(), exact.end());
    const auto rank = [&](double p) { return exact[size_t(std::ceil(p * exact.size())) - 1]; };
    EXPECT_EQ(s.frames(), c.frames) << c.name;
    EXPECT_NEAR(s.medianMs(), rank(0.5), rank(0.5) * 0.002) << c.name;
    EXPECT_NEAR(s.p99Ms(), rank(0.99), rank(0.99) * 0.002) << c.name;
  }
}

TEST(FrameStats, DrawingShareWeighsFramesByTheirLength) {
  FrameStats s;
  EXPECT_EQ(s.drawShare(), 0.0);
  s.addDrawing(0.002);
  s.addDrawing(0.003);  // two pictures in one frame
  s.record(0.010);
  s.addDrawing(0.005);
  s.record(0.030);
  s.record(0.010);  // nothing drawn: the drawing of the frame before is not counted again
  s.addDrawing(0.020);
  s.record(0.010);  // a draw timed longer than its frame counts as the whole frame
  EXPECT_NEAR(s.drawShare(), 0.020 / 0.060, 1e-9);
}

// The first drawing is the end of the start-up, told at once (a benchmark waits for the line)
// and only once.
TEST(FrameStats, TheFirstDrawingIsLoggedOnceWithTheTimeSinceTheLaunch) {
  Log::Capture log;
  FrameStats s;
  EXPECT_LT(s.firstFrameMs(), 0.0);
  s.addDrawing(0.004);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("first frame drawn")) << log.lines()[0];
  const double first = s.firstFrameMs();
  EXPECT_GT(first, 0.0);
  s.record(0.016);
  s.addDrawing(0.004);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(s.firstFrameMs(), first);
}

TEST(FrameStats, SummaryNamesEveryFigure) {
  FrameStats s;
  s.setRenderer("software");
  s.addDrawing(0.010);
  s.record(0.020);
  std::string text = s.summary(size_t(38.5 * 1024 * 1024));
  EXPECT_NE(text.find("first frame drawn: "), std::string::npos) << text;
  EXPECT_NE(text.find("median 20.00 ms, 99th percentile 20.00 ms"), std::string::npos) << text;
  EXPECT_NE(text.find("drawing: 50.0 %"), std::string::npos) << text;
  EXPECT_NE(text.find("peak memory: 38.5 MB"), std::string::npos) << text;
  EXPECT_NE(text.find("renderer: software"), std::string::npos) << text;
}

}  // namespace
}  // namespace nimbrel::platform
