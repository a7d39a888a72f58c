/*
 * Turns the wins, losses and times of probe cells into estimates of the win chance, pay and length
 * of a battle at any level. calibrate() groups the cells by game level, fitLevel() fits a
 * three-weight logistic curve to one group, and the constructor sorts the fits. at() then picks or
 * blends the fit for a queried level, and the estimates are computed from it. Fitting and
 * prediction must use the same regressors: the orb's level minus the game level, and shipLog().
 */
#include "tuning/battle_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "hero/vantor.h"

namespace nimbrel {

namespace {

// Probe cells are few and often cleanly separated (every battle won or every one lost); a
// light pull toward zero keeps the fit finite there.
constexpr double kRidge = 0.1;
constexpr int kNewtonSteps = 60;

double sigmoid(double x) {
  return 1.0 / (1.0 + std::exp(-x));
}

struct Row {
  double orbLead;
  double shipLog;
  double wins;
  double battles;
};

// Solves the 3x3 system m * x = v by Cramer's rule; a singular system gives no step.
std::array<double, 3> solve(const std::array<std::array<double, 3>, 3>& m,
                            const std::array<double, 3>& v) {
  auto det = [](const std::array<std::array<double, 3>, 3>& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  if (std::fabs(d) < 1e-300) return {0.0, 0.0, 0.0};
  std::array<double, 3> x{};
  for (int c = 0; c < 3; ++c) {
    // Unknown c is the determinant with column c replaced by v, over d. The copy is fresh for each
    // c, so earlier replacements do not linger.
    auto mc = m;
    for (int r = 0; r < 3; ++r) mc[r][c] = v[r];
    x[c] = det(mc) / d;
  }
  return x;
}

// Maximum likelihood with the ridge, by Newton's method.
std::array<double, 3> fitLogistic(const std::vector<Row>& rows) {
  std::array<double, 3> w{0.0, 0.0, 0.0};
  for (int step = 0; step < kNewtonSteps; ++step) {
    // Gradient and curvature of the penalised log likelihood at the current weights. hess holds
    // the negated second derivatives, so the step is added to w; its ridge diagonal keeps it
    // invertible even when the cells share one orb lead.
    std::array<double, 3> grad{-kRidge * w[0], -kRidge * w[1], -kRidge * w[2]};
    std::array<std::array<double, 3>, 3> hess{};
    for (int i = 0; i < 3; ++i) hess[i][i] = kRidge;
    for (const Row& r : rows) {
      const std::array<double, 3> x{1.0, r.orbLead, r.shipLog};
      const double p = sigmoid(w[0] + w[1] * x[1] + w[2] * x[2]);
      for (int i = 0; i < 3; ++i) {
        grad[i] += (r.wins - r.battles * p) * x[i];
        for (int j = 0; j < 3; ++j) hess[i][j] += r.battles * p * (1.0 - p) * x[i] * x[j];
      }
    }
    const std::array<double, 3> d = solve(hess, grad);
    for (int i = 0; i < 3; ++i) w[i] += d[i];
    if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 1e-10) break;
  }
  return w;
}

BattleModel::LevelFit fitLevel(int32_t level, const std::vector<const ProbeCell*>& cells) {
  std::vector<Row> rows;
  double losses = 0.0, lossShares = 0.0, battles = 0.0, seconds = 0.0;
  for (const ProbeCell* c : cells) {
    rows.push_back({double(c->orbLevel - level), BattleModel::shipLog(level, c->shipLevel),
                    double(c->wins), double(c->battles)});
    losses += c->battles - c->wins;
    lossShares += c->lossShares;
    battles += c->battles;
    seconds += c->seconds;
  }
  std::array<double, 3> w = fitLogistic(rows);
  // More orb or more ship never loses a battle; where the cells carry no sign of it (every
  // battle won), a slope the wrong way is noise, and the chance rests on the bias alone.
  if (w[1] < 0.0 || w[2] < 0.0) {
    for (Row& r : rows) {
      // A column of zeros keeps its weight at exactly 0, as w starts there and gets no gradient.
      // The refit lets the bias absorb what the dropped slope carried; the clamp below handles a
      // slope that turns negative only in this second fit.
      if (w[1] < 0.0) r.orbLead = 0.0;
      if (w[2] < 0.0) r.shipLog = 0.0;
    }
    w = fitLogistic(rows);
  }
  BattleModel::LevelFit fit{level, w[0], std::max(w[1], 0.0), std::max(w[2], 0.0)};
  // Without losses or battles the defaults of LevelFit stay. Two losses with kill shares adding up
  // to 0.6 give 0.3.
  if (losses > 0.0) fit.lossShare = lossShares / losses;
  if (battles > 0.0) fit.seconds = seconds / battles;
  return fit;
}

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

}  // namespace

BattleModel::BattleModel(std::vector<LevelFit> fits, double orbShare)
    : fits_(std::move(fits)), orbShare_(orbShare) {
  // at() reads front() and back(), so an empty list is refused here.
  if (fits_.empty()) throw std::invalid_argument("a battle model needs at least one level");
  std::sort(fits_.begin(), fits_.end(),
            [](const LevelFit& a, const LevelFit& b) { return a.level < b.level; });
}

BattleModel BattleModel::calibrate(const std::vector<ProbeCell>& cells) {
  std::map<int32_t, std::vector<const ProbeCell*>> byLevel;
  int64_t orb = 0, total = 0;
  for (const ProbeCell& c : cells) {
    byLevel[c.level].push_back(&c);
    orb += c.orbDamage;
    total += c.totalDamage;
  }
  std::vector<LevelFit> fits;
  for (const auto& [level, group] : byLevel) fits.push_back(fitLevel(level, group));
  return BattleModel(std::move(fits), total > 0 ? double(orb) / double(total) : 0.5);
}

double BattleModel::shipLog(int32_t level, int32_t shipLevel) {
  return std::log(double(Vantor::hpAt(shipLevel)) / double(Vantor::hpAt(level)));
}

// Levels outside the probed range take the end fit unchanged. Inside it, upper_bound gives the
// first fit above the level, so hi has a predecessor and b.level > a.level: with fits at 12 and
// 26, level 19 gets t = 7 / 14 = 0.5.
BattleModel::LevelFit BattleModel::at(int32_t level) const {
  if (level <= fits_.front().level) return fits_.front();
  if (level >= fits_.back().level) return fits_.back();
  auto hi = std::upper_bound(fits_.begin(), fits_.end(), level,
                             [](int32_t l, const LevelFit& f) { return l < f.level; });
  const LevelFit& b = *hi;
  const LevelFit& a = *(hi - 1);
  const double t = double(level - a.level) / double(b.level - a.level);
  return {level,
          lerp(a.bias, b.bias, t),
          lerp(a.perOrbLevel, b.perOrbLevel, t),
          lerp(a.perShipLog, b.perShipLog, t),
          lerp(a.lossShare, b.lossShare, t),
          lerp(a.seconds, b.seconds, t)};
}

double BattleModel::winChance(int32_t level, int32_t shipLevel, int32_t orbLevel) const {
  const LevelFit f = at(level);
  return sigmoid(f.bias + f.perOrbLevel * double(orbLevel - level) +
                 f.perShipLog * shipLog(level, shipLevel));
}

// With a win chance of 0.8 and a loss share of 0.3 a battle pays 0.8 + 0.2 * 0.3 = 0.86 of the
// reward.
double BattleModel::rewardShare(int32_t level, int32_t shipLevel, int32_t orbLevel) const {
  const double p = winChance(level, shipLevel, orbLevel);
  return p + (1.0 - p) * at(level).lossShare;
}

double BattleModel::battleSeconds(int32_t level) const {
  return at(level).seconds;
}

}  // namespace nimbrel
