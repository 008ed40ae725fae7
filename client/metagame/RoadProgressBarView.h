#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/shell/SceneObjectPool.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client::metagame {

// One mark of a road's bar: the value it stands for and the object whose position marks it.
struct RoadProgressBarStep {
  // Unused: the reference point's position is read instead.
  float positionY = 0;
  engine::Ref<engine::SceneObject> referencePoint;
  std::int32_t amount = 0;
};

// A road part that marks points on the bar.
class IRoadProgressBarStepsProvider {
 public:
  virtual ~IRoadProgressBarStepsProvider() = default;
  virtual std::vector<RoadProgressBarStep> GetRoadProgressBarSteps() = 0;
};

// Sets a column's height to that of its laid-out children, as a content size fitter would (the
// engine has none); the column grows away from its pivot.
void FitHeightToLaidOutChildren(engine::HorizontalOrVerticalLayoutGroup& group);

// Switches a road item off while it lies wholly outside the band from `bottomY` up to `topY`
// (world y, growing upwards) and on again when any of it comes back, then runs `cameBack`. The
// item's visibility object does the switching and keeps its pause; its own check compares
// distances from y 0, which folds items below the screen's bottom edge into the band.
void SwitchByVisibleBand(CheckPositionOptimizationObject& visibility, float topY, float bottomY,
                         const std::function<void()>& cameBack = {});

// The label of one step.
class RoadProgressStepLabel : public engine::Component {
 public:
  engine::Ref<DropShadowText> text;
  engine::Ref<CheckPositionOptimizationObject> optimizationObject;

  void SetText(const std::string& value);
  [[nodiscard]] CheckPositionOptimizationObject* GetOptimizationObject() const { return optimizationObject.Get(); }
};

// The vertical bar beside a road's rows: the fill grows from its bottom edge up to the height
// between the two steps that enclose the road's value; the marker sits at the top of the fill.
class RoadProgressBarView : public engine::Component {
 public:
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::SceneObject> marker;
  engine::Ref<DropShadowText> markerAmount;
  engine::Ref<engine::SceneObject> labelTemplate;
  engine::Ref<engine::SceneObject> stepsContainer;
  engine::Ref<engine::SceneObject> labelsContainer;
  // 0 or more: the bar shows this value every frame.
  float debugValue = -1;

  // Collects the active providers under the steps container, in hierarchy order.
  void Initialize();
  // Providers that are not scene components (tests, other owners).
  void AddProvider(IRoadProgressBarStepsProvider* provider) { providers_.push_back(provider); }
  void UpdateProgress(float currentValue);
  void UpdateStepsData();
  void UpdateLabels();
  void UpdateProgressBar(float value);
  void UpdateTooltip(float value);
  void CheckLabelsOutOfBounds(float topY, float bottomY);
  // A point's position in the bar's own space.
  [[nodiscard]] engine::Vector3 GetLocalPosition(const engine::SceneObject* referencePoint) const;
  [[nodiscard]] engine::SceneObject* GetMarker() const { return marker.Get(); }
  [[nodiscard]] const std::vector<RoadProgressBarStep>& Steps() const { return steps_; }
  [[nodiscard]] const std::vector<engine::Ref<RoadProgressStepLabel>>& Labels() const { return labels_; }
  // The fill's vertical scale.
  [[nodiscard]] float FillScale() const;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<IRoadProgressBarStepsProvider*> providers_;
  std::vector<RoadProgressBarStep> steps_;
  std::vector<engine::Ref<RoadProgressStepLabel>> labels_;
  std::unique_ptr<SceneObjectPool> labelPool_;
};

void RegisterRoadProgressBarComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame
