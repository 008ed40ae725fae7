#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/backend/ChestRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/AllNewRewardsView.h"
#include "client/metagame/NewRewardView.h"
#include "client/metagame/UIChestManager.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/SwfPlayers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {


// The full-screen view in which a chest is shown, tapped open and gives its rewards one at a time
// in a large reveal widget, then all of them in the rewards summary with a continue button. The
// backend opening happens before; the view reveals what it is given.
class UIChestOpeningView : public engine::Component, public IChestOpeningView {
 public:
  enum class NewRewardState : std::int32_t {
    None = 0,
    WaitingRewardAnimation = 1,
    WaitingRewardFillBarAnimation = 2,
    NextReward = 3,
    AllRewards = 4,
    WaitingShowChestAnimation = 5,
    WaitingOpenChestAnimation = 6,
    NextChest = 7,
  };
  struct ChestParticles {
    engine::Ref<engine::ParticleSystem> NotFirstTimeExplosionCommon, NotFirstTimeExplosionEpic, NotFirstTimeExplosionRare,
        NotFirstTimeExplosionLegendary, explosionFirstTimeCommon, FirstTimeExplosionEpic, FirstTimeExplosionRare,
        FirstTimeExplosionLegendary;
  };
  struct Sounds {
    std::string backgroundSparks, chestOpen, chestRattle, chestSpawn, chestMove;
  };

  static constexpr const char* ShowSequence = "Start1_1";
  static constexpr const char* IdleSequence = "Idle1_1";
  static constexpr const char* OpenIdleSequence = "Idle2_1";
  static constexpr const char* FirstRevealSequence = "Run1_1";
  static constexpr const char* SecondRevealSequence = "Run2_1";
  static constexpr const char* RevealSequence = "Run3_1";
  static constexpr const char* NewCardRevealSequence = "Run4_1";
  static constexpr const char* ChestLoopSound = "UI_chest_loop";
  static constexpr float StateDelay = 0.1f;
  // The clip's event and attach point numbers: the rattle on "Attack1", the burst at "Child1".
  static constexpr std::int32_t RattleEvent = 0;
  static constexpr std::int32_t BurstAttachPoint = 6;

  engine::Ref<engine::SceneObject> _content;
  engine::Ref<SwfAnimatorUI> chestAnimator;
  engine::Ref<engine::VectorAnimationPlayer> chestClip;
  // Optional: the clip's attach points and animation events.
  engine::Ref<SwfUIAnimation> swfUIAnimation;
  engine::Ref<engine::Button> btnOpen, btnOpenInstantly, closeButton;
  engine::Ref<UINewReward> _newReward;
  engine::Ref<UIAllNewRewards> _allNewRewards;
  engine::Ref<engine::Animator> _animatorChest;
  engine::Ref<engine::Image> _bgImage;
  engine::Ref<engine::Animator> _animatorCounter;
  engine::Ref<DropShadowText> _counter;
  // The clip asset of each chest art.
  std::string goldChestSettings, magicChestSettings, silverChestSettings, braveryChestSettings, levelUpChestSettings,
      royalGoldChestSettings, royalSilverChestSettings, royalBronzeChestSettings, ranking1ChestSettings, ranking2ChestSettings,
      ranking3ChestSettings, ranking4ChestSettings, ranking5ChestSettings;
  ChestParticles particles;
  Sounds sfx;
  // After a star-chest opening closes: the home view moves the chest cycle on to its next chest.
  std::function<void()> animateNextChestsCycle;

  // The chest opening service's view.
  void OpenChest(const std::string& type, EChestSource chestSource, const backend::RewardData& rewardData, bool openInstantly) override;
  void ShowChest(const std::string& type, EChestSource chestSource) override;
  void ShowChestOnlyRender(const backend::ChestData& chest, const backend::RewardData& rewardData) override;
  void SetOpenButtonInteractable(bool value) override { SetInteractable(value); }
  void GiveReward(const backend::RewardData& rewardData, bool openInstantly);

  void ActionButton();
  void OpenInstantly();
  void Hide();

  [[nodiscard]] bool GetIsOpen() const override { return showing_; }
  void SetInteractable(bool value);
  void SetForceNewCard(bool value) { forceNew_ = value; }
  [[nodiscard]] bool GetHasCurrency() const { return gemsPending_ || goldPending_ || scrollsPending_ || ticketsPending_; }
  void CancelRewardFillAnimation();

  [[nodiscard]] NewRewardState State() const { return state_; }
  [[nodiscard]] std::int32_t RewardIndex() const { return index_; }
  [[nodiscard]] EChestSource Source() const { return source_; }
  [[nodiscard]] const std::string& ChestArt() const { return art_; }
  [[nodiscard]] engine::ParticleSystem* CurrentBurst() const { return burst_.Get(); }
  [[nodiscard]] const std::vector<MetagameCard*>& RewardCards() const { return cards_; }
  [[nodiscard]] const backend::RewardData& Reward() const { return reward_; }
  [[nodiscard]] bool IsClosing() const { return close_.IsRunning(); }
  // The clip asset of a chest type name; the silver art for a name it does not know.
  [[nodiscard]] const std::string& ArtOf(const std::string& type) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class RewardKind { None, Gems, Gold, Scrolls, Tickets, Card };

  void SetUp();
  void PlayOnce(const std::string& sequence, const std::string& next);
  void ChangeAnimation();
  void RestartStateDelay(NewRewardState state, float seconds);
  void OpenFirstReward();
  void NextRewardTap();
  // Picks the next reward of the order, configures the reveal widget with it and adds it to the summary.
  void SelectReward();
  void ConfigureCurrentReward();
  void OnClipFrame(const std::string& sequence, int frame);
  void ShowAllRewards(float delay, float delayShowAll, bool openedInstantly);
  void ShowClose();
  void PlayParticles(bool firstTime, bool forceCommon);
  void ChooseBurst(bool forceCommon);
  void UpdateCounter();
  void SetButtonShown(engine::Button* button, bool shown);
  void StopRoutines();
  [[nodiscard]] std::int32_t CardCount() const;
  [[nodiscard]] bool HasAnyReward() const;
  [[nodiscard]] bool IsCardNew(std::int32_t index) const;
  engine::Routine DelayedState(NewRewardState state, float seconds);
  engine::Routine DelayedOpenInstantly();
  engine::Routine DelayedBurst(bool firstTime, bool forceCommon);
  engine::Routine CloseSequence();
  engine::Routine Fade(float goal);

  backend::RewardData reward_;
  std::vector<MetagameCard*> cards_;
  std::int32_t index_ = -1;
  NewRewardState state_ = NewRewardState::None;
  NewRewardState nextState_ = NewRewardState::None;
  std::string nextSequence_;
  std::string art_;
  bool showing_ = false;
  EChestSource source_ = EChestSource::XpRoad;
  engine::Ref<engine::ParticleSystem> burst_;
  RewardKind current_ = RewardKind::None;
  bool cardRewards_ = false;
  bool goldPending_ = false, gemsPending_ = false, scrollsPending_ = false, ticketsPending_ = false;
  bool configured_ = false;
  bool revealed_ = false;
  bool firstOpening_ = true;
  bool forceNew_ = false;
  bool setUp_ = false;
  bool hasReward_ = false;
  bool hooked_ = false;
  std::string lastSequence_;
  int lastFrame_ = -1;
  engine::RoutineHandle stateDelay_;
  engine::RoutineHandle close_;
  engine::RoutineHandle instant_;
  engine::RoutineHandle burstDelay_;
  int openListener_ = 0, instantListener_ = 0, closeListener_ = 0;
};

}  // namespace client::metagame
