/*
 * After the frame's movement, measures the hit-point label of each enemy and enables or disables
 * it so that the labels shown do not overlap. lateUpdate collects labels and boxes in two parallel
 * vectors, shown chooses among the boxes, and its answers go back to the labels by index. Nothing
 * is remembered between frames: the choice is made afresh from current positions.
 */
#include "flow/hit_point_labels.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "combat/enemy.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace nimbrel {

namespace {

// Strict on both axes, so boxes that only touch do not overlap: centres 2 apart with half widths
// of 1 give 2 < 2, which is false.
bool overlap(const HitPointLabels::Box& a, const HitPointLabels::Box& b) {
  return std::fabs(a.centre.x - b.centre.x) < a.half.x + b.half.x &&
         std::fabs(a.centre.y - b.centre.y) < a.half.y + b.half.y;
}

}  // namespace

std::vector<bool> HitPointLabels::shown(const std::vector<Box>& boxes) {
  std::vector<size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Lowest first, then leftmost: the same crowd always shows the same labels.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (boxes[a].centre.y != boxes[b].centre.y) return boxes[a].centre.y < boxes[b].centre.y;
    return boxes[a].centre.x < boxes[b].centre.x;
  });
  std::vector<bool> out(boxes.size(), false);
  std::vector<size_t> kept;
  // A box is tested only against kept ones, so a hidden label blocks nobody. With half heights of
  // 0.6 at y 0, 1 and 2 in one column, the first and third show: 1 < 1.2 hides the second, 2 < 1.2
  // fails for the third.
  for (size_t i : order) {
    const bool free = std::none_of(kept.begin(), kept.end(),
                                   [&](size_t k) { return overlap(boxes[i], boxes[k]); });
    if (!free) continue;
    out[i] = true;
    kept.push_back(i);
  }
  return out;
}

// After every move of the frame, so that what is drawn is what was tested.
void HitPointLabels::lateUpdate() {
  std::vector<platform::TextMesh*> labels;
  std::vector<Box> boxes;
  for (Enemy* e : scene().findObjectsOfType<Enemy>()) {
    platform::TextMesh* t = e->hpField.get();
    // Asks about the object, not the label's enabled flag: a label disabled here in an earlier
    // frame must still be measured, or it could never come back.
    if (!t || !t->gameObject().activeInHierarchy() || t->text.empty()) continue;
    const platform::GameObject& o = t->gameObject();
    const float line = t->characterSize * std::fabs(o.lossyScale().y);
    const float edge = t->outline * line;
    const platform::Vec3 p = o.position();
    labels.push_back(t);
    // Half extents, with the outline added on each side: three characters at line height 1 give
    // 0.5 * 0.7 * 3 = 1.05 across before the outline.
    boxes.push_back(
        {{p.x, p.y},
         {0.5f * GLYPH_WIDTH * line * float(t->text.size()) + edge, 0.5f * line + edge}});
  }
  const std::vector<bool> show = shown(boxes);
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i]->enabled() != show[i]) labels[i]->setEnabled(show[i]);
}

}  // namespace nimbrel
