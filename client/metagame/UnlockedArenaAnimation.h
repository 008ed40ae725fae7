#pragma once

#include <functional>
#include <string>

#include "client/ui/Fades.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// An arena block's locked (grey) and unlocked look and the celebration of a newly reached arena:
// the picture and its ribbon whiten and glow, an explosion with a text animation follows, and
// the colours come back. A sub-arena only animates its ribbon. The colour blends are float
// properties of two material copies that the presenter reads.
class UnlockedArenaTrophyRoadAnimation : public engine::Component {
 public:
  enum class UnlockType : int { Arena = 0, SubArena = 1 };
  static constexpr const char* ARENA_ANIMATION_LOCKED = "Idle1_1";
  static constexpr const char* ARENA_ANIMATION_UNLOCKED = "Idle1_2";
  static constexpr const char* FlatLerp = "_flatLerp";
  static constexpr const char* GrayScaleLerp = "_grayScaleLerp";
  static constexpr const char* EffectAmount = "_EffectAmount";
  static constexpr const char* UnlockBool = "Unlock";
  static constexpr const char* UnlockSubArenaBool = "UnlockSubArena";

  engine::Ref<engine::Image> ribbon, cupIcon, infoIcon;
  float timeToGlow = 0.5f;
  float timeToNormalColor = 0.5f;
  engine::Ref<engine::VectorAnimationPlayer> textExplosionAnimation;
  std::string unlockArenaMaterialReference = "UnlockArena";
  engine::Ref<engine::Animator> arenaAnimator, ribbonAnimator;
  engine::Ref<engine::ParticleSystem> rays, explosionPS;
  engine::Ref<CustomAnimatorEvents> customAnimator, customAnimatorRibbon;
  float _initialGrayscaleLerp = 1.0f;

  void Initialize(engine::VectorAnimationPlayer* arenaClip, bool isUnlocked, bool isSubArena, std::function<void()> onEnd);
  void OnOpen();
  void SetLocked();
  // The block runs it as a routine of its own.
  engine::Routine PlayUnlockArenaEffect();
  void PlayExplosionAnimation();
  engine::Routine TurnArenaWhiteAndGlow();
  engine::Routine TurnArenaNormal();

  [[nodiscard]] UnlockType GetUnlockType() const { return _unlockType; }
  // The material copies by name; empty before Initialize.
  [[nodiscard]] const std::string& ArenaMaterial() const { return _unlockArenaMaterial; }
  [[nodiscard]] const std::string& RibbonMaterial() const { return _ribbonMaterial; }

 protected:
  void OnDestroy() override;

 private:
  void SetFloat(const std::string& material, const char* property, float value) const;
  void SetOnUsed(const char* property, float value) const;
  void ClearBools();
  void Listen(CustomAnimatorEvents* events);

  UnlockType _unlockType = UnlockType::Arena;
  bool _isSubArena = false;
  engine::Ref<engine::VectorAnimationPlayer> _arenaClip;
  std::string _unlockArenaMaterial, _ribbonMaterial;
  std::function<void()> _onEndAnimation;
  engine::Ref<CustomAnimatorEvents> listened_;
  int listener_ = 0;
  engine::RoutineHandle normal_;
};

}  // namespace client::metagame
