#pragma once

#include "client/metagame/CurrencyHeaderView.h"
#include "client/shell/Scene.h"
#include "client/ui/TooltipPopUp.h"
#include "client/ui/UIProgressBar.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// What the header asks of a loaded experience-road view: whether one of its reached slots
// still holds a reward to claim. A road view that does not answer leaves the badge as it is.
class IXpRoadClaimState {
 public:
  virtual ~IXpRoadClaimState() = default;
  [[nodiscard]] virtual bool HasSlotWithoutClaim() const = 0;
};

// The level badge: a counter whose level number carries an alert mark and a tooltip shown
// while the experience road holds a reward to claim.
class HeaderWithNotification : public CurrencyHeaderView {
 public:
  static constexpr float AlertTime = 0.5f;

  engine::Ref<engine::SceneObject> alertNotification;
  engine::Ref<TooltipPopUp> tooltipNotification;

  // Nothing when already in that state; otherwise the alert mark scales in (overshooting) or
  // out over AlertTime and the tooltip shows or hides.
  void Show(bool visible);
  [[nodiscard]] TooltipPopUp* GetTooltip() const { return tooltipNotification.Get(); }
  [[nodiscard]] bool IsShown() const { return _isVisible; }
  [[nodiscard]] bool IsAnimating() const { return alert_.IsRunning(); }

 protected:
  void OnDestroy() override;

 private:
  void SetAlertScale(float scale);

  bool _isVisible = false;
  engine::RoutineHandle alert_;
};

// The main menu's header: gold and gems counters that open the shop at their section, the
// player level badge with its experience bar, and the slide in and out of the whole strip.
// A scene component of the main scene; every reference is optional and skipped when absent.
class HeaderMenuView : public engine::Component, public ISceneComponent {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Canvas> canvas;
  // Zero or less puts the header at its end position at once.
  float timeToEnterMenu = 0.3f;
  engine::Ref<engine::SceneObject> headerTransform;
  engine::Ref<engine::SceneObject> headerOutPosition;
  engine::Ref<engine::SceneObject> headerInPosition;
  engine::Ref<CurrencyHeaderView> goldView;
  engine::Ref<CurrencyHeaderView> gemsView;
  engine::Ref<HeaderWithNotification> lvlView;
  engine::Ref<UIProgressBar> xpBar;

  void Initialize(Scene& scene) override;
  void Deinitialize() override;

  // The counter goes to the stored user's gold / gems plus delta; nothing without a user.
  void UpdateGold(std::int32_t delta, bool instantly);
  void UpdateGems(std::int32_t delta, bool instantly);
  void UpdateCurrencies();
  void AddGold(std::int32_t amount);
  void AddGems(std::int32_t amount);
  // Badge and bar follow the stored level and the experience within it; the bar is full at
  // the road's maximum level.
  void UpdateLevel();
  void EnterHeader(bool in);
  void EnterHeaderInstantly(bool in);
  void ShowNotifications();
  void OnXpRoadPressed();
  void OpenShopGold();
  void OpenShopGems();
  void SetAlpha(float alpha);

  [[nodiscard]] UIProgressBar* GetXpBar() const { return xpBar.Get(); }
  [[nodiscard]] CurrencyHeaderView* GetGoldBar() const { return goldView.Get(); }
  [[nodiscard]] CurrencyHeaderView* GetGemsBar() const { return gemsView.Get(); }
  [[nodiscard]] bool IsEntering() const { return enter_.IsRunning(); }

 protected:
  void OnDestroy() override;

 private:
  engine::Routine ShowHeader(bool in);
  void PlaceHeader(bool in);

  engine::RoutineHandle enter_;
};

}  // namespace client::metagame
