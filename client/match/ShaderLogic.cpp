/*
 * Runs timed effects through a start ramp, a repeating loop and an end fade. The base class keeps
 * the clock, the phase, the animator and the completion callback; the material and tint kinds
 * supply the level curves and write each level to a material copy or to the animator's tint. Init
 * picks the first phase, UpdateShader advances it every frame, and Finish enters the fade or
 * completes at once. The fade advances only with the finished mark set, so SetFinished(true) has
 * to come before Finish.
 */
#include "client/match/ShaderLogic.h"

#include <algorithm>
#include <cmath>

#include "client/match/ShaderAnimator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"

namespace client {

namespace {

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The share of a phase that has run; a phase without length is over at once.
float Progress(float time, float length) { return length > 0 ? Clamp01(time / length) : 1.0f; }

// Without an engine no time passes: a running effect stays where it is in its phase.
float FrameDeltaTime() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? 0.0f : engine->GetTime().DeltaTime();
}

}  // namespace

void ShaderLogic::Init(IShaderAnimator* animator, bool applyToSubunits) {
  animator_ = animator;
  applyToSubunits_ = applyToSubunits;
  // A pooled instance comes back still marked finished, because OnPooled leaves the mark alone.
  _finished = false;
}

void ShaderLogic::Finish(CompletedCallback callback) { onCompletedCallback_ = std::move(callback); }

void ShaderLogic::OnCompleted() {
  // Taken out first: the callback pools this instance, and a later Finish stores a new one.
  CompletedCallback callback = std::move(onCompletedCallback_);
  // A moved-from std::function may still hold something, and HasCompletionCallback must answer
  // false from here on.
  onCompletedCallback_ = nullptr;
  if (callback) callback(*this);
  // Only after the callback, which needs the animator to take this effect out of its list.
  animator_ = nullptr;
  applyToSubunits_ = false;
}

void ShaderLogic::UpdateShader(IShaderAnimator* animator) { animator_ = animator; }

void ShaderLogic::OnPooled() {
  animator_ = nullptr;
  onCompletedCallback_ = nullptr;
  applyToSubunits_ = false;
}

void ShaderLogic::CompleteNow() { OnCompleted(); }

void ShaderLogic::EnterFirstPhase() {
  currentTime = 0;
  currentValue = 0;
  _state = startTime > 0 ? State::Start : State::Loop;
}

// Leaves currentValue alone, as the fade starts from the last level reached.
bool ShaderLogic::EnterEnd() {
  if (endTime <= 0) return false;
  _state = State::End;
  currentTime = 0;
  return true;
}

void ShaderLogic::RunPhases(float deltaTime) {
  currentTime += deltaTime;
  if (_state == State::Start) {
    currentValue = StartLevel(Progress(currentTime, startTime));
    WriteLevel(currentValue);
    // Time beyond the ramp is dropped: with startTime 0.5, reaching 0.58 writes the full ramp
    // level, and the loop then starts at 0 in the same update.
    if (currentTime < startTime) return;
    _state = State::Loop;
    currentTime = 0;
  }
  if (_state == State::Loop) {
    // A loop without length holds the last level until Finish; this also keeps the divisions below
    // away from zero.
    if (loopTime <= 0) return;
    const float period = 2 * loopTime;
    // Wraps the time into one period, and the clamp absorbs rounding. With loopTime 2 and
    // currentTime 5, the period is 4, m is 1 and the triangle 0.5; it peaks at 1 when m is 2 and
    // is back at 0 when m is 4.
    const float m = std::clamp(currentTime - period * std::floor(currentTime / period), 0.0f, period);
    const float triangle = (loopTime - std::fabs(m - loopTime)) / loopTime;
    currentValue = LoopLevel(triangle);
    WriteLevel(currentValue);
    return;
  }
  if (_state == State::End && _finished) {
    // Not stored in currentValue, which EndLevel blends from on every update. From 0.8 towards 0
    // with endTime 2, the level at 0.5 seconds is 0.6.
    WriteLevel(EndLevel(Progress(currentTime, endTime)));
    if (currentTime >= endTime) OnCompleted();
  }
}

// Material effects.

void MaterialShaderLogic::Init(IShaderAnimator* animator, bool applyToSubunits) {
  ShaderLogic::Init(animator, applyToSubunits);
  // Init runs again on pooled instances, so the ids would otherwise pile up.
  _propertiesHashToModify.clear();
  for (const std::string& property : propertiesToModify) _propertiesHashToModify.push_back(engine::Material::PropertyToID(property));
  auto& library = engine::MaterialLibrary::Global();
  // The copy survives pooling and is remade only when there is none, the authored name changed or
  // the library no longer has it. The old copy is removed first, so each instance keeps at most
  // one.
  if (instanceMaterial_.empty() || copiedFrom_ != material || library.Find(instanceMaterial_) == nullptr) {
    if (!instanceMaterial_.empty()) library.Remove(instanceMaterial_);
    instanceMaterial_ = library.Clone(material);
    copiedFrom_ = material;
  }
  EnterFirstPhase();
}

