#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/backend/MatchRecords.h"
#include "client/backend/UserRecords.h"
#include "client/match/MatchEndHost.h"
#include "client/match/UserInputLock.h"
#include "client/match/VeyBehaviour.h"
#include "client/shell/Scene.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

class CustomAnimatorEvents;
class DropShadowText;

// One medal slot of the result screen. Its animation calls OnStarEnter.
class VictoryDefeatPrizeSlot : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Image> icon;
  engine::Ref<DropShadowText> title;
  engine::Ref<engine::Text> description;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::VectorAnimationPlayer> animation;
  std::string titleKey;
  std::string descriptionKey;
  // The animator bool that shows the slot.
  std::string _showAnimation = "Show";

  // Hides the slot and writes its localised title and description.
  void Initialize();
  void Hide();
  // Only for a slot active in the hierarchy: after delayTime seconds of game time the slot shows,
  // and a third of that later its clip plays "Show" once.
  void ShowSlot(float delayTime);
  void OnStarEnter();
  [[nodiscard]] DropShadowText* GetTitle() const { return title.Get(); }
  void OnAnimationEvent(const std::string& function) override;

 private:
  engine::Routine ShowSlotRoutine(float delayTime);
};

// One player's panel of the result screen: name, portrait and hearts.
class VictoryDefeatPlayerView : public engine::Component {
 public:
  engine::Ref<engine::Text> playerName;
  engine::Ref<engine::Image> playerPortrait;
  std::vector<engine::Ref<engine::VectorAnimationPlayer>> heartFills;
  std::int32_t _heartCount = 0;

  // The name is shown as literal text.
  void SetPlayer(const std::string& name, const std::string& portraitSprite);
  void SetHearts(std::int32_t hearts) { _heartCount = hearts; }
  // Restarts the hearts: all off, then one more every 0.2 s of game time up to the count.
  void ShowHearts();

 private:
  engine::Routine HeartsRoutine();
  engine::RoutineHandle hearts_;
};

// The result screen: victory, defeat or draw, both players, the medals earned and the match's
// rewards counted up. The HUD controller shows it once per match; its animation calls the
// public steps (events "HideHud", "ShowPlayerHearts", "ShowOpponentHearts",
// "PlayExplosionParticles", "InterpolateBackground", "ShowPrizeSlots") and its relay's first event
// shows the leave button. Its own timings run on real time, the hearts and slots on game time.
class VictoryDefeatView : public VeyBehaviour, public IUserInputLockHandler, public engine::IAnimationEventReceiver {
 public:
  struct Sfx {
    std::string name;
    float delay = 0;
  };
  // The reward blocks the cached records call for.
  struct RewardKinds {
    bool trophies = false;
    bool medals = false;
    bool scrolls = false;
    bool block = false;
    friend bool operator==(const RewardKinds&, const RewardKinds&) = default;
  };
  // The medal slots to show and the count that places the background.
  struct PrizeSlots {
    bool survivor = false;
    bool unbreakable = false;
    bool conqueror = false;
    bool blitz = false;
    bool slayer = false;
    bool challenger = false;
    bool completeTutorial = false;
    std::int32_t slotsAmount = 0;
    friend bool operator==(const PrizeSlots&, const PrizeSlots&) = default;
  };

  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::CanvasGroup> blackGradientCanvasGroup;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Animator> trophiesAnimator;
  engine::Ref<engine::Button> buttonExit;
  engine::Ref<engine::Text> buttonText;
  std::vector<engine::Ref<engine::CanvasGroup>> victoryObjects;
  std::vector<engine::Ref<engine::CanvasGroup>> defeatObjects;
  std::vector<engine::Ref<engine::CanvasGroup>> drawObjects;
  engine::Ref<VictoryDefeatPlayerView> player;
  engine::Ref<VictoryDefeatPlayerView> opponent;
  engine::Ref<engine::Image> fakePlayerPortrait;
  engine::Ref<engine::Image> fakeOpponentPortrait;
  Sfx sfxVictory;
  Sfx sfxDefeat;
  engine::Ref<engine::SceneObject> reward;
  engine::Ref<engine::VectorAnimationPlayer> _textExplosionAnimation;
  engine::Ref<engine::VectorAnimationPlayer> _middleAnimation;
  engine::Ref<engine::SceneObject> background;
  engine::Ref<engine::SceneObject> background0SlotPos;
  engine::Ref<engine::SceneObject> background1SlotPos;
  engine::Ref<engine::SceneObject> background2SlotPos;
  engine::Ref<engine::SceneObject> background3SlotPos;
  engine::Ref<engine::SceneObject> background4SlotPos;
  engine::Ref<CustomAnimatorEvents> customAnimatorEventEnterButton;
  engine::Ref<VictoryDefeatPrizeSlot> survivorSlot;
  engine::Ref<VictoryDefeatPrizeSlot> unbreakableSlot;
  engine::Ref<VictoryDefeatPrizeSlot> conquerorSlot;
  engine::Ref<VictoryDefeatPrizeSlot> blitzSlot;
  engine::Ref<VictoryDefeatPrizeSlot> slayerSlot;
  engine::Ref<VictoryDefeatPrizeSlot> challengerSlot;
  engine::Ref<VictoryDefeatPrizeSlot> _completeTutorialSlot;
  engine::Ref<engine::Text> _trophyAmount;
  engine::Ref<engine::SceneObject> _trophyParent;
  engine::Ref<engine::Text> _medalsAmount;
  engine::Ref<engine::SceneObject> _medalsParent;
  engine::Ref<engine::Text> _scrollsAmount;
  engine::Ref<engine::SceneObject> _scrollsParent;
  engine::Ref<engine::Text> _goldAmount;
  engine::Ref<engine::SceneObject> _rewardsParent;
  bool _won = false;
  std::int32_t _slotsAmount = 0;

