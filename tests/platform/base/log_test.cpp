#include "platform/base/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel::platform {
namespace {

TEST(Log, ALineCarriesNoRawControlBytesOrBrokenText) {
  struct Case {
    std::string line;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"saves are kept in /home/ana", "saves are kept in /home/ana"},
      {"café, 東京, 🚀", "café, 東京, 🚀"},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\x7f", "tab\\x09here\\x7f"},
      {"C:\\saves", "C:\\\\saves"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},                    // the second set of controls, in UTF-8
      {"\xff\xfe\x80", "\\xff\\xfe\\x80"},  // bytes that are not UTF-8 at all
      {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},  // overlong forms of '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                      // a surrogate
      {"cut \xe6\x9d", "cut \\xe6\\x9d"},                       // a character cut short at the end
  };
  for (const Case& c : cases) {
    Log::Capture capture;
    Log::setQuiet(true);
    Log::warning(c.line);
    Log::setQuiet(false);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines().front(), c.written) << Log::escape(c.line);
  }
}

}  // namespace
}  // namespace nimbrel::platform
