// The fixed reference battle: 150 enemies closing on a hero, a ring gun of 12 bullets every
// 0.04 s, an enemy bullet from each enemy every 0.5 s, on the engine layer (scene, components,
// trigger colliders, pooled bullets). Counts are checked; only the 1,200-frame loop is timed.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {
// The b2World variant, measured against the default.
std::unique_ptr<PhysicsWorld> makeBox2dBodyPhysicsWorld();
}  // namespace nimbrel::platform

namespace {

using namespace nimbrel::platform;

constexpr int kFrames = 1200;
constexpr int kEnemies = 150;
constexpr int kPoolSize = 512;
// Shorter than the 0.02 s physics step, so five frames out of six take a step: 1200 frames are 20
// s and 1000 steps.
constexpr float kDt = 1.0f / 60.0f;
constexpr double kPi = 3.14159265358979323846;
// One bit per kind, so that a mask can name what a collider meets. Hero bullets pair with enemies
// and enemy bullets with the hero, and both sides of a pair name each other.
constexpr uint16_t kHeroBit = 1;
constexpr uint16_t kEnemyBit = 2;
constexpr uint16_t kHeroBulletBit = 4;
constexpr uint16_t kEnemyBulletBit = 8;
const Vec3 kHeroAt{0.0f, -2.0f, 0.0f};

struct Tally {
  int64_t steps = 0;
  int64_t misplacedSteps = 0;  // frames whose step count breaks the 50-per-second schedule
  int64_t heroFired = 0;
  int64_t enemyFired = 0;
  int64_t enemyHits = 0;
  int64_t heroHits = 0;
  int64_t heroLeft = 0;
  int64_t enemyLeft = 0;
  int64_t poolGrowth = 0;
  int32_t peak = 0;
  int32_t heroAlive = 0;
  int32_t enemyAlive = 0;
};

class BulletMove;
struct Battle;

// Inactive bullets of one kind, out of the collision world; the last one returned goes first.
class Pool {
 public:
  Pool(Scene& scene, Battle& battle, bool hero) : scene_(scene), battle_(battle), hero_(hero) {}
  void prewarm(int n);
  void fire(const Vec3& at, const Vec3& velocity);
  void give(BulletMove& b);
  // Bullets in flight: fire() adds one, give() takes one off.
  int32_t alive = 0;

 private:
  BulletMove* make();
  Scene& scene_;
  Battle& battle_;
  bool hero_;
  std::vector<Ref<BulletMove>> free_;
};

struct Battle {
  Tally tally;
  int frame = 0;
  int stepsThisFrame = 0;
  // Built after the Battle itself, because each pool keeps a reference to it.
  std::unique_ptr<Pool> heroBullets;
  std::unique_ptr<Pool> enemyBullets;
};

// Flies straight; back to its pool when it leaves the view or touches its target.
class BulletMove : public Component {
 public:
  Battle* battle = nullptr;
  Pool* pool = nullptr;
  bool hero = false;
  Vec3 velocity;
  // Frame of the last fire(); -1 matches no frame, as they count from 0.
  int bornFrame = -1;