void MaterialShaderLogic::UpdateShader(IShaderAnimator* animator) {
  ShaderLogic::UpdateShader(animator);
  RunPhases(FrameDeltaTime());
}

void MaterialShaderLogic::Finish(CompletedCallback callback) {
  // Stored first, because OnCompleted may run in this very call and uses it.
  ShaderLogic::Finish(std::move(callback));
  if (!EnterEnd()) OnCompleted();
}

void MaterialShaderLogic::SetDefaults() {
  if (!instanceMaterial_.empty()) UpdateMaterial(loopMinValue);
}

void MaterialShaderLogic::UpdateMaterial(float value) {
  for (int id : _propertiesHashToModify) ModifyFloatValue(id, value);
}

void MaterialShaderLogic::ModifyFloatValue(int id, float value) {
  if (instanceMaterial_.empty()) return;
  // Looked up by name for every write, so a copy that has left the library is skipped.
  if (engine::Material* copy = engine::MaterialLibrary::Global().Find(instanceMaterial_)) copy->SetFloat(id, value);
}

float MaterialShaderLogic::StartLevel(float t) const { return loopMinValue + t * (loopMaxValue - loopMinValue); }
float MaterialShaderLogic::LoopLevel(float triangle) const { return loopMinValue + (loopMaxValue - loopMinValue) * Clamp01(triangle); }
float MaterialShaderLogic::EndLevel(float t) const { return currentValue + (endValue - currentValue) * t; }

void MaterialShaderLogic::OnDestroy() {
  // Pooling keeps the copy; destruction is where it leaves the library.
  if (!instanceMaterial_.empty()) engine::MaterialLibrary::Global().Remove(instanceMaterial_);
  instanceMaterial_.clear();
}

// Tint effects.

void TintShaderLogic::Init(IShaderAnimator* animator, bool applyToSubunits) {
  ShaderLogic::Init(animator, applyToSubunits);
  // Must be read before this effect writes any tint, since Finish and CompleteNow restore it.
  _originalColor = animator != nullptr ? animator->GetTint() : engine::Color{};
  EnterFirstPhase();
  // RunPhases writes nothing in a loop without length, so the full tint is set here. A start ramp
  // overwrites it from the first update.
  if (loopTime <= 0) SetTint(tintColor);
}

void TintShaderLogic::UpdateShader(IShaderAnimator* animator) {
  ShaderLogic::UpdateShader(animator);
  RunPhases(FrameDeltaTime());
}

void TintShaderLogic::Finish(CompletedCallback callback) {
  ShaderLogic::Finish(std::move(callback));
  // Back to the colour of Init before anything else: a completion at once forgets the animator.
  SetTint(_originalColor);
  if (!EnterEnd()) OnCompleted();
}

void TintShaderLogic::OnPooled() {
  ShaderLogic::OnPooled();
  currentTime = 0;
  currentValue = 0;
}

void TintShaderLogic::CompleteNow() {
  // Before the base call, which forgets the animator; otherwise a half-blended tint would remain.
  SetTint(_originalColor);
  ShaderLogic::CompleteNow();
}

void TintShaderLogic::UpdateTint(float value) {
  IShaderAnimator* animator = GetAnimator();
  if (animator == nullptr) return;
  // 0 gives the colour of Init and 1 gives tintColor: red going from 1 to 0.2 is 0.8 at 0.25.
  const float v = Clamp01(value);
  const engine::Color& from = _originalColor;
  animator->SetTint({from.r + (tintColor.r - from.r) * v, from.g + (tintColor.g - from.g) * v, from.b + (tintColor.b - from.b) * v,
                     from.a + (tintColor.a - from.a) * v});
}

void TintShaderLogic::SetTint(engine::Color color) {
  if (IShaderAnimator* animator = GetAnimator()) animator->SetTint(color);
}

// Tint levels are blend shares: the ramp rises from 0 to loopMinValue, the loop swings between
// that and 1, and the fade returns to 0. loopMaxValue and endValue play no part here.
float TintShaderLogic::StartLevel(float t) const { return loopMinValue * t; }
float TintShaderLogic::LoopLevel(float triangle) const { return loopMinValue + (1 - loopMinValue) * triangle; }
float TintShaderLogic::EndLevel(float t) const { return currentValue * (1 - t); }

}  // namespace client
