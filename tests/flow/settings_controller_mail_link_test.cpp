/*
 * Checks the text of the feedback mail link and the percent escaping of URL text.
 */
#include <gtest/gtest.h>

#include <string>

#include "flow/settings_controller.h"

namespace nimbrel {
namespace {

TEST(SettingsController, TheMailLinkCarriesTheSubjectAndGreetingEscaped) {
  const std::string saved = SettingsController::supportEmail;
  SettingsController::supportEmail = "help@example.org";
  EXPECT_EQ(SettingsController::mailLink(),
            "mailto:help@example.org?subject=Feedback%20for%20Nimbrel&body=Hi%20Velkor%2C%20");
  // The address is shared static state, so it goes back before other tests run.
  SettingsController::supportEmail = saved;
  EXPECT_EQ(SettingsController::mailLink().rfind("mailto:" + saved + "?", 0), 0u);
}

TEST(SettingsController, EscapeUrlWritesBlanksAsPercentTwentyAndKeepsALiteralPlusApart) {
  EXPECT_EQ(SettingsController::escapeURL("a b+c"), "a%20b%2Bc");
  // Escaping works on UTF-8 bytes, so the two-byte letter becomes two escapes.
  EXPECT_EQ(SettingsController::escapeURL("\xc3\xa9t\xc3\xa9"), "%C3%A9t%C3%A9");
}

}  // namespace
}  // namespace nimbrel
