#pragma once

#include <cstdint>
#include <functional>

#include "client/backend/DateTime.h"
#include "client/backend/Results.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Routine.h"
#include "platform/web/Future.h"

namespace client::metagame {

// The offer to unlock the time-locked cycle chest at once for gems: the price falls by one gem
// for every full 10 minutes of the lock that have passed and the pop-up closes when it reaches
// 0. The shown price is only a display: the backend charges its own.
class UIChestCycleUnlock : public MainMenuPopUp {
 public:
  // The backend unlock, retried, with its success and error callbacks. Tests replace it.
  using Unlock = std::function<void(std::function<void(const backend::OpenChestResult&)> onSuccess,
                                    std::function<void(const backend::ErrorData&)> onError)>;
  static Unlock& UnlockCall();

  engine::Ref<engine::SceneObject> content;
  engine::Ref<DropShadowText> gemsCostText;
  engine::Ref<engine::Button> confirmButton;
  engine::Color defaultTextColor{1, 1, 1, 1};
  engine::Color redTextColor{1, 0, 0, 1};

  // The price after the lock, of `openInTimeMs` ending at `nextChestWaiting`, has run until
  // `now`: `totalCost` less one per whole 10 minutes passed; a clock before the lock's start
  // counts as no time passed.
  [[nodiscard]] static std::int32_t PriceAt(std::int32_t totalCost, const backend::DateTime& nextChestWaiting, double openInTimeMs,
                                            const backend::DateTime& now);

  using MainMenuPopUp::Show;
  void Show(std::int32_t gemCost, const backend::DateTime& nextChestWaiting, double openInTimeMs, std::function<void()> onSuccessUnlockCallback);
  void UpdateCost();
  void OnConfirmPressed();
  void OnClosePressed() override;
  void EventHide();

  [[nodiscard]] std::int32_t GetCurrentCost() const { return currentCost_; }
  [[nodiscard]] bool IsOpenFlag() const { return open_; }

 protected:
  void OnAwake() override;
  void Deinitialize() override;
  void Update() override;

 private:
  void ShowNotEnoughGems();
  void OnUnlocked(const backend::OpenChestResult& result);
  void OnUnlockError(const backend::ErrorData& error);
  engine::Routine RevealContent();

  std::int32_t totalCost_ = 0;
  std::int32_t currentCost_ = -1;
  backend::DateTime nextChestWaiting_;
  double openInTimeMs_ = 0;
  std::function<void()> onSuccess_;
  bool open_ = false;
  bool subscribed_ = false;
  engine::RoutineHandle reveal_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client::metagame