  void update() override {
    if (bornFrame == battle->frame) return;  // fired in this update: moves from the next
    Vec3 p = gameObject().localPosition() + velocity * kDt;
    gameObject().setLocalPosition(p);
    if (std::fabs(p.x) > 2.8925f || std::fabs(p.y) > 5.08f) {
      ++(hero ? battle->tally.heroLeft : battle->tally.enemyLeft);
      pool->give(*this);
    }
  }
  // A bullet touching several targets at once is handed back on the first; the scene then
  // skips its other pairs.
  void onTriggerEnter(GameObject&) override {
    // Counted by what was hit, so a hero bullet adds to enemyHits, while heroLeft and enemyLeft go
    // by who fired.
    ++(hero ? battle->tally.enemyHits : battle->tally.heroHits);
    pool->give(*this);
  }
};

void Pool::prewarm(int n) {
  for (int i = 0; i < n; ++i) free_.push_back(make());
}

// Returns a bullet that is inactive and not yet in free_: prewarm() stores it there, fire() uses
// it at once. The pointers set here are used by the bullet's methods without a null check.
BulletMove* Pool::make() {
  GameObject* o = scene_.createObject(hero_ ? "hero-bullet" : "enemy-bullet");
  o->setTag(hero_ ? "he-bullet" : "e-bullet");
  Collider* c = Collider::circle(*o, 0.08f);
  c->category = hero_ ? kHeroBulletBit : kEnemyBulletBit;
  c->mask = hero_ ? kEnemyBit : kHeroBit;
  auto* b = o->addComponent<BulletMove>();
  b->battle = &battle_;
  b->pool = this;
  b->hero = hero_;
  o->setActive(false);
  return b;
}

// Takes the newest free bullet, passing over entries that give a null pointer, and makes one only
// when the list runs dry. Such growth is counted, because checkTally() rejects a run that had to
// create bullets in the timed loop.
void Pool::fire(const Vec3& at, const Vec3& velocity) {
  BulletMove* b = nullptr;
  while (!b && !free_.empty()) {
    b = free_.back().get();
    free_.pop_back();
  }
  if (!b) {
    b = make();
    ++battle_.tally.poolGrowth;
  }
  b->velocity = velocity;
  b->bornFrame = battle_.frame;
  // Position is set while the bullet is still inactive, so it never becomes active where its last
  // flight ended.
  b->gameObject().setLocalPosition(at);
  b->gameObject().setActive(true);
  ++alive;
  ++(hero_ ? battle_.tally.heroFired : battle_.tally.enemyFired);
}

// Expects a bullet in flight. Handing one back twice would put it in free_ twice, let two shots
// share it and upset the alive count.
void Pool::give(BulletMove& b) {
  b.gameObject().setActive(false);
  free_.push_back(&b);
  --alive;
}

// The hero's ring gun: 12 bullets every 0.04 s, the ring turning 5 degrees a volley.
class RingGun : public Component {
 public:
  Battle* battle = nullptr;
  void update() override {
    // A volley is due every 2.4 frames, tracked in whole numbers so it cannot drift: the remainder
    // is below 5 on frames 0, 3, 5, 8 and 10 of each 12. That gives 500 volleys in 1200 frames, or
    // 6000 bullets.
    if ((5 * battle->frame) % 12 >= 5) return;
    const int k = volley_++;
    for (int j = 0; j < 12; ++j) {
      // Bullets stand 30 degrees apart and the ring turns by 5, so volley 6 covers the same
      // directions as volley 0.
      double rad = double((5 * k + 30 * j) % 360) * kPi / 180.0;
      Vec3 dir{float(std::cos(rad)), float(std::sin(rad)), 0.0f};
      battle->heroBullets->fire(kHeroAt, dir * 6.25f);
    }
  }

