#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/backend/ChestRecords.h"
#include "client/metagame/ChestSlotView.h"
#include "client/ui/UIClock.h"
#include "client/ui/UIProgressBar.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The home screen's second chest: opens from the backend's bravery date on, and its bar counts
// the matches the backend counted for it up to the chest's requirement. Grey with a running
// clock before the date; a ready slot once the matches reach the requirement.
class UIBraveryChest : public engine::Component {
 public:
  // What the widget asks of other parts of the menu; the menu sets them at start.
  struct Services {
    // The chest opening service, source Bravery.
    std::function<void(const std::string& chestType, bool openInstantly, std::function<void()> onCompleted)> openChest;
    // The chest cycle through the retried call; the callback runs on success only. The default
    // asks the chests data manager.
    std::function<void(std::function<void(const backend::ChestsRewardResultData&)>)> fetchCycle;
    // The bravery reminder after the delay.
    std::function<void(std::chrono::seconds)> scheduleReminder;
  };
  static Services& Hooks();
  static constexpr const char* StartParameter = "Start";
  static constexpr std::chrono::minutes ReminderMargin{5};

  engine::Ref<UIProgressBar> progressBar;
  // The object of the chest slot (IChestSlotView).
  engine::Ref<engine::SceneObject> chest;
  engine::Ref<engine::SceneObject> chestContent;
  engine::Ref<UIClock> clock;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Image> chestImage;
  engine::Ref<engine::Image> keyImage;
  // The grey material.
  std::string GrayScaleRef;

  void Initialize(const backend::ChestRewardData& chestReward);
  void Show();
  void Hide();
  // A fetched cycle: initialises and shows its bravery chest; a cycle without one hides the widget.
  void Refresh(const backend::ChestsRewardResultData& result);
  void OnTimeReached();
  void OnClaimChest(const backend::ChestRewardData& chestReward, bool openInstantly);
  void SetCanOpenChest(bool value);
  // The after-match key: one step back without animation, then (on the key's arrival) one
  // animated step forward, inside the window only.
  void SetProgressBarToSwordAnimation();
  void AddChestValue();
  [[nodiscard]] bool GetIsInTimeToOpen() const;
  [[nodiscard]] bool IsCompleted() const;
  [[nodiscard]] engine::Vector3 GetProgressBarPosition() const;
  void SetGrayScale(bool value);

  [[nodiscard]] bool IsInitialized() const { return initialized_; }
  [[nodiscard]] const std::optional<backend::ChestRewardData>& GetChestReward() const { return chestReward_; }

 private:
  void FetchAndRefresh();
  [[nodiscard]] IChestSlotView* Slot() const;

  bool initialized_ = false;
  std::optional<backend::ChestRewardData> chestReward_;
};

}  // namespace client::metagame
