#pragma once

#include <string>
#include <vector>

#include "client/shell/Scene.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"

namespace client {

// What a decoration asks of the scene's gameplay input: whether touches on the board are off.
class IGameplayInputState {
 public:
  virtual ~IGameplayInputState() = default;
  [[nodiscard]] virtual bool IsInputDisabled() const = 0;
};

// Depth from height: when created, the object's local z becomes its local y.
class PositionZOrder : public engine::Component {
 protected:
  void Awake() override { Owner()->localPosition.z = Owner()->localPosition.y; }
};

// A stage decoration that reacts to a touch while the gameplay input is on. The scene framework
// initialises it; Press is the pointer press on its collider.
class InteractiveDeco : public engine::Component, public ISceneComponent {
 public:
  void Initialize(Scene& scene) override;
  void Deinitialize() override { _inputSystem = nullptr; }
  // Calls OnTouch when the scene's gameplay input is known and on.
  void Press();
  virtual void OnTouch() {}

 protected:
  const IGameplayInputState* _inputSystem = nullptr;
};

// A decoration drawn by a clip.
class SwfInteractiveDeco : public InteractiveDeco {
 public:
  // The clip player; the first under the object (inactive ones too) when not set.
  engine::VectorAnimationPlayer* swfClipController = nullptr;
  // A touch animation plays: the idle sequences wait.
  bool animationBlocked = false;

 protected:
  void Awake() override;
};

// A touch pauses the clip where it is, the next plays it on.
class PauseSwfDeco : public SwfInteractiveDeco {
 public:
  void OnTouch() override;
};

// A touch plays `animation` once; the idle sequences resume after its last frame.
class PlayAnimationSwfDeco : public SwfInteractiveDeco {
 public:
  std::string animation;
  void OnTouch() override;

 protected:
  void Update() override;
};

// Cycles through idle sequences, each held for a random time, on the SwfInteractiveDeco of its
// object.
class IdleSequenceSwfDeco : public engine::Component {
 public:
  std::vector<std::string> animations;
  float minLoopTime = 4;
  float maxLoopTime = 7;

  [[nodiscard]] int CurrentAnimation() const { return _currentAnim; }
  [[nodiscard]] float CurrentTime() const { return _currentTime; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float _currentTime = 0;
  int _currentAnim = 0;
  SwfInteractiveDeco* _deco = nullptr;
};

// Adds the decorations to the engine's component registry.
void RegisterDecorations();

}  // namespace client
