/*
 * Passes a drag's points to the line drawer and switches the drawer only when its state has to
 * change; without a drawer the calls do nothing.
 */
#include "client/match/DragLineFeedback.h"

#include "client/match/LineDrawerScript.h"

namespace client {

void DragLineFeedback::DrawLine(engine::Vector2 start, engine::Vector2 end) {
  LineDrawerScript* line = lineDrawer.Get();
  if (line == nullptr) return;
  line->startPoint = start;
  line->endPoint = end;
  if (line->IsTurnedOff()) line->TurnOn();
}

void DragLineFeedback::SetStartPosition(engine::Vector2 point) {
  if (LineDrawerScript* line = lineDrawer.Get()) line->startPoint = point;
}

void DragLineFeedback::HideLine() {
  LineDrawerScript* line = lineDrawer.Get();
  if (line != nullptr && !line->IsTurnedOff()) line->TurnOff();
}

}  // namespace client
