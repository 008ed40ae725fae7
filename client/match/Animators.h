#pragma once

#include <string>

#include "client/match/ShaderAnimator.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Frame.h"

namespace client {

class ShaderController;

// What draws an entity view, as the view's bindings and the feedback systems drive it: the
// moment of the simulation's animation to show, sorting, alpha, tint, and the view's running
// shader effects. The base draws nothing.
class BaseAnimator : public engine::Component, public IShaderAnimator {
 public:
  // An animation-settings id, authored; nothing sets it at run time.
  lockstep::AssetId AnimationSettingsId{};
  // The running shader effects, in the order they were added.
  ShaderList shaders;
  // The pool and driver of the effects; none draws none.
  ShaderController* shaderController = nullptr;

  [[nodiscard]] virtual lockstep::AssetId GetAnimationSettingsId() const { return AnimationSettingsId; }
  virtual void Initialize() {}
  // Completes every shader effect at once.
  virtual void Deinitialize() { RemoveAllShaders(); }
  virtual void Configure(const sim::Frame& /*frame*/, lockstep::EntityHandle /*entity*/, const sim::authoring::AnimationSettingsAsset& /*settings*/) {}
  virtual void Play(const std::string& /*animationName*/, float /*time*/, bool /*looped*/) {}
  virtual void Play(int /*animationId*/, float /*time*/, bool /*looped*/) {}
  virtual void Stop() {}
  virtual void SetSortingLayer(int /*sortingLayerID*/, int /*orderInLayer*/) {}
  virtual void SetSortingOrder(float /*sortingOrder*/) {}
  void ResetAlpha() override {}
  virtual void SetAlpha(float /*alpha*/) {}
  virtual void Hide() {}
  virtual void UpdateShaders() {}
  void MakeEffect(ShaderLogic& /*logic*/) override {}
  void RemoveShader(ShaderLogic& /*logic*/) override {}
  void SetTint(engine::Color /*color*/) override {}
  [[nodiscard]] engine::Color GetTint() const override { return {1, 1, 1, 1}; }
  // Adds the asset's effect unless an unfinished one of its id runs (one running effect per id);
  // whether one was added. Nothing without a controller or a template for the asset.
  virtual bool TryAddShader(const sim::authoring::ShaderEffectsSettingsAsset* asset);
  // Completes and removes every effect.
  virtual void RemoveAllShaders();
  // Finishes every unfinished effect of the asset's id; each stays listed through its end fade.
  // Whether any matched.
  bool TryRemoveShader(const sim::authoring::ShaderEffectsSettingsAsset* asset);

  [[nodiscard]] ShaderList& Shaders() override { return shaders; }
};

// Shows an entity with a vector-animation clip: the frame of the simulation's moment, never the
// clip player's own clock. Applies sorting, alpha and tint only when they change.
class SwfAnimator : public BaseAnimator {
 public:
  // The clip player of the view; the first under the object (inactive ones too) when not set.
  engine::VectorAnimationPlayer* swfClipController = nullptr;

  void Initialize() override;
  void Configure(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::authoring::AnimationSettingsAsset& settings) override;
  // Gives the clip that asset (by name in ViewLooks) when it differs; an unknown name leaves the
  // clip without sequences.
  void ConfigureSwfClip(const std::string& clipAsset);
  void Play(const std::string& animationName, float time, bool looped) override;
  void Play(int animationId, float time, bool looped) override;
  void Stop() override;
  void SetSortingLayer(int sortingLayerID, int orderInLayer) override;
  void SetSortingOrder(float sortingOrder) override;
  void ResetAlpha() override { _forceResetAlpha = true; }
  void SetAlpha(float alpha) override;
  void Hide() override;
  void UpdateShaders() override;
  void MakeEffect(ShaderLogic& logic) override;
  void RemoveShader(ShaderLogic& logic) override;
  void ReleaseEffect(ShaderLogic& logic) override;
  void SetTint(engine::Color color) override;
  [[nodiscard]] engine::Color GetTint() const override;

  // The clip asset's frame rate; 30 without one.
  [[nodiscard]] float FrameRate() const;
  // The first sequence of that name; none without a clip asset or such a sequence.
  [[nodiscard]] const SwfClipAsset::Sequence* GetAnimation(const std::string& name) const;
  // Seconds: frames / frame rate; 0 when absent.
  [[nodiscard]] float GetAnimationLength(const std::string& name) const;
  [[nodiscard]] int GetLastFrame(const std::string& name) const;
  [[nodiscard]] engine::VectorAnimationPlayer* GetClipController() const { return swfClipController; }
  [[nodiscard]] const SwfClipAsset* ClipAsset() const { return clipAsset_; }

  [[nodiscard]] int SortingLayerID() const { return _sortingLayerID; }
  [[nodiscard]] float Alpha() const { return _alpha; }

 protected:
  void Awake() override { Initialize(); }

 private:
  const SwfClipAsset* clipAsset_ = nullptr;
  int _sortingLayerID = -1;
  int _sortingLayerOrder = 0;
  float _alpha = -1;
  bool _forceResetAlpha = false;
};

// Stands for a view made of particle systems, which follow the simulation through their own
// binding: only the bookkeeping of sorting and alpha, and the shader effects.
class ParticlesAnimator : public BaseAnimator {
 public:
  static constexpr float FrameRate = 30;

  void Configure(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::authoring::AnimationSettingsAsset& settings) override;
  void SetSortingLayer(int sortingLayerID, int orderInLayer) override;
  void ResetAlpha() override { _forceResetAlpha = true; }
  void SetAlpha(float alpha) override;
  void UpdateShaders() override;

  [[nodiscard]] int SortingLayerID() const { return _sortingLayerID; }
  [[nodiscard]] float Alpha() const { return _alpha; }

 protected:
  void Awake() override { Initialize(); }

 private:
  int _sortingLayerID = -1;
  float _alpha = -1;
  bool _forceResetAlpha = false;
};

// The engine's id of a wrapper's sorting layer; an empty name is the default layer.
[[nodiscard]] int SortingLayerOf(const std::string& name);

}  // namespace client