 private:
  int volley_ = 0;
};

// Closes on the hero to a ring 1.35 to 1.4 away, faces it, fires every 0.5 s.
class EnemyAct : public Component {
 public:
  Battle* battle = nullptr;
  int index = 0;
  void update() override {
    Vec3 p = gameObject().localPosition();
    Vec3 d = kHeroAt - p;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // The length cannot be zero here: enemies start at y 0 or above, at least 2 from the hero, and
    // back off when nearer than 1.35.
    Vec3 u = d / len;
    const float stride = float(0.35 * double(kDt));
    // Between the two limits the enemy stands still. The band of 0.05 is wider than one stride of
    // about 0.006, so an enemy does not jitter across it.
    if (double(len) > 1.4)
      p = p + u * stride;
    else if (double(len) < 1.35)
      p = p - u * stride;
    gameObject().setLocalPosition(p);
    gameObject().setLocalRotation(float(std::atan2(double(u.y), double(u.x)) * 180.0 / kPi));
    // The index spreads the fire over 30 frames, five enemies on each: enemy 31 shoots on frames
    // 1, 31, 61 and so on. Forty shots from each of 150 enemies make 6000.
    if (battle->frame % 30 == index % 30) battle->enemyBullets->fire(p, u * 4.0f);
  }
};

// Counts physics steps and, after each frame's updates, the bullets alive.
class Referee : public Component {
 public:
  Battle* battle = nullptr;
  void fixedUpdate() override {
    ++battle->tally.steps;
    ++battle->stepsThisFrame;
  }
  void lateUpdate() override {
    Tally& t = battle->tally;
    // Overwritten on each frame, so after the run these hold the final counts that checkTally()
    // needs to balance the bullets.
    t.heroAlive = battle->heroBullets->alive;
    t.enemyAlive = battle->enemyBullets->alive;
    t.peak = std::max(t.peak, t.heroAlive + t.enemyAlive);
  }
};

struct SpawnPoint {
  double x;
  double y;
};

// The 32-bit LCG from seed 20240601: x then y for each enemy.
std::vector<SpawnPoint> spawnPoints() {
  uint32_t s = 20240601u;
  // Unsigned overflow does the modulo 2^32, and the division gives a value from 0 up to, but not
  // including, 1. The first draw is about 0.530112, so the first x is -2.3 + 4.6 * 0.530112, or
  // 0.1385, as in row 0 of the table.
  auto next = [&s] {
    s = 1664525u * s + 1013904223u;
    return double(s) / 4294967296.0;
  };
  std::vector<SpawnPoint> out;
  for (int i = 0; i < kEnemies; ++i) {
    double x = -2.3 + 4.6 * next();
    double y = 0.0 + 4.5 * next();
    out.push_back({x, y});
  }
  return out;
}

// Positions are compared as text, so the nine decimals must match the table's format.
std::string row(int i, const SpawnPoint& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d,%.9f,%.9f", i, p.x, p.y);
  return buf;
}

// In NIMBREL_SHARED_DIR when it is set, otherwise in the folder the build was configured with
// (NIMBREL_BENCH_DATA_DIR).
std::filesystem::path findSpawnTable() {
  // An empty variable counts as unset. A missing table gives an empty path, which sends
  // expectedRows() to its built-in rows.
  const char* dir = std::getenv("NIMBREL_SHARED_DIR");
  const std::filesystem::path table =
      std::filesystem::path(dir && *dir ? dir : NIMBREL_BENCH_DATA_DIR) / "bench" /
      "reference-battle-spawns.csv";
  return std::filesystem::exists(table) ? table : std::filesystem::path();
}

struct ExpectedRows {
  std::vector<std::string> rows;
  std::string source;
  // Only a complete table has its row count compared with the number of spawn points.
  bool complete = false;
};

// The shared table's rows; where it is not at hand, its first, middle and last rows.
ExpectedRows expectedRows() {
  std::filesystem::path table = findSpawnTable();
  if (table.empty())
    return {
        {"0,0.138515436,4.492948057", "75,-2.175264998,0.014387555", "149,1.171506304,0.505978485"},
        "3 rows kept here (table not found)",
        false};
  ExpectedRows out{{}, table.string(), true};
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.rows.push_back(line);
  }
  return out;
}

// Empty when every expected row is the generated position of its index; otherwise what differs.
std::string checkSpawnPoints(const std::vector<SpawnPoint>& points, std::string& source) {
  ExpectedRows want = expectedRows();
  source = want.source;
  if (want.complete && want.rows.size() != points.size())
    return "the table has " + std::to_string(want.rows.size()) + " rows";
  for (const std::string& w : want.rows) {
    // Parsing stops at the comma, so each row names the point it checks; the three built-in rows
    // check points 0, 75 and 149.
    int i = std::atoi(w.c_str());
    if (i < 0 || size_t(i) >= points.size() || row(i, points[size_t(i)]) != w)
      return "table row " + w;
  }
  return {};
}

