/*
 * Switches a scroll item off and on as it leaves and re-enters a band of y values. The caller's
 * check compares the two markers with the limits and acts only when the result disagrees with
 * state. Pausing forces the item on and makes the checks return early until they are resumed.
 */
#include "client/metagame/CheckPositionOptimizationObject.h"

#include <cmath>

#include "client/shell/ActionExtensions.h"

namespace client::metagame {

void CheckPositionOptimizationObject::Initialize() {
  // OnOptimizationReached calls this too, before it writes state, so switching works ahead of
  // Awake and a later Awake cannot reset state to On.
  if (_initialized) return;
  if (type == OptimizationType::CanvasGroupAlpha && canvasGroup.Get() == nullptr) {
    engine::CanvasGroup* own = Owner()->GetComponent<engine::CanvasGroup>();
    canvasGroup = own != nullptr ? own : Owner()->AddComponent<engine::CanvasGroup>();
  }
  state = State::On;
  _initialized = true;
}

float CheckPositionOptimizationObject::MarkerY(const engine::Ref<engine::SceneObject>& marker) const {
  if (engine::SceneObject* m = marker.Get()) return m->Position().y;
  return Owner()->Position().y;
}

void CheckPositionOptimizationObject::CheckPositionOutOfBounds(float topPosLimitY, float bottomLimit, const std::function<void()>& callback) {
  if (_checkPaused) return;
  // With limits 2 and -10, a bottom at -1 (1 < 2) or a top at -12 (12 > 10) is outside; a marker
  // exactly on a limit is not.
  const bool outside =
      std::fabs(MarkerY(bottomPosition)) < std::fabs(topPosLimitY) || std::fabs(MarkerY(topPosition)) > std::fabs(bottomLimit);
  if (outside && state == State::On) {
    OnOptimizationReached(false);
  } else if (!outside && state == State::Off) {
    OnOptimizationReached(true);
    Services::ActionExtensions::SafeInvoke(callback);
  }
}

void CheckPositionOptimizationObject::OnOptimizationReached(bool on) {
  Initialize();
  if (type == OptimizationType::CanvasGroupAlpha) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
      group->alpha = on ? 1.0f : 0.0f;
      group->interactable = on;
      group->blocksRaycasts = on;
    }
  } else {
    Owner()->SetActive(on);
  }
  state = on ? State::On : State::Off;
}

void CheckPositionOptimizationObject::PauseOptimization() {
  _checkPaused = true;
  OnOptimizationReached(true);
}

}  // namespace client::metagame
