/*
 * Plays the unlock celebration of an arena block by blending float properties on two cloned
 * materials, found by name in the global library. Initialize makes the clones and subscribes to an
 * animator event, so it has to run first. PlayUnlockArenaEffect then raises the animator bools and
 * whitens the art. The event starts PlayExplosionAnimation, which runs TurnArenaNormal to bring
 * the colours back and finally calls the end callback.
 */
#include "client/metagame/UnlockedArenaAnimation.h"

#include <algorithm>

#include "client/match/SoundHelpers.h"
#include "client/metagame/MenuRoutines.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Material.h"

namespace client::metagame {

namespace {

void UseMaterial(const engine::Ref<engine::Image>& image, const std::string& material) {
  if (engine::Image* i = image.Get()) i->material = material;
}

}  // namespace

void UnlockedArenaTrophyRoadAnimation::SetFloat(const std::string& material, const char* property, float value) const {
  // Before Initialize the names are empty, and a removed material is not found. In both cases the
  // call does nothing.
  if (material.empty()) return;
  if (engine::Material* m = engine::MaterialLibrary::Global().Find(material)) m->SetFloat(property, value);
}

// The arena material and the ribbon's for an arena; the ribbon's alone for a sub-arena.
void UnlockedArenaTrophyRoadAnimation::SetOnUsed(const char* property, float value) const {
  if (!_isSubArena) SetFloat(_unlockArenaMaterial, property, value);
  SetFloat(_ribbonMaterial, property, value);
}

void UnlockedArenaTrophyRoadAnimation::ClearBools() {
  if (engine::Animator* a = arenaAnimator.Get()) a->SetBool(UnlockBool, false);
  if (engine::Animator* a = ribbonAnimator.Get()) a->SetBool(UnlockSubArenaBool, false);
}

void UnlockedArenaTrophyRoadAnimation::Listen(CustomAnimatorEvents* events) {
  // Keeps at most one subscription: the old source is left before the new one is joined, so a
  // second Initialize does not make the explosion run twice. Passing null only unsubscribes.
  if (CustomAnimatorEvents* old = listened_.Get()) old->Event01Reached.RemoveListener(listener_);
  listened_ = events;
  listener_ = 0;
  if (events != nullptr) listener_ = events->Event01Reached.AddListener([this] { PlayExplosionAnimation(); });
}

void UnlockedArenaTrophyRoadAnimation::Initialize(engine::VectorAnimationPlayer* arenaClip, bool isUnlocked, bool isSubArena,
                                                  std::function<void()> onEnd) {
  _isSubArena = isSubArena;
  _unlockType = isSubArena ? UnlockType::SubArena : UnlockType::Arena;
  _onEndAnimation = std::move(onEnd);
  ClearBools();
  auto& library = engine::MaterialLibrary::Global();
  // Makes sure the reference material exists before it is cloned below.
  library.GetOrCreate(unlockArenaMaterialReference);
  // Clones from an earlier Initialize are removed, or they would pile up in the library.
  if (!_unlockArenaMaterial.empty()) library.Remove(_unlockArenaMaterial);
  if (!_ribbonMaterial.empty()) library.Remove(_ribbonMaterial);
  _unlockArenaMaterial = library.Clone(unlockArenaMaterialReference);
  _ribbonMaterial = library.Clone(unlockArenaMaterialReference);
  // An unlocked block starts in full colour at 0, a locked one at _initialGrayscaleLerp, which is
  // 1 by default.
  const float grey = isUnlocked ? 0.0f : _initialGrayscaleLerp;
  if (!isSubArena) {
    _arenaClip = arenaClip;
    if (engine::VectorAnimationPlayer* clip = _arenaClip.Get()) {
      // The clip refers to the clone by name. TurnArenaNormal erases the same name once the
      // celebration is over.
      clip->extraMaterials.push_back(_unlockArenaMaterial);
      clip->Play(isUnlocked ? ARENA_ANIMATION_UNLOCKED : ARENA_ANIMATION_LOCKED);
    }
    SetFloat(_unlockArenaMaterial, FlatLerp, 0);
    SetFloat(_unlockArenaMaterial, GrayScaleLerp, grey);
    Listen(customAnimator.Get());
  } else {
    // A sub-arena animates only its ribbon, so its explosion is triggered by the ribbon's events.
    Listen(customAnimatorRibbon.Get());
  }
  UseMaterial(ribbon, _ribbonMaterial);
  SetFloat(_ribbonMaterial, FlatLerp, 0);
  SetFloat(_ribbonMaterial, GrayScaleLerp, grey);
  UseMaterial(cupIcon, _ribbonMaterial);
  UseMaterial(infoIcon, _ribbonMaterial);
  if (engine::VectorAnimationPlayer* text = textExplosionAnimation.Get()) text->Owner()->SetActive(false);
}

// Clears what a celebration may have left behind: whitening, animator bools and text. The grey
// level is not touched, so a locked block stays grey.
void UnlockedArenaTrophyRoadAnimation::OnOpen() {
  if (!_isSubArena) SetFloat(_unlockArenaMaterial, FlatLerp, 0);
  if (engine::Animator* a = arenaAnimator.Get()) a->SetBool(UnlockBool, false);
  SetFloat(_ribbonMaterial, FlatLerp, 0);
  if (engine::Animator* a = ribbonAnimator.Get()) a->SetBool(UnlockSubArenaBool, false);
  if (engine::VectorAnimationPlayer* text = textExplosionAnimation.Get()) text->Owner()->SetActive(false);
}

void UnlockedArenaTrophyRoadAnimation::SetLocked() {
  // A sub-arena has no arena picture of its own to grey, so only the ribbon changes.
  if (!_isSubArena) {
    SetFloat(_unlockArenaMaterial, GrayScaleLerp, _initialGrayscaleLerp);
    if (engine::VectorAnimationPlayer* clip = _arenaClip.Get()) clip->Play(ARENA_ANIMATION_LOCKED);
  }
  SetFloat(_ribbonMaterial, GrayScaleLerp, _initialGrayscaleLerp);
}

engine::Routine UnlockedArenaTrophyRoadAnimation::PlayUnlockArenaEffect() {
  engine::WaitForSecondsRealtime wait(0.1f);
  // The wait is passed by address. It lives in the coroutine's frame, so it stays valid while the
  // routine is suspended.
  co_await &wait;
  ClearBools();
  if (engine::Animator* a = arenaAnimator.Get()) a->SetBool(UnlockBool, true);
  if (engine::Animator* a = ribbonAnimator.Get()) a->SetBool(UnlockSubArenaBool, true);
  UtilsAudio::PlaySound("UI_Arena_Unlock_Fanfare");
  engine::Routine glow = TurnArenaWhiteAndGlow();
  // The effect does not end before the whitening has finished. The explosion is not started here
  // but by the animator event.
  co_await std::move(glow);
  co_await nullptr;
}

engine::Routine UnlockedArenaTrophyRoadAnimation::TurnArenaWhiteAndGlow() {
  if (engine::ParticleSystem* ps = rays.Get()) ps->Play(true);
  SetOnUsed(EffectAmount, 0);
  float elapsed = 0;
  while (true) {
    const float t = StepTime(elapsed, timeToGlow);
    if (t > 1) break;
    // The two blends run against each other: white rises from 0 to 1 while grey falls from its
    // initial level to 0, so a locked picture has lost its grey by the time it is fully white.
    SetOnUsed(FlatLerp, Mathfx::Hermite(0, 1, t));
    SetOnUsed(GrayScaleLerp, Mathfx::Hermite(_initialGrayscaleLerp, 0, t));
    co_await nullptr;
    elapsed += UnscaledDelta();
  }
  // The loop leaves once t passes 1 without writing that step, so the exact end values are set
  // here.
  SetOnUsed(FlatLerp, 1);
  SetOnUsed(GrayScaleLerp, 0);
}

void UnlockedArenaTrophyRoadAnimation::PlayExplosionAnimation() {
  UtilsAudio::PlaySound("UI_Arena_Unlock_Impact");
  if (engine::VectorAnimationPlayer* text = textExplosionAnimation.Get()) {
    text->Owner()->SetActive(true);
    text->loop = false;
    text->Play("Show");
  }
  if (engine::ParticleSystem* ps = explosionPS.Get()) ps->Play(true);
  // A repeated event restarts the return to normal, since two routines would write the same blend.
  StopRunning(normal_);
  normal_ = StartOn(*this, TurnArenaNormal());
  // Without a host to run it, the colours come back at once and the flow goes on.
  if (!normal_) {
    SetOnUsed(FlatLerp, 0);
    if (_onEndAnimation) _onEndAnimation();
  }
}

engine::Routine UnlockedArenaTrophyRoadAnimation::TurnArenaNormal() {
  float elapsed = 0;
  while (true) {
    const float t = StepTime(elapsed, timeToNormalColor);
    if (t > 1) break;
    SetOnUsed(FlatLerp, Mathfx::Hermite(1, 0, t));
    co_await nullptr;
    elapsed += UnscaledDelta();
  }
  SetOnUsed(FlatLerp, 0);
  if (!_isSubArena) {
    if (engine::VectorAnimationPlayer* clip = _arenaClip.Get()) {
      // The whitening is back at 0, so the clip can drop the clone and play its unlocked loop
      // without a visible jump.
      std::erase(clip->extraMaterials, _unlockArenaMaterial);
      clip->Play(ARENA_ANIMATION_UNLOCKED);
    }
  }
  // Called last, so whoever continues the flow finds the block in its final look.
  if (_onEndAnimation) _onEndAnimation();
}

void UnlockedArenaTrophyRoadAnimation::OnDestroy() {
  // The listener captures this, so it has to be removed before the component goes away.
  Listen(nullptr);
  auto& library = engine::MaterialLibrary::Global();
  if (!_unlockArenaMaterial.empty()) library.Remove(_unlockArenaMaterial);
  if (!_ribbonMaterial.empty()) library.Remove(_ribbonMaterial);
}

}  // namespace client::metagame