// Members are destroyed in reverse order, so the battle and its pools go while the scene still
// exists. Both live on the heap, which keeps the components' raw pointers valid when a World is
// returned.
struct World {
  std::unique_ptr<Scene> scene;
  std::unique_ptr<Battle> battle;
};

World buildBattle(std::unique_ptr<PhysicsWorld> (*makePhysics)(),
                  const std::vector<SpawnPoint>& spawns) {
  World w{std::make_unique<Scene>(Services{}), std::make_unique<Battle>()};
  Scene& scene = *w.scene;
  Battle& battle = *w.battle;
  scene.setPhysics(makePhysics());
  scene.createObject("referee")->addComponent<Referee>()->battle = &battle;

  GameObject* hero = scene.createObject("hero");
  hero->setTag("hero");
  hero->setLocalPosition(kHeroAt);
  Collider* hc = Collider::circle(*hero, 0.35f);
  hc->category = kHeroBit;
  hc->mask = kEnemyBulletBit;
  hero->addComponent<RingGun>()->battle = &battle;

  for (int i = 0; i < kEnemies; ++i) {
    GameObject* e = scene.createObject("enemy");
    e->setTag("enemy");
    e->setLocalPosition({float(spawns[size_t(i)].x), float(spawns[size_t(i)].y), 0.0f});
    Collider* c = Collider::circle(*e, 0.3f);
    c->category = kEnemyBit;
    c->mask = kHeroBulletBit;
    auto* act = e->addComponent<EnemyAct>();
    act->battle = &battle;
    act->index = i;
  }
  battle.heroBullets = std::make_unique<Pool>(scene, battle, true);
  battle.enemyBullets = std::make_unique<Pool>(scene, battle, false);
  // Done before timing starts. With about 454 bullets of both kinds in flight at the peak, 512 in
  // each pool is enough.
  battle.heroBullets->prewarm(kPoolSize);
  battle.enemyBullets->prewarm(kPoolSize);
  return w;
}

// User plus system time of the whole process, with all its threads.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// Within 1 percent of the wanted count: 1950 allows 1931 to 1969, and 454 allows 450 to 458.
bool near(int64_t got, int64_t want) {
  return std::abs(double(got - want)) <= 0.01 * double(want);
}

// Empty when the run did the reference work; otherwise what is off.
std::string checkTally(const Tally& t) {
  std::ostringstream err;
  // Steps and shots follow from the frame numbers alone, so they must match exactly; hits and peak
  // get the tolerance of near().
  if (t.steps != 1000 || t.misplacedSteps != 0) err << "steps " << t.steps << " ";
  if (t.heroFired != 6000 || t.enemyFired != 6000)
    err << "fired " << t.heroFired << "/" << t.enemyFired << " ";
  if (!near(t.enemyHits, 1950)) err << "enemy hits " << t.enemyHits << " ";
  if (!near(t.heroHits, 5920)) err << "hero hits " << t.heroHits << " ";
  if (!near(t.peak, 454)) err << "peak " << t.peak << " ";
  if (t.poolGrowth != 0) err << "pool growth " << t.poolGrowth << " ";
  // Each shot must end as one hit, one exit or one bullet still alive.
  if (t.heroFired != t.enemyHits + t.heroLeft + t.heroAlive ||
      t.enemyFired != t.heroHits + t.enemyLeft + t.enemyAlive)
    err << "bullets unaccounted ";
  return err.str();
}

