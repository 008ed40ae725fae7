/*
 * Records a tab's selection and follows it with canvas order and animation; the state changes even
 * without a canvas or animator, and an empty animation name plays nothing.
 */
#include "client/metagame/TabIcon.h"

namespace client::metagame {

void TabIcon::Initialize() { _originalScale = Owner()->localScale; }

void TabIcon::Play(const std::string& state) {
  if (engine::Animator* a = animator.Get(); a != nullptr && !state.empty()) a->Play(state);
}

void TabIcon::SetOrder(int order) {
  if (engine::Canvas* c = _Canvas.Get()) c->sortingOrder = order;
}

void TabIcon::SetSelected() {
  _State = State::Selected;
  SetOrder(_selectedOrder);
  PlayPressedAnimation();
}

void TabIcon::SetUnselected() {
  _State = State::UnSelected;
  SetOrder(_unSelectedOrder);
  engine::Animator* a = animator.Get();
  // Deselecting a tab whose animator is inactive in the hierarchy changes the state and the order
  // alone.
  if (a != nullptr && a->Owner()->ActiveInHierarchy()) Play(_unselectedAnimation);
}

void TabIcon::PlayPressedAnimation() { Play(usesMiddleSprite ? _middleTabSelectedAnimation : _tabSelectedAnimation); }

}  // namespace client::metagame
