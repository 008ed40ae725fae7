/*
 * Makes stage decorations answer touches by pausing or playing their clip, and cycles idle
 * sequences on the same clip in between. Press checks the gameplay input and then calls OnTouch. A
 * touch animation raises animationBlocked, and the idle cycler on the same object waits until it
 * drops again.
 */
#include "client/match/Decorations.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Engine.h"

namespace client {

void InteractiveDeco::Initialize(Scene& scene) { _inputSystem = scene.GetSceneComponent<IGameplayInputState>(); }

void InteractiveDeco::Press() {
  if (_inputSystem != nullptr && !_inputSystem->IsInputDisabled()) OnTouch();
}

void SwfInteractiveDeco::Awake() {
  if (swfClipController == nullptr) swfClipController = Owner()->GetComponentInChildren<engine::VectorAnimationPlayer>(true);
}

void PauseSwfDeco::OnTouch() {
  if (swfClipController == nullptr) return;
  if (swfClipController->IsPlaying()) {
    swfClipController->Stop(false);
  } else {
    swfClipController->Resume();
  }
}

void PlayAnimationSwfDeco::OnTouch() {
  if (animationBlocked || swfClipController == nullptr) return;
  animationBlocked = true;
  swfClipController->loop = false;
  swfClipController->Play(animation);
}

void PlayAnimationSwfDeco::Update() {
  // The block lifts once the clip reaches its last frame: a clip of 30 frames lifts it at frame
  // 29.
  if (animationBlocked && swfClipController != nullptr && swfClipController->CurrentFrame() >= swfClipController->FrameCount() - 1) {
    animationBlocked = false;
  }
}

void IdleSequenceSwfDeco::Start() {
  _deco = Owner()->GetComponent<SwfInteractiveDeco>();
  // Update steps on before it plays, so the first sequence shown is the one after this random
  // start: with 3 sequences, a start of 2 plays number 0.
  _currentAnim = animations.empty() ? 0 : engine::Engine::Get().GetRandom().Range(0, static_cast<int>(animations.size()));
}

void IdleSequenceSwfDeco::Update() {
  if (_deco == nullptr || animations.empty()) return;
  if (_deco->animationBlocked) {
    // The zeroed timer makes the next sequence start on the first update after the block lifts,
    // not after a leftover wait.
    _currentTime = 0;
    return;
  }
  _currentTime -= engine::Engine::Get().GetTime().DeltaTime();
  if (_currentTime > 0) return;
  _currentTime = engine::Engine::Get().GetRandom().Range(minLoopTime, maxLoopTime);
  _currentAnim = (_currentAnim + 1) % static_cast<int>(animations.size());
  if (engine::VectorAnimationPlayer* clip = _deco->swfClipController) {
    clip->loop = true;
    clip->Play(animations[static_cast<std::size_t>(_currentAnim)]);
  }
}

void RegisterDecorations() {
  auto& registry = engine::ComponentRegistry::Global();
  // One name stands for the whole set, so a repeated call registers nothing twice.
  if (registry.Find("PositionZOrder") != nullptr) return;
  registry.Register<PositionZOrder>("PositionZOrder");
  registry.Register<PauseSwfDeco>("PauseSwfDeco").Field("animationBlocked", &PauseSwfDeco::animationBlocked);
  registry.Register<PlayAnimationSwfDeco>("PlayAnimationSwfDeco")
      .Field("animation", &PlayAnimationSwfDeco::animation)
      .Field("animationBlocked", &PlayAnimationSwfDeco::animationBlocked);
  registry.Register<IdleSequenceSwfDeco>("IdleSequenceSwfDeco")
      .Field("animations", &IdleSequenceSwfDeco::animations)
      .Field("minLoopTime", &IdleSequenceSwfDeco::minLoopTime)
      .Field("maxLoopTime", &IdleSequenceSwfDeco::maxLoopTime);
}

}  // namespace client
