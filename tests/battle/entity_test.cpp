#include "battle/entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_scene.h"
#include "combat/hero_find.h"
#include "combat/straight_move.h"
#include "weapons/simple_shoot.h"

namespace nimbrel {
namespace {

// Points at the running test's list and is null between tests, when note() does nothing.
std::vector<std::string>* journal = nullptr;
void note(const char* what) {
  if (journal) journal->push_back(what);
}

class JournalFind : public platform::Component, public IFindable {
 public:
  // Gives the component behind the interface to a caller that holds only an IFindable.
  platform::Component* strategyComponent() override { return this; }
  void findEntity() override { note("find"); }
};
class JournalMove : public platform::Component, public IMovable {
 public:
  platform::Component* strategyComponent() override { return this; }
  void move() override { note("move"); }
};
class JournalShoot : public platform::Component, public IShootable {
 public:
  platform::Component* strategyComponent() override { return this; }
  void shoot() override { note("shoot"); }
};

class EntityTest : public ::testing::Test {
 protected:
  EntityTest() { journal = &calls; }
  // Runs before the members go, and calls is destroyed ahead of world, so a strategy called while
  // the world comes down finds no list to write to.
  ~EntityTest() override { journal = nullptr; }
  testing::CombatScene world;
  std::vector<std::string> calls;
};

struct DriveCase {
  bool isGame;
  GameState state;
  std::vector<std::string> expected;
};

TEST_F(EntityTest, DrivesFindMoveEveryFrameAndShootEveryPhysicsStepWhileABattleRuns) {
  // Shooting comes first because the physics step runs ahead of the frame's own update.
  const std::vector<std::string> driven{"shoot", "find", "move"};
  const std::vector<DriveCase> cases{
      {true, GameState::Running, driven}, {true, GameState::Off, driven},
      {true, GameState::Pause, {}},       {false, GameState::Running, {}},
      {false, GameState::Off, {}},
  };
  world.addActor<JournalFind, JournalMove, JournalShoot>();
  world.frames(1);  // the actor's first frame starts it
  for (const auto& c : cases) {
    Data::isGame = c.isGame;
    GameController::state = c.state;
    // Drops what the starting frame or the previous case wrote.
    calls.clear();
    world.frames(1, 0.02f);  // one physics step, then the frame
    EXPECT_EQ(calls, c.expected) << "isGame " << c.isGame << " state " << int(c.state);
  }
}

TEST_F(EntityTest, InstallingIntoAnOccupiedSlotLeavesOnlyTheNewStrategy) {
  auto* actor = world.addActor<JournalFind, JournalMove, JournalShoot>();
  platform::GameObject& o = actor->gameObject();
  // A Ref turns false once its component is destroyed, so it can be tested afterwards, where a raw
  // pointer would dangle.
  platform::Ref<platform::Component> firstFind = actor->find();
  auto* secondFind = o.addComponent<JournalFind>();
  actor->SetFindBehaviour(secondFind);
  auto* secondMove = o.addComponent<JournalMove>();
  actor->SetMoveBehaviour(secondMove);
  auto* secondShoot = o.addComponent<JournalShoot>();
  actor->SetShootBehaviour(secondShoot);
  EXPECT_TRUE(firstFind) << "the replaced strategy goes at the end of the frame";
  world.frames(1);
  EXPECT_FALSE(firstFind);
  EXPECT_EQ(o.getComponents<JournalFind>().size(), 1u);
  EXPECT_EQ(o.getComponents<JournalMove>().size(), 1u);
  EXPECT_EQ(o.getComponents<JournalShoot>().size(), 1u);
  EXPECT_EQ(actor->find(), secondFind);
  EXPECT_EQ(actor->mover(), secondMove);
  EXPECT_EQ(actor->gun(), secondShoot);

  // Installing the strategy already in place keeps it.
  actor->SetFindBehaviour(secondFind);
  // Replaced strategies go only at the end of a frame, so without this one a wrongly dropped
  // strategy would still seem to be in place.
  world.frames(1);
  EXPECT_EQ(actor->find(), secondFind);
}

TEST_F(EntityTest, EachEnemyKindInstallsOneStrategyOfEachSlotOnItsOwnObject) {
  for (EnemyType t :
       {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Driver, EnemyType::Thinker}) {
    platform::GameObject* o = world.spawn(t);
    world.frames(1);
    EXPECT_EQ(o->getComponents<HeroFind>().size(), 1u) << int(t);
    EXPECT_EQ(o->getComponents<StraightMove>().size(), 1u) << int(t);
    // Counted through the interface, so the check holds whichever shooting component a kind uses.
    EXPECT_EQ(o->getComponents<IShootable>().size(), 1u) << int(t);
  }
}

}  // namespace
}  // namespace nimbrel
