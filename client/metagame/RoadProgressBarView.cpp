/*
 * Draws the road's progress bar from steps that other components provide. Initialize collects the
 * providers, and each UpdateProgress gathers and sorts their steps, places a pooled label at each
 * step, scales the fill to the player's value and moves the marker to the end of the fill. The bar
 * is not linear over its whole length: it interpolates between the positions of the two steps
 * around the value. Two free functions serve road layouts in general, one fitting a column's
 * height to its children and one switching objects as they enter or leave a visible band.
 */
#include "client/metagame/RoadProgressBarView.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"

namespace client::metagame {

namespace {

// The shortest general form of a value: 3.5, 12.
std::string GeneralNumber(float value) {
  // The %g format keeps six significant digits, so 1234567 becomes 1.23457e+06; its longest output
  // fits well within 32 characters.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

}  // namespace

// Sums two paddings, the children's heights and the gaps between them. With paddings of 10 and 10,
// three children of 100 and a spacing of 5, the result is 20 + 300 + 10 = 330.
void FitHeightToLaidOutChildren(engine::HorizontalOrVerticalLayoutGroup& group) {
  engine::SceneObject* column = group.Owner();
  float height = group.padding.z + group.padding.w;
  std::size_t laidOut = 0;
  for (std::size_t i = 0; i < column->ChildCount(); ++i) {
    const engine::SceneObject* child = column->Child(i);
    if (!child->ActiveSelf() || child->IsDestroyed() || engine::LayoutElement::Ignores(*child)) continue;
    height += child->RectSize().y;
    ++laidOut;
  }
  // Leaves an empty column at its present height. It also keeps the unsigned `laidOut - 1` below
  // from wrapping around at zero.
  if (laidOut == 0) return;
  height += group.spacing * static_cast<float>(laidOut - 1);
  // Adds the difference instead of assigning the height, because sizeDelta equals the real size
  // only when the anchors do not stretch. A column now 250 high that needs 330 gets 80 more.
  column->rect.sizeDelta.y += height - column->RectSize().y;
}

// Works with the band's edges in either order and with rects of negative height, thanks to the min
// and max calls. Touching an edge counts as visible: for a band from 0 to 100, a rect from 100 to
// 150 is inside and one from 101 to 150 is outside. The object is told only when its state has to
// change, and `cameBack` runs only on the way back in.
void SwitchByVisibleBand(CheckPositionOptimizationObject& visibility, float topY, float bottomY, const std::function<void()>& cameBack) {
  if (visibility.IsPaused()) return;
  const engine::Rect r = visibility.Owner()->WorldRect();
  const float low = std::min(r.y, r.y + r.height);
  const float high = std::max(r.y, r.y + r.height);
  const bool outside = high < std::min(topY, bottomY) || low > std::max(topY, bottomY);
  using State = CheckPositionOptimizationObject::State;
  if (outside && visibility.state == State::On) {
    visibility.OnOptimizationReached(false);
  } else if (!outside && visibility.state == State::Off) {
    visibility.OnOptimizationReached(true);
    if (cameBack) cameBack();
  }
}

void RoadProgressStepLabel::SetText(const std::string& value) {
  if (DropShadowText* label = text.Get()) label->SetText(value);
}

// Keeps raw pointers to the providers, so they must outlive their use here. Call it again after
// providers are added or removed, because UpdateProgress does not search for them.
void RoadProgressBarView::Initialize() {
  providers_.clear();
  engine::SceneObject* container = stepsContainer.Get();
  if (container == nullptr) return;
  std::vector<engine::Component*> components;
  container->GetComponentsInChildren(components, false);
  for (engine::Component* component : components) {
    if (auto* provider = dynamic_cast<IRoadProgressBarStepsProvider*>(component)) providers_.push_back(provider);
  }
}

// The order is needed: labels and bar read the sorted steps, and the tooltip reads the fill scale
// that UpdateProgressBar has just set.
void RoadProgressBarView::UpdateProgress(float currentValue) {
  UpdateStepsData();
  UpdateLabels();
  UpdateProgressBar(currentValue);
  UpdateTooltip(currentValue);
}

void RoadProgressBarView::UpdateStepsData() {
  steps_.clear();
  for (IRoadProgressBarStepsProvider* provider : providers_) {
    std::vector<RoadProgressBarStep> more = provider->GetRoadProgressBarSteps();
    steps_.insert(steps_.end(), more.begin(), more.end());
  }
  // UpdateProgressBar relies on ascending amounts to find the steps around a value. The stable
  // sort keeps steps of equal amount in the order their providers gave them.
  std::stable_sort(steps_.begin(), steps_.end(), [](const auto& a, const auto& b) { return a.amount < b.amount; });
}

void RoadProgressBarView::UpdateLabels() {
  engine::SceneObject* labelTemplateObject = labelTemplate.Get();
  if (labelTemplateObject == nullptr) return;
  // The pool is created on first use and sized by the step count of that moment.
  if (labelPool_ == nullptr) {
    labelPool_ = std::make_unique<SceneObjectPool>(labelTemplateObject, static_cast<int>(steps_.size()),
                                                   SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour);
  }
  // The labels in use go back to the pool before new ones are taken, so repeated updates reuse the
  // same objects.
  for (const auto& label : labels_) {
    if (RoadProgressStepLabel* live = label.Get()) labelPool_->Put(live->Owner());
  }
  labels_.clear();
  for (const RoadProgressBarStep& step : steps_) {
    engine::SceneObject* instance = labelPool_->Get();
    if (instance == nullptr) continue;
    instance->SetParent(labelsContainer.Get(), false);
    instance->localScale = {1, 1, 1};
    // The position is set after the parent, so that the label ends up at the step's world position
    // whatever its container's placement.
    if (engine::SceneObject* point = step.referencePoint.Get()) instance->SetPosition(point->Position());
    instance->SetActive(true);
    auto* label = instance->GetComponent<RoadProgressStepLabel>();
    if (label == nullptr) continue;
    label->SetText(std::to_string(step.amount));
    labels_.emplace_back(label);
  }
}

// Turns a world position into an offset in the bar's own units by undoing its scale: 300 world
// units at a scale of 1.5 become 200. Rotation is not taken into account. An axis with zero scale
// is passed on undivided, and a missing point gives the origin.
engine::Vector3 RoadProgressBarView::GetLocalPosition(const engine::SceneObject* referencePoint) const {
  if (referencePoint == nullptr) return {};
  const engine::Vector3 scale = Owner()->LossyScale();
  const engine::Vector3 offset = referencePoint->Position() - Owner()->Position();
  const auto divide = [](float v, float s) { return s == 0 ? v : v / s; };
  return {divide(offset.x, scale.x), divide(offset.y, scale.y), divide(offset.z, scale.z)};
}

float RoadProgressBarView::FillScale() const {
  engine::Image* fill = progressBar.Get();
  return fill == nullptr ? 0 : fill->Owner()->localScale.y;
}

void RoadProgressBarView::UpdateProgressBar(float value) {
  engine::Image* fill = progressBar.Get();
  if (fill == nullptr || steps_.size() < 2) return;
  const RoadProgressBarStep* lower = nullptr;
  const RoadProgressBarStep* upper = nullptr;
  for (const RoadProgressBarStep& step : steps_) {
    if (static_cast<float>(step.amount) <= value) lower = &step;
    if (upper == nullptr && static_cast<float>(step.amount) >= value) upper = &step;
    if (lower != nullptr && upper != nullptr) break;
  }
  // A value past the last step has no upper neighbour, so the fill stops at that last step.
  if (upper == nullptr) upper = lower;
  engine::SceneObject* fillObject = fill->Owner();
  // The value is below the first step, so the fill is empty.
  if (lower == nullptr) {
    fillObject->localScale = {1, 0, 1};
    return;
  }
  const float a = GetLocalPosition(lower->referencePoint.Get()).y;
  const float b = GetLocalPosition(upper->referencePoint.Get()).y;
  float t = 0;
  // When the value hits a step exactly, or lies past the last one, both neighbours have the same
  // amount; t stays 0, which avoids a division by zero.
  if (upper->amount != lower->amount) {
    t = std::clamp((value - static_cast<float>(lower->amount)) / static_cast<float>(upper->amount - lower->amount), 0.0f, 1.0f);
  }
  const float height = fillObject->RectSize().y;
  const float heightAtValue = a + (b - a) * t;
  fillObject->localScale = {1, height == 0 ? 0 : heightAtValue / height, 1};
}

// Height times scale gives back the height of the fill's end: 600 at a scale of 0.5 puts the
// marker at 300. The text shows the value itself, even when the fill has stopped at the last step.
void RoadProgressBarView::UpdateTooltip(float value) {
  if (engine::SceneObject* markerObject = marker.Get()) {
    if (engine::Image* fill = progressBar.Get()) markerObject->localPosition.y = fill->Owner()->RectSize().y * FillScale();
  }
  if (DropShadowText* text = markerAmount.Get()) text->SetText(GeneralNumber(value));
}

void RoadProgressBarView::CheckLabelsOutOfBounds(float topY, float bottomY) {
  for (const auto& label : labels_) {
    RoadProgressStepLabel* live = label.Get();
    if (live == nullptr) continue;
    if (CheckPositionOptimizationObject* visibility = live->GetOptimizationObject()) SwitchByVisibleBand(*visibility, topY, bottomY);
  }
}

// A debugValue of zero or more rebuilds steps, labels and bar with that value on each update and
// so overrides the value set by others; a negative one turns this off.
void RoadProgressBarView::Update() {
  if (debugValue >= 0) UpdateProgress(debugValue);
}

void RoadProgressBarView::OnDestroy() {
  if (labelPool_ != nullptr) labelPool_->Destroy();
  labelPool_.reset();
}

void RegisterRoadProgressBarComponents(engine::ComponentRegistry& r) {
  r.Register<RoadProgressStepLabel>("RoadProgressStepLabel")
      .Field("text", &RoadProgressStepLabel::text)
      .Field("optimizationObject", &RoadProgressStepLabel::optimizationObject);
  r.Register<RoadProgressBarView>("RoadProgressBarView")
      .Field("progressBar", &RoadProgressBarView::progressBar)
      .Field("marker", &RoadProgressBarView::marker)
      .Field("markerAmount", &RoadProgressBarView::markerAmount)
      .Field("labelTemplate", &RoadProgressBarView::labelTemplate)
      .Field("stepsContainer", &RoadProgressBarView::stepsContainer)
      .Field("labelsContainer", &RoadProgressBarView::labelsContainer)
      .Field("debugValue", &RoadProgressBarView::debugValue);
}

}  // namespace client::metagame