  // The host is the HUD controller (medals, the opponent's name, the HUD's portraits).
  void OnInitialize(Scene& scene, IMatchEndHost* host);
  // Active but invisible and not interactable.
  void Hide();
  void Deinitialize();
  void Show(const sim::VeyGameResult& result);
  void OnButtonExit();
  void ShowExitButton();
  void HideHud();
  void ShowPlayerHearts();
  void ShowOpponentHearts();
  void PlayExplosionParticles();
  void InterpolateBackground();
  void ShowPrizeSlots();
  // Lays out the reward row now, sized to its shown slots so that it stays centred.
  void RebuildLayout();
  void AnimateUserTexts();
  void OnUserInputLockRevoked() override {}
  void OnAnimationEvent(const std::string& function) override;

  [[nodiscard]] static RewardKinds ChooseRewards(const backend::MatchData* match, const backend::AdminSettingsData* admin);
  [[nodiscard]] static PrizeSlots ChoosePrizeSlots(bool win, const backend::StarsData* stars, const backend::MatchData* match,
                                                   const MatchEndMedals& medals);
  // "+" and the value above 0, else a blank and the value.
  [[nodiscard]] static std::string CountText(std::int32_t value);
  // The count-up's shown value at t (elapsed over duration): t clamped to 0..1 times the target,
  // truncated toward zero.
  [[nodiscard]] static std::int32_t CountValue(std::int32_t target, float t);
  // The running delay after ShowPrizeSlots: 0.5 s for each slot shown.
  [[nodiscard]] float TotalSlotsDelay() const { return slotsDelay_; }

 private:
  void RefreshPrizeSlots(bool win);
  void SetLook(const std::vector<engine::Ref<engine::CanvasGroup>>& look, bool on);
  void PlaySfx(const Sfx& sfx);
  void FlyPortrait(engine::Image* fake, const engine::Image* hud, const VictoryDefeatPlayerView* panel, engine::Vector3 scale);
  engine::Routine PlayLoopAgain();
  engine::Routine WaitForDelay(float delay);
  engine::Routine CountUp(std::int32_t target, engine::Ref<engine::Text> text, float time);

  engine::Ref<Scene> scene_;
  IMatchEndHost* host_ = nullptr;
  int exitListener_ = 0;
  int relayListener_ = 0;
  RewardKinds rewards_;
  float slotsDelay_ = 0;
};

}  // namespace client
