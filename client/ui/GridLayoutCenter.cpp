/*
 * Shifts the children of a grid's incomplete last row sideways so that the row sits in the middle.
 * Center tries the shift through Apply and remembers the counts only when it worked; LateUpdate
 * then repeats it with those counts. Apply adds to each child's present x, so it counts on the
 * grid having laid the row out again since the last shift.
 */
#include "client/ui/GridLayoutCenter.h"

namespace client {

void GridLayoutCenter::Initialize() {
  offsetPos = {};
  // Zero columns is what stops LateUpdate; children already shifted are not moved back here.
  itemCount_ = columnCount_ = 0;
}

void GridLayoutCenter::CenterLastRow() {
  if (!contentPanel || !gridLayout) return;
  Center(static_cast<int>(contentPanel->ChildCount()), gridLayout->constraintCount);
}

void GridLayoutCenter::CenterLastRow(int itemCount, int columnCount) { Center(itemCount, columnCount); }

void GridLayoutCenter::Center(int itemCount, int columnCount) {
  if (Apply(itemCount, columnCount)) {
    itemCount_ = itemCount;
    columnCount_ = columnCount;
  }
}

bool GridLayoutCenter::Apply(int itemCount, int columnCount) {
  if (!contentPanel || !gridLayout || columnCount < 1 || columnCount >= itemCount) return false;
  const int r = itemCount % columnCount;
  if (r == 0) return false;
  // With 7 items in 3 columns r is 1 and first is 6, and that lone child moves by 3 - 1 = 2 half
  // cells, one full cell.
  const int first = itemCount - r + indexToAdd;
  if (first < 0 || first + r > static_cast<int>(contentPanel->ChildCount())) return false;
  const engine::GridLayoutGroup& grid = *gridLayout.Get();
  const float cellWidth = useCellSize ? grid.cellSize.x
                                      : (contentPanel->RectSize().x - grid.spacing.x * static_cast<float>(columnCount - 1)) /
                                            static_cast<float>(columnCount);
  for (int k = 0; k < r; ++k) {
    engine::SceneObject* child = contentPanel->Child(static_cast<std::size_t>(first + k));
    const float x = child->localPosition.x + cellWidth * 0.5f * static_cast<float>(columnCount - r);
    child->localPosition = {x, child->localPosition.y, 0};
    offsetPos = {x, child->localPosition.y};
  }
  return true;
}

void GridLayoutCenter::LateUpdate() {
  // The grid's own update has put the row back at the left.
  if (columnCount_ > 0 && gridLayout && gridLayout->IsActiveAndEnabled()) Apply(itemCount_, columnCount_);
}

}  // namespace client