// On standard error: standard output carries the benchmark's own report, often as JSON.
void printTally(const char* variant, const Tally& t, double cpuMsPerFrame, double wallMsPerFrame) {
  std::fprintf(
      stderr,
      "[%s] steps %lld, fired %lld hero + %lld enemy, enemy hits %lld (1950), hero hits %lld "
      "(5920), peak %d (454), left %lld hero + %lld enemy, alive at end %d + %d, pool growth "
      "%lld; %.3f CPU ms/frame, %.3f wall ms/frame\n",
      variant, (long long)t.steps, (long long)t.heroFired, (long long)t.enemyFired,
      (long long)t.enemyHits, (long long)t.heroHits, t.peak, (long long)t.heroLeft,
      (long long)t.enemyLeft, t.heroAlive, t.enemyAlive, (long long)t.poolGrowth, cpuMsPerFrame,
      wallMsPerFrame);
}

// Checks the spawn positions, then plays a freshly built battle in each iteration and checks its
// counts, so that timings are reported only for the expected work.
void ReferenceBattle(benchmark::State& state, const char* variant,
                     std::unique_ptr<PhysicsWorld> (*makePhysics)()) {
  const std::vector<SpawnPoint> spawns = spawnPoints();
  std::string source;
  if (std::string bad = checkSpawnPoints(spawns, source); !bad.empty()) {
    state.SkipWithError(("spawn positions differ from the table: " + bad).c_str());
    return;
  }
  double cpu = 0.0;
  double wall = 0.0;
  int64_t frames = 0;
  Tally last;
  for (auto _ : state) {
    World w = buildBattle(makePhysics, spawns);
    Battle& battle = *w.battle;
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
      // Set before frame() runs, because the gun, the enemies and the bullets read it in their
      // updates.
      battle.frame = f;
      battle.stepsThisFrame = 0;
      w.scene->frame(kDt);
      // Frames 0, 6, 12 and so on take no step, the others exactly one. This catches steps on the
      // wrong frames even when the total is right.
      if (battle.stepsThisFrame != (f % 6 != 0 ? 1 : 0)) ++battle.tally.misplacedSteps;
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    cpu += cpuSeconds() - cpu0;
    wall += wallSeconds;
    frames += kFrames;
    // Only the frame loop is reported; building and destroying the battle stay outside it.
    state.SetIterationTime(wallSeconds);
    last = battle.tally;
    if (std::string bad = checkTally(last); !bad.empty()) {
      state.SkipWithError(("counts off: " + bad).c_str());
      break;
    }
  }
  // A failed run still prints its counts, with zeros in place of timings.
  if (state.error_occurred()) {
    printTally(variant, last, 0.0, 0.0);
    return;
  }
  // Times are averaged over all iterations, while the hit and peak counters come from the last
  // one.
  const double cpuMs = 1e3 * cpu / double(frames);
  const double wallMs = 1e3 * wall / double(frames);
  state.counters["cpu_ms_per_frame"] = cpuMs;
  state.counters["wall_ms_per_frame"] = wallMs;
  state.counters["enemy_hits"] = double(last.enemyHits);
  state.counters["hero_hits"] = double(last.heroHits);
  state.counters["peak"] = double(last.peak);
  printTally(variant, last, cpuMs, wallMs);
  std::fprintf(stderr, "  spawn positions checked against %s\n", source.c_str());
}

}  // namespace

// The reference battle is timed for 3 s, unless the command line sets a time of its own (the
// report test wants one quick pass); a workload's own time would override the command line's.
int main(int argc, char** argv) {
  const bool ownTime = std::any_of(argv + 1, argv + argc, [](const char* arg) {
    return std::string_view(arg).starts_with("--benchmark_min_time");
  });
  const auto add = [ownTime](const char* name, const char* variant,
                             std::unique_ptr<PhysicsWorld> (*make)()) {
    auto* b = benchmark::RegisterBenchmark(
        name, [variant, make](benchmark::State& state) { ReferenceBattle(state, variant, make); });
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (!ownTime) b->MinTime(3.0);
  };
  add("ReferenceBattle/tree", "broadphase tree (default)", &makeBox2dPhysicsWorld);
  add("ReferenceBattle/b2world_bodies", "b2World bodies", &makeBox2dBodyPhysicsWorld);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
