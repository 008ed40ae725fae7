#pragma once

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The animated icon of a tab button: selected, it sorts above its neighbours and plays its
// pressed animation; unselected, it sorts back and plays the unselected one. Absent canvas or
// animator are skipped.
class TabIcon : public engine::Component {
 public:
  enum class State : int { Selected = 0, UnSelected = 1 };

  engine::Ref<engine::Button> _tabButton;
  int _selectedOrder = 0;
  int _unSelectedOrder = 0;
  float _unselectedScale = 0.95f;
  // The icon uses the middle tab's animations.
  bool usesMiddleSprite = false;
  engine::Ref<engine::Canvas> _Canvas;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  std::string _unselectedAnimation;
  std::string _tabSelectedAnimation;
  std::string _tabActiveAnimation;
  std::string _middleTabSelectedAnimation;
  std::string _middleTabActiveAnimation;
  engine::Ref<engine::Animator> animator;

  // Records the current local scale.
  void Initialize();
  void SetSelected();
  void SetUnselected();
  void PlayPressedAnimation();

  [[nodiscard]] State GetState() const { return _State; }
  [[nodiscard]] engine::Vector3 GetOriginalScale() const { return _originalScale; }

 private:
  void Play(const std::string& state);
  void SetOrder(int order);

  engine::Vector3 _originalScale{1, 1, 1};
  State _State = State::UnSelected;
};

}  // namespace client::metagame
