/*
 * Checks the questions asked before saving, whyFileNotWritable and whyFolderNotUsable, and the
 * writes themselves. All but the PNG functions answer with a text that is empty when all is well
 * and otherwise gives the reason. The questions must leave the disk as it was, and a failure that
 * shows only while writing must still reach the caller.
 */
#include "platform/base/writable_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/image.h"
#include "platform/base/log.h"
#include "platform/render/renderer.h"
#include "support/temp_folder.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;

TEST(WritablePath, AFileMayBeWrittenOnlyAsARegularFileOrANewOneInAFolderThatIsThere) {
  testing::TempFolder tmp;
  std::ofstream(tmp.file("old.csv")) << "kept\n";
  fs::create_directory(tmp.file("folder"));
  // Links are judged by what they point to: this one leads to a device and is refused despite its
  // name, while link.csv leads to a regular file and passes.
  fs::create_symlink("/dev/full", tmp.file("device.png"));
  fs::create_symlink(tmp.file("nowhere"), tmp.file("dangling.png"));
  fs::create_symlink(tmp.file("old.csv"), tmp.file("link.csv"));
  struct Case {
    std::string path;
    std::string why;  // a part of the answer, "" for a file that may be written
  };
  const std::vector<Case> cases = {
      {tmp.file("new.png"), ""},
      {tmp.file("old.csv"), ""},
      {tmp.file("link.csv"), ""},
      {tmp.file("folder"), "it is a folder"},
      {tmp.file("device.png"), "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},
      {tmp.file("dangling.png"), "it is a link to nothing"},
      {tmp.file("missing/new.png"), "does not exist"},
      {tmp.file("old.csv/new.png"), "does not exist"},
  };
  for (const Case& c : cases) {
    const std::string why = whyFileNotWritable(c.path);
    if (c.why.empty())
      EXPECT_EQ(why, "") << c.path;
    else
      EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": '" << why << "'";
  }
  EXPECT_FALSE(fs::exists(tmp.file("new.png")));  // only looked at
}

TEST(WritablePath, AFolderForSavesMayBeOneThereOrOneThatCanBeMade) {
  testing::TempFolder tmp;
  std::ofstream(tmp.file("file")) << "x";
  EXPECT_EQ(whyFolderNotUsable(tmp.path().string()), "");
  // Neither "new" nor "deeper" exists, so several missing levels are fine as long as they can be
  // made. The last check of this test shows that asking made none of them.
  EXPECT_EQ(whyFolderNotUsable(tmp.file("new/deeper")), "");
  EXPECT_NE(whyFolderNotUsable(tmp.file("file")), "");
  // A regular file in the middle of the path blocks every folder below it.
  EXPECT_NE(whyFolderNotUsable(tmp.file("file/data")), "");
  EXPECT_FALSE(fs::exists(tmp.file("new")));
}

// A full disk shows only in the writes themselves: /dev/full fails every one.
TEST(WritablePath, AWriteThatFailsIsReportedAsAFailure) {
  // Opening /dev/full succeeds, so checking only the open would miss this failure.
  EXPECT_NE(writeWholeFile("/dev/full", std::vector<unsigned char>(100000, 7)), "");
  testing::TempFolder tmp;
  EXPECT_EQ(writeWholeFile(tmp.file("a.bin"), {1, 2, 3}), "");
  EXPECT_EQ(fs::file_size(tmp.file("a.bin")), 3u);

  Image picture;
  picture.width = 64;
  picture.height = 64;
  picture.pixels.assign(64 * 64, 0xFF336699u);
  Log::setQuiet(true);
  EXPECT_FALSE(Renderer::savePng(picture, "/dev/full"));
  Log::setQuiet(false);
  EXPECT_TRUE(Renderer::savePng(picture, tmp.file("a.png")));
  // Reading the picture back shows that the file holds the same pixels, which the returned true
  // alone would not.
  EXPECT_EQ(Renderer::loadPng(tmp.file("a.png")).pixels, picture.pixels);
}

}  // namespace
}  // namespace nimbrel::platform
