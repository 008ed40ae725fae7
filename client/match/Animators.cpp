/*
 * Drives the visuals of match entities: places vector clips at the frame for a given time and sets
 * their scale, tint, alpha, sorting and shader effects. Configure chooses the clip asset, and Play
 * takes its sequence names, lengths and frame rate from there. Each Play leaves the clip stopped
 * on one frame, so the caller must keep calling with a new time for the picture to move. Adding
 * and removing shaders goes through the ShaderController, while MakeEffect and ReleaseEffect
 * change the material list on the player.
 */
#include "client/match/Animators.h"

#include <algorithm>
#include <cmath>

#include "client/match/ShaderController.h"
#include "client/match/ShaderEffectTemplates.h"
#include "client/match/ShaderLogic.h"

namespace client {

namespace {

// Gives null for a null asset, when no template set is current, or when the set has no match.
// Adding and removing both resolve the asset here, so the controller is handed a template and not
// the settings asset.
const engine::SceneObject* TemplateOf(const sim::authoring::ShaderEffectsSettingsAsset* asset) {
  const ShaderEffectTemplates* templates = ShaderEffectTemplates::Current();
  return asset != nullptr && templates != nullptr ? templates->Find(asset) : nullptr;
}

// An unset colour: every channel zero.
bool IsUnset(engine::Color c) { return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 9.99999944e-11f; }

}  // namespace

int SortingLayerOf(const std::string& name) { return engine::SortingLayers::NameToID(name.empty() ? engine::SortingLayers::Default : name); }

bool BaseAnimator::TryAddShader(const sim::authoring::ShaderEffectsSettingsAsset* asset) {
  const engine::SceneObject* effect = TemplateOf(asset);
  if (shaderController == nullptr || effect == nullptr) return false;
  return shaderController->TryAddShader(*this, effect, false);
}

void BaseAnimator::RemoveAllShaders() {
  if (shaderController != nullptr) {
    shaderController->RemoveAllShaders(*this);
  } else {
    shaders.clear();
  }
}

bool BaseAnimator::TryRemoveShader(const sim::authoring::ShaderEffectsSettingsAsset* asset) {
  const engine::SceneObject* effect = TemplateOf(asset);
  if (shaderController == nullptr || effect == nullptr) return false;
  return shaderController->TryRemoveShader(*this, effect);
}

// Can be called again: the player, the controller and the clip asset are each looked up only while
// still null.
void SwfAnimator::Initialize() {
  if (swfClipController == nullptr) swfClipController = Owner()->GetComponentInChildren<engine::VectorAnimationPlayer>(true);
  if (shaderController == nullptr) {
    shaderController = Owner()->GetComponent<ShaderController>();
    if (shaderController == nullptr) shaderController = Owner()->AddComponent<ShaderController>();
  }
  // An authored clip known to the look table plays that asset's sequences.
  if (swfClipController != nullptr && clipAsset_ == nullptr && ViewLooks::Global().Clip(swfClipController->clip) != nullptr) {
    // The name passed is the one already on the player, yet the call is not cut short, because
    // clipAsset_ is still null and differs from the asset found.
    ConfigureSwfClip(swfClipController->clip);
  }
}

void SwfAnimator::Configure(const sim::Frame& /*frame*/, lockstep::EntityHandle /*entity*/,
                            const sim::authoring::AnimationSettingsAsset& settings) {
  // Unless a reset is forced, SetAlpha(1) now returns early, so the alpha of the authored tint
  // stands until a different value arrives.
  _alpha = 1;
  ConfigureSwfClip(settings.swfAsset);
  SetSortingLayer(SortingLayerOf(settings.sortingLayer), settings.sortingLayerOrder);
  if (swfClipController == nullptr) return;
  // A scale of zero or below counts as not set and becomes 1.
  const float scale = settings.Scale > 0 ? settings.Scale : 1.0f;
  engine::SceneObject* controller = swfClipController->Owner();
  controller->localScale = {scale, scale, 1};
  const engine::Color tint = ViewLooks::UnpackTint(settings.Tint);
  // A tint with all four channels zero counts as not set and becomes opaque white. Opaque black
  // has a sum of 1 and is kept.
  swfClipController->tint = IsUnset(tint) ? engine::Color{1, 1, 1, 1} : tint;
}

void SwfAnimator::ConfigureSwfClip(const std::string& clipAsset) {
  if (swfClipController == nullptr) return;
  const SwfClipAsset* asset = ViewLooks::Global().Clip(clipAsset);
  // The name alone is not enough: it can already match while the asset behind it has not been
  // resolved.
  if (swfClipController->clip == clipAsset && clipAsset_ == asset) return;
  swfClipController->clip = clipAsset;
  clipAsset_ = asset;
  if (clipAsset_ != nullptr) {
    swfClipController->sequences = clipAsset_->SequenceFrames();
    swfClipController->frameRate = clipAsset_->FrameRate;
  } else {
    // An unknown clip must not keep the sequences of the one before it. FrameRate() then falls
    // back to its default.
    swfClipController->sequences = nlohmann::json::object();
  }
}

void SwfAnimator::Play(int animationId, float time, bool looped) {
  // An index outside the sequence list is ignored and the picture stays as it is.
  if (clipAsset_ == nullptr || animationId < 0 || static_cast<std::size_t>(animationId) >= clipAsset_->Sequences.size()) return;
  Play(clipAsset_->Sequences[static_cast<std::size_t>(animationId)].Name, time, looped);
}

void SwfAnimator::Play(const std::string& animationName, float time, bool looped) {
  if (animationName.empty() || swfClipController == nullptr) return;
  engine::VectorAnimationPlayer& clip = *swfClipController;
  // Undoes an earlier Hide, which deactivates this same object.
  clip.Owner()->SetActive(true);
  if (!clip.IsPlaying() || clip.sequence != animationName) clip.Play(animationName);
  clip.loop = looped;
  const float rate = FrameRate();
  int target = 0;
  if (looped) {
    const float length = GetAnimationLength(animationName);
    // An unknown name has length 0, and fmod by 0 would give NaN, which must not be converted to
    // int.
    const float within = length > 0 ? std::fmod(time, length) : 0.0f;
    // With 60 frames at 30 a second the length is 2 s: time 5.5 wraps to 1.5 and gives frame 45.
    // Time -0.5 leaves a negative remainder, is raised by 2 to 1.5 and gives 45 as well.
    target = static_cast<int>(std::floor((within < 0 ? within + length : within) * rate));
  } else {
    // Holds the last frame once the time runs past the end: the same 60 frames at 5.5 s give
    // min(59, 165) = 59. An unknown name caps the target at -1.
    target = std::min(GetLastFrame(animationName), static_cast<int>(std::floor(rate * time)));
  }
  if (clip.CurrentFrame() < target) clip.SetCurrentFrame(target);
  // Stopped after each placement, so that the frame follows the caller's time and not the player's
  // own running.
  clip.Stop(false);
}

void SwfAnimator::Stop() {
  if (swfClipController != nullptr) swfClipController->Stop(false);
}

void SwfAnimator::SetSortingLayer(int sortingLayerID, int orderInLayer) {
  // Compared with the remembered value, so the player is written only on a change; the ID is
  // turned back into a name because the player stores names.
  if (sortingLayerID != _sortingLayerID) {
    _sortingLayerID = sortingLayerID;
    if (swfClipController != nullptr) swfClipController->sortingLayer = engine::SortingLayers::IDToName(sortingLayerID);
  }
  if (orderInLayer != _sortingLayerOrder) {
    _sortingLayerOrder = orderInLayer;
    if (swfClipController != nullptr) swfClipController->sortingOrder = orderInLayer;
  }
}

void SwfAnimator::SetSortingOrder(float sortingOrder) {
  // Depth is set through the z position of the clip's object, apart from the sortingOrder that
  // SetSortingLayer writes.
  if (swfClipController != nullptr) swfClipController->Owner()->localPosition.z = sortingOrder;
}

void SwfAnimator::SetAlpha(float alpha) {
  // _forceResetAlpha lets one unchanged value through to the tint and is then cleared.
  if (alpha == _alpha && !_forceResetAlpha) return;
  _forceResetAlpha = false;
  _alpha = alpha;
  if (swfClipController != nullptr) swfClipController->tint.a = alpha;
}

void SwfAnimator::Hide() {
  if (swfClipController != nullptr) swfClipController->Owner()->SetActive(false);
}

void SwfAnimator::UpdateShaders() {
  if (shaderController != nullptr) shaderController->ShadersUpdate(this);
}

void SwfAnimator::MakeEffect(ShaderLogic& logic) {
  const auto* material = dynamic_cast<MaterialShaderLogic*>(&logic);
  // Logic without a material has nothing to put on the player. Repeated calls add repeated
  // entries, which ReleaseEffect relies on.
  if (material == nullptr || swfClipController == nullptr || material->GetMaterial().empty()) return;
  swfClipController->extraMaterials.push_back(material->GetMaterial());
}

void SwfAnimator::RemoveShader(ShaderLogic& logic) {
  // Asks the controller to end the shader, whereas ReleaseEffect only takes its material off the
  // player.
  if (shaderController != nullptr) shaderController->RemoveShader(this, &logic);
}

void SwfAnimator::ReleaseEffect(ShaderLogic& logic) {
  const auto* material = dynamic_cast<MaterialShaderLogic*>(&logic);
  if (material == nullptr || swfClipController == nullptr) return;
  auto& materials = swfClipController->extraMaterials;
  const auto it = std::find(materials.begin(), materials.end(), material->GetMaterial());
  // Erases a single entry, so a material added by two effects stays until both are released.
  if (it != materials.end()) materials.erase(it);
}

void SwfAnimator::SetTint(engine::Color color) {
  if (swfClipController != nullptr) swfClipController->tint = color;
}

engine::Color SwfAnimator::GetTint() const { return swfClipController != nullptr ? swfClipController->tint : engine::Color{1, 1, 1, 1}; }

float SwfAnimator::FrameRate() const { return clipAsset_ != nullptr ? clipAsset_->FrameRate : 30.0f; }

const SwfClipAsset::Sequence* SwfAnimator::GetAnimation(const std::string& name) const {
  return clipAsset_ != nullptr ? clipAsset_->Find(name) : nullptr;
}

float SwfAnimator::GetAnimationLength(const std::string& name) const {
  const SwfClipAsset::Sequence* sequence = GetAnimation(name);
  // In seconds: 45 frames at 30 a second last 1.5.
  return sequence != nullptr ? static_cast<float>(sequence->Frames) / FrameRate() : 0.0f;
}

int SwfAnimator::GetLastFrame(const std::string& name) const {
  const SwfClipAsset::Sequence* sequence = GetAnimation(name);
  // Frames count from 0, so the last is one below the count; -1 marks an unknown name.
  return sequence != nullptr ? sequence->Frames - 1 : -1;
}

void ParticlesAnimator::Configure(const sim::Frame& /*frame*/, lockstep::EntityHandle /*entity*/,
                                  const sim::authoring::AnimationSettingsAsset& settings) {
  _alpha = 1;
  SetSortingLayer(SortingLayerOf(settings.sortingLayer), settings.sortingLayerOrder);
}

// Only the layer is remembered; the order has no effect for particles.
void ParticlesAnimator::SetSortingLayer(int sortingLayerID, int /*orderInLayer*/) { _sortingLayerID = sortingLayerID; }

void ParticlesAnimator::SetAlpha(float alpha) {
  if (alpha == _alpha && !_forceResetAlpha) return;
  _forceResetAlpha = false;
  // The value is just stored; no particle object is touched here.
  _alpha = alpha;
}

void ParticlesAnimator::UpdateShaders() {
  if (shaderController != nullptr) shaderController->ShadersUpdate(this);
}

}  // namespace client
