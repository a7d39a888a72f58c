/*
 * Plays the hub with w.urls in the desktop's place: handledSchemes says which link schemes have a
 * program, while opened and copied record what the game asked for. The tests act mostly through
 * taps on the controls and then read those records and the scene. The handlers and the clipboard
 * can change while the game runs, and the next tap on Contact must go by the new state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "flow/rate_us_controller.h"
#include "flow/settings_controller.h"
#include "flow_world.h"
#include "platform/scene/ui.h"

// What the rate offer and Contact do on a desktop that lacks a program for their links.
namespace nimbrel {
namespace {

using testing::countOf;
using testing::GameWorld;
using testing::launchAt;
using testing::tapOn;

// Steps a frame after the tap before looking for the controller. The result may be null, so the
// callers assert on it.
SettingsController* openSettings(GameWorld& w) {
  w.waitForInput();
  w.tap(*w.find("Settings"));
  w.frames(1);
  return w.scene().findObjectOfType<SettingsController>();
}

struct RateCase {
  const char* what;
  std::optional<std::set<std::string>> handled;  // none: every scheme has a program
  std::optional<std::string> opens;              // none: no offer is made
};

TEST(DesktopLinks, TheRateOfferOpensTheStoreElseTheSoftwareCentreElseIsNotMade) {
  // In the first case every scheme is handled, the software centre's too, so it also shows that
  // the store's link is preferred. In the last, a program for https is not enough for an offer.
  const RateCase cases[] = {
      {"a phone store's handler", std::nullopt, "market://details?id=game.nimbrel"},
      {"only the software centre", std::set<std::string>{"appstream", "mailto"},
       "appstream://game.nimbrel.Nimbrel"},
      {"neither", std::set<std::string>{"mailto", "https"}, std::nullopt},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld w;
    w.urls.handledSchemes = c.handled;
    launchAt(w, 4);  // a level with the offer
    w.waitForInput();
    ASSERT_EQ(countOf<RateUsController>(w), c.opens ? 1 : 0) << "offered on level 4";
    if (c.opens) {
      tapOn<RateUsController>(w, "Rate");
      // Comparing the whole list also rules out a second link.
      EXPECT_EQ(w.urls.opened, std::vector<std::string>{*c.opens});
    }
    // No offer may be left here, or the count after onRateUs below would not show what that call
    // did.
    w.frames(1);
    ASSERT_EQ(countOf<RateUsController>(w), 0);

    // The settings' Rate button goes with the offer.
    SettingsController* s = openSettings(w);
    ASSERT_NE(s, nullptr);
    platform::GameObject* rate = s->gameObject().find("RateUs");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->activeInHierarchy(), c.opens.has_value());
    EXPECT_TRUE(s->gameObject().find("Contact")->activeInHierarchy());
    // Where the button is hidden no tap can reach it, so the handler is called directly and must
    // itself decline to make the offer.
    s->onRateUs();  // even if reached
    w.frames(1);
    EXPECT_EQ(countOf<RateUsController>(w), c.opens ? 1 : 0);
  }
}

TEST(DesktopLinks, ContactWithoutAMailProgramCopiesTheAddressAndSaysSo) {
  GameWorld w;
  w.urls.handledSchemes = std::set<std::string>{"appstream"};
  SettingsController* s = openSettings(w);
  ASSERT_NE(s, nullptr);
  platform::GameObject* band = s->gameObject().find("Notice");
  ASSERT_NE(band, nullptr);
  EXPECT_FALSE(band->activeSelf()) << "hidden until needed";

  w.tap(*s->gameObject().find("Contact"));
  EXPECT_TRUE(w.urls.opened.empty()) << "no mail link where nothing answers it";
  EXPECT_EQ(w.urls.copied, std::vector<std::string>{SettingsController::supportEmail});
  ASSERT_TRUE(band->activeInHierarchy());
  const std::string said = band->find("Text")->getComponent<platform::UIText>()->text;
  EXPECT_NE(said.find(SettingsController::supportEmail), std::string::npos) << said;
  EXPECT_NE(said.find("copied"), std::string::npos) << said;
  // The wait is taken from the controller's own duration plus a small margin. The band must be
  // hidden again here, so that its return below is the work of the next tap.
  w.seconds(s->noticeSeconds + 0.2f);
  EXPECT_FALSE(band->activeSelf()) << "the line goes after a while";

  // No clipboard either: the address is shown to be written down.
  w.urls.hasClipboard = false;
  w.tap(*s->gameObject().find("Contact"));
  ASSERT_TRUE(band->activeInHierarchy());
  const std::string shown = band->find("Text")->getComponent<platform::UIText>()->text;
  EXPECT_NE(shown.find(SettingsController::supportEmail), std::string::npos) << shown;
  EXPECT_EQ(shown.find("copied"), std::string::npos) << shown;
  // Still the one copy from the first tap.
  EXPECT_EQ(w.urls.copied.size(), 1u);

  // With a mail program, the mail opens and nothing is copied.
  w.urls.handledSchemes->insert("mailto");
  w.tap(*s->gameObject().find("Contact"));
  // A count of one covers the earlier taps as well: neither of them opened a link.
  ASSERT_EQ(w.urls.opened.size(), 1u);
  EXPECT_EQ(w.urls.opened[0], SettingsController::mailLink());
  EXPECT_EQ(w.urls.copied.size(), 1u);
}

}  // namespace
}  // namespace nimbrel
