#pragma once

#include "platform/engine/ui/Elements.h"

namespace client {

// Centres the last, partly filled row of a grid. The grid lays its children out again every
// frame, so a centring stays applied after each of its layouts until Initialize.
class GridLayoutCenter : public engine::Component {
 public:
  engine::Ref<engine::GridLayoutGroup> gridLayout;
  engine::Ref<engine::SceneObject> contentPanel;
  bool useCellSize = false;
  engine::Vector2 offsetPos;
  int indexToAdd = 0;

  void Initialize();
  void CenterLastRow();
  void CenterLastRow(int itemCount, int columnCount);
  // Nothing for fewer than 1 column, at most one row, a full last row, or child indexes past
  // the content's children.
  void Center(int itemCount, int columnCount);

 protected:
  void LateUpdate() override;

 private:
  bool Apply(int itemCount, int columnCount);
  int itemCount_ = 0;
  int columnCount_ = 0;
};

}  // namespace client
