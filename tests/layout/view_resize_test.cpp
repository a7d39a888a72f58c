#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/spawner.h"
#include "flow/app.h"
#include "flow/flow_world.h"
#include "hero/background.h"
#include "platform/backend/backend.h"
#include "platform/scene/camera.h"

// A window that changes shape while the game shows: the background and the spawn area are as
// they would have been for the new shape from the start.
namespace nimbrel {
namespace {

using platform::Vec3;
using testing::enterBattle;
using testing::GameWorld;

struct Resize {
  const char* what;
  int fromW, fromH, toW, toH;
  bool inTheHub;  // resized before the battle starts, else during it
};

void expectTheViewIsFollowed(GameWorld& w, const Resize& r) {
  const platform::Camera* cam = platform::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(w.scene().screenHeight(), platform::logicalHeight(r.toW, r.toH));
  const float viewH = 2.0f * cam->orthographicSize;
  const float viewW = cam->viewWidth();
  const Vec3 c = cam->gameObject().position();

  platform::GameObject* bg = w.find("Background");
  ASSERT_NE(bg, nullptr);
  const Vec3 scale = bg->localScale();
  const Vec3 at = bg->position();
  // The background is a unit square: its scale is its size in world units.
  EXPECT_GE(scale.x / 2.0f - std::abs(at.x - c.x), viewW / 2.0f) << "no bare strip at a side";
  EXPECT_GE(scale.y / 2.0f - std::abs(at.y - c.y), viewH / 2.0f);
  EXPECT_NEAR(Background::ratio, viewH / viewW, 1e-4f);

  Spawner* sp = Spawner::I.get();
  ASSERT_NE(sp, nullptr);
  for (int i = 0; i < 300; ++i) {
    const Vec3 p = sp->getPosition();
    ASSERT_LE(std::abs(p.x - c.x), viewW / 2.0f) << "spawn " << i << " at x " << p.x;
    ASSERT_LE(std::abs(p.y - c.y), viewH / 2.0f) << "spawn " << i << " at y " << p.y;
  }
  // The whole view but its margin is spawn area, as on a screen of that shape from the start.
  EXPECT_NEAR(sp->spawnBounds().size.x, viewW - 1.0f, 1e-4f);
  EXPECT_NEAR(sp->spawnBounds().size.y, viewH - 1.0f, 1e-4f);
  EXPECT_NEAR(sp->spawnDeadZone().x, Background::ratio - 1.5f, 1e-4f);
  EXPECT_NEAR(sp->spawnDeadZone().y, -2.0f - Background::ratio, 1e-4f);
}

TEST(ViewResize, TheBackgroundAndTheSpawnAreaFollowTheNewShape) {
  const Resize cases[] = {
      {"tall to standard in battle", 540, 1320, 540, 960, false},
      {"standard to tall in battle", 540, 960, 540, 1320, false},
      {"tall to standard in the hub", 540, 1320, 540, 960, true},
      {"standard to tall in the hub", 540, 960, 540, 1320, true},
      {"a large window made smaller", 1080, 1920, 720, 1500, false},
      {"portrait to landscape", 540, 1100, 1280, 720, false},
  };
  for (const Resize& r : cases) {
    SCOPED_TRACE(r.what);
    GameWorld w(3, r.fromW, r.fromH);
    if (r.inTheHub) {
      w.waitForInput();
      w.backend().resize(r.toW, r.toH);
      w.frames(2);
      enterBattle(w);
    } else {
      enterBattle(w);
      w.backend().resize(r.toW, r.toH);
      w.frames(2);
    }
    expectTheViewIsFollowed(w, r);
  }
}

}  // namespace
}  // namespace nimbrel
