/*
 * Pins down the exact text of the feedback mail link and the percent escaping used for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "flow/settings_controller.h"

namespace nimbrel {
namespace {

TEST(SettingsController, TheMailLinkCarriesTheSubjectAndGreetingEscaped) {
  EXPECT_EQ(SettingsController::mailLink("help@example.org"),
            "mailto:help@example.org?subject=Feedback%20for%20Nimbrel&body=Hi%20Velkor%2C%20");
  // Searching backwards from position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(SettingsController::mailLink().rfind(
                std::string("mailto:") + SettingsController::supportEmail + "?", 0),
            0u);
}

TEST(SettingsController, EscapeUrlWritesBlanksAsPercentTwentyAndKeepsALiteralPlusApart) {
  EXPECT_EQ(SettingsController::escapeURL("a b+c"), "a%20b%2Bc");
  // Escaping works on UTF-8 bytes, so one accented letter becomes two escapes.
  EXPECT_EQ(SettingsController::escapeURL("\xc3\xa9t\xc3\xa9"), "%C3%A9t%C3%A9");
}

}  // namespace
}  // namespace nimbrel
