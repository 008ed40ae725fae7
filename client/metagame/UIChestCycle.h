/*
 * Declares a scene component that presents chest records as slots, a star bar and a countdown.
 * Callers hand it the current chest, the chest list and an index through either initialising
 * method; fetched cycles can come in through RefreshCycle and OnUnlockedRefresh, which take the
 * result type that CycleFetch delivers. The public Refs point at scene objects, while the private
 * fields hold the chest data, star counters, coroutine handles and flags that the methods share.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/backend/ChestRecords.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/DateTime.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/UIChestToClaim.h"
#include "client/ui/UIClock.h"
#include "client/ui/UIProgressBar.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/web/Future.h"

namespace client::metagame {

// A forward declaration is enough to declare the unlockPopUp Ref; code that calls into the pop-up
// has to include its header.
class UIChestCycleUnlock;

// The row of star chests on the home screen: the current chest's star bar, up to three slots,
// and, while the next chest is time-locked, a countdown and a gem button that offers to unlock
// it early. Stars won in a match arrive through the authored star animations, whose events
// call AddStar once per star.
class UIChestCycle : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  // The backend fetch of the cycle, retried; the cached cycle is updated on success. Tests
  // replace it.
  static std::function<web::Future<backend::DataManagerUtils::AnyResult>()>& CycleFetch();

  engine::Ref<engine::SceneObject> chestListParent;
  engine::Ref<UIChestToClaim> chestTemplate;
  std::vector<engine::Ref<UIChestToClaim>> chestCycle;
  // Signed, while SlotAt takes std::size_t: rule out a negative value before converting, since -1
  // would become the largest std::size_t.
  std::int32_t amountChestToShow = 3;
  engine::Ref<UIProgressBar> progressBar;
  engine::Ref<UIClock> clock;
  engine::Ref<engine::VectorAnimationPlayer> swfClock;
  engine::Ref<engine::SceneObject> lockContent;
  engine::Ref<engine::Button> unlockWithGemsButton;
  engine::Ref<engine::Animation> animationShineLocked;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::SceneObject> icon;
  // The gem unlock pop-up; found in the scene when not set.
  engine::Ref<UIChestCycleUnlock> unlockPopUp;

  void Initialize(const std::optional<backend::ChestRewardData>& currentChestReward, const std::vector<backend::ChestRewardData>& chestsRewards,
                  std::int32_t index);
  void InitializeWithStars(const std::optional<backend::ChestRewardData>& currentChestReward,
                           const std::vector<backend::ChestRewardData>& chestsRewards, std::int32_t index, std::int32_t stars);
  void Deinitialize();

  void RefreshStars();
  void RefreshCycle(const backend::DataManagerUtils::AnyResult& result);
  void UpdateChestCycle();
  void AnimateAddStarBar(std::int32_t amount);
  void AddStar();
  void AnimateNextChests();

  [[nodiscard]] bool IsOnTimeToOpen() const;
  [[nodiscard]] bool IsTimeLocked() const;
  [[nodiscard]] bool IsReadyToClaim() const;
  [[nodiscard]] UIChestToClaim* GetCurrentChest() const;
  [[nodiscard]] std::int32_t GetCurrentStars() const { return currentStars_; }
  [[nodiscard]] std::int32_t GetCurrentMaxStars() const { return currentMaxStars_; }
  [[nodiscard]] TimeSpan GetOpenTime() const;
  [[nodiscard]] engine::Vector3 GetStarIconPosition() const;
  [[nodiscard]] UIProgressBar* GetProgressBar() const { return progressBar.Get(); }
  // Returns a reference to the component's own optional, which starts empty: test it before
  // reading, and copy it if it must outlive the component.
  [[nodiscard]] const std::optional<backend::ChestRewardData>& GetCurrentChestReward() const { return current_; }
  [[nodiscard]] std::int32_t GetIndex() const { return index_; }
  [[nodiscard]] bool IsStarAnimationInProgress() const { return starAnimationInProgress_; }

  void SetEnable(bool value);
  void SetCanOpenChest(bool value);
  void MakeChestsInteractable(bool value);
  void LockChests();
  void EnableLockContent();
  void Show();
  void Hide();

  void OnClaimChest(const backend::ChestRewardData& chestRewardData, bool openInstantly);
  // A tap need not end in a visible offer: UIChestCycleUnlock::Show returns without opening when
  // it is already open or when the price has fallen below 1.
  void OnTouchUnlockWithGems();
  void OnTimeReached();

  // The event is identified by text, so the compiler cannot catch a name that no longer matches
  // the authored animation.
  void OnAnimationEvent(const std::string& function) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Setup(const std::optional<backend::ChestRewardData>& currentChestReward, const std::vector<backend::ChestRewardData>& chestsRewards,
             std::int32_t index);
  void ConfigureTimeLock();
  void ConfigureClock();
  void ConfigureSlots();
  UIChestToClaim* SlotAt(std::size_t i);
  void RefreshAnimationCurrentChest();
  void OnProgressBarCompleted();
  void OnUnlockedRefresh(const backend::DataManagerUtils::AnyResult& result);
  void PlayLockedAnimation();
  void PlayUnlockedAnimation();
  void Play(const std::string& state);
  void SetClockAlpha(float alpha);
  // The arguments are taken by value, so the coroutine keeps its own copies across suspensions.
  engine::Routine FadeClock(float from, float to, float time);
  engine::Routine ShineAfter(float seconds);
  engine::Routine HideLockAfter(float seconds);

  std::optional<backend::ChestRewardData> current_;
  std::vector<backend::ChestRewardData> list_;
  std::int32_t index_ = 0;
  // Both star counters are 0 until set, so a fill ratio must not divide by currentMaxStars_ before
  // checking it.
  std::int32_t currentStars_ = 0;
  std::int32_t currentMaxStars_ = 0;
  std::int32_t starAnimationAmount_ = 0;
  std::int32_t starAnimationCount_ = 0;
  bool hasStarsAnimation_ = false;
  bool starAnimationInProgress_ = false;
  bool subscribed_ = false;
  // A plain pointer that owns nothing and is null until assigned.
  engine::Animator* animator_ = nullptr;
  // One handle per delayed effect lets the clock fade, the shine and the lock hiding be stopped
  // independently.
  engine::RoutineHandle clockFade_;
  engine::RoutineHandle shine_;
  engine::RoutineHandle hideLock_;
  // Each newly built component gets its own flag. A callback that holds only a weak_ptr to it can
  // tell that the component is gone, as UIChestCycleUnlock does with its flag.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client::metagame
