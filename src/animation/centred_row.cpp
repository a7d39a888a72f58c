#include "animation/centred_row.h"

#include "platform/scene/game_object.h"

namespace nimbrel::layout {

// Both elements are centre-anchored with a centred pivot; the text is drawn from its box's
// left edge.
void CentredRow::place() {
  auto* box = text ? text->getComponent<platform::RectTransform>() : nullptr;
  if (!icon || !box) return;
  const float iconWidth = icon->size().x;
  const float textWidth = text->preferredWidth();
  const float left = -0.5f * (iconWidth + gap + textWidth);
  icon->anchoredPosition.x = left + 0.5f * iconWidth;
  box->anchoredPosition.x = left + iconWidth + gap + 0.5f * box->size().x;
}

}  // namespace nimbrel::layout
