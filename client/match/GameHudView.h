#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/match/UserInputLock.h"
#include "client/match/VeyBehaviour.h"
#include "client/shell/Accumulator.h"
#include "client/shell/Scene.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/PointerEvents.h"
#include "platform/lockstep/EntityHandle.h"

namespace engine {
class ParticleSystem;
}
namespace sim {
struct EventDeath;
}

namespace client {

class AnimationEventsDelegate;
class ClientEvents;
class DoorsHud;
class GameHudView;
class HealthBarHudView;
class HudBoundsManager;
class SceneObjectPool;
class SelectionFeedbackSystem;
class SwfAnimatorUI;
class UICardManager;
class UIEmotesView;

// One player's lives on the HUD: the number, the heart's damage animation settling on its idle or
// last-life loop, and the loss sound when the number goes down.
class PlayerLivesView : public engine::Component {
 public:
  engine::Ref<engine::Text> livesText;
  engine::Ref<SwfAnimatorUI> heartAnimator;
  // May be absent: integer "lives", state "Show".
  engine::Ref<engine::Animator> animator;
  std::string sfxOnLooseLife;

  void UpdateLives(std::int32_t lives);
  [[nodiscard]] std::int32_t GetCurrentLives() const { return _currentLives; }

 private:
  std::int32_t _currentLives = -1;
};

// The hero's picture: greyed with a growing respawn fill while dead, flashed red on damage.
class HeroPortraitView : public VeyBehaviour {
 public:
  static constexpr engine::Color DeadTint{0.5f, 0.5f, 0.5f, 1};
  static constexpr engine::Color DamageTint{1, 0, 0, 1};

  engine::Ref<engine::Image> portraitAlive;
  engine::Ref<engine::Button> portraitButton;
  engine::Ref<engine::Image> respawnFill;

  // Only a sprite that is set and differs replaces the current one.
  void Configure(const std::string& sprite);
  void SetIsDead(bool dead);
  // The respawn fill shows 1 - `progress`.
  void SetRespawnProgress(float progress);
  // At most once per 0.1 s of real time.
  void DoDamageFeedback();
  [[nodiscard]] bool IsDead() const { return _dead; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<TimeFrequency> damageFrequency_;
  bool _dead = false;
};

// The local hero's portrait on the HUD: health, death and respawn, the doors that keep it locked
// until the first wave, the selection marker, and a touch surface that selects the hero and drags
// it to a point on the board through the touch input.
class HeroView : public VeyBehaviour,
                 public IUserInputLockHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
 public:
  engine::Ref<HealthBarHudView> healthBar;
  engine::Ref<HeroPortraitView> portrait;
  engine::Ref<engine::SceneObject> selected;
  engine::Ref<DoorsHud> doors;

  HeroView() = default;
  HeroView(const HeroView&) = delete;
  HeroView& operator=(const HeroView&) = delete;
  ~HeroView() override;

  // The player's hero in the predicted frame: health, death and respawn, portrait sprite; a hero
  // dragged from the portrait keeps its drag line's start on it.
  void UpdateState(std::int32_t player);
  // Respawn progress from the time still to count down and the total; a total of 0 is done.
  [[nodiscard]] static float RespawnProgress(float remaining, float total) { return total > 0 ? 1 - remaining / total : 1.0f; }
  void SetLocked(bool locked);
  // Bound to the portrait's button.
  void OnButtonSelect();
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void OnUserInputLockRevoked() override {}

  [[nodiscard]] lockstep::EntityHandle HeroEntity() const { return _heroEntity; }
  [[nodiscard]] bool IsLocked() const { return _isLocked; }
  [[nodiscard]] bool IsDragging() const { return _isDragging; }
  [[nodiscard]] bool IsSelected() const { return _isSelected; }

 protected:
  void Awake() override;
  // Binds the portrait's button to OnButtonSelect, as the scene would.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] bool InputBlocked() const;
  // The drag stops when dragging is disabled or the point is on a HUD element other than the
  // portrait.
  [[nodiscard]] bool DragCancelled(engine::Vector2 screen) const;
  [[nodiscard]] static engine::Vector2 HeroPosition(const sim::Frame& frame, lockstep::EntityHandle hero);
  void OnSelect(lockstep::EntityHandle entity);
  void OnUnselect(lockstep::EntityHandle entity);
  void OnUnselectAll();
  void StopDrag();
  void ShowSelected(bool shown);
  void Unsubscribe();

  lockstep::EntityHandle _heroEntity = lockstep::EntityHandle::None;
  bool _isSelected = false;
  bool _isDragging = false;
  bool _isLocked = true;
  bool subscribed_ = false;
  engine::Ref<ClientEvents> events_;
  engine::Ref<engine::Button> boundButton_;
  int clickListener_ = 0;
  engine::Ref<SelectionFeedbackSystem> selectionFeedback_;
  engine::Ref<HudBoundsManager> hudBounds_;
};

// The flash over the HUD when lives are lost; transparent at rest.
class RemoveLivesFeedback : public VeyBehaviour {
 public:
  engine::Ref<AnimationEventsDelegate> animationEventsDelegate;
  engine::Ref<engine::Animator> animator;
  std::string showAnimation = "RemoveLivesFeedbackAnimation";

  RemoveLivesFeedback() = default;
  RemoveLivesFeedback(const RemoveLivesFeedback&) = delete;
  RemoveLivesFeedback& operator=(const RemoveLivesFeedback&) = delete;
  ~RemoveLivesFeedback() override;

  // Nothing before the match has started.
  void ShowFeedback();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Disconnect();
  engine::Ref<engine::CanvasGroup> group_;
  engine::Ref<AnimationEventsDelegate> connected_;
  int completedListener_ = 0;
};

class FlyingGoldCoin;

// On each flying coin: its owner and its trail.
class FlyingGoldCoinInstance : public engine::Component {
 public:
  FlyingGoldCoin* controller = nullptr;
  engine::Ref<engine::ParticleSystem> particleSystem;
};

// Gold coins that fly from a dying shiny creep of the opponent's to the HUD's gold counter, each
// with a burst where it starts. Coins and bursts come from pools and go back to them.
class FlyingGoldCoin : public VeyBehaviour, public ISceneComponent {
 public:
  static constexpr float FlightSeconds = 1;
  engine::Ref<engine::SceneObject> particle;
  engine::Ref<engine::SceneObject> explosion;
  engine::Ref<GameHudView> gameHud;
  engine::Ref<engine::SceneObject> goldCoinGraphic;
  std::int32_t poolSize = 10;
  std::int32_t explosionPoolSize = 10;
  // How long a burst stays out before it goes back to its pool.
  float explosionLifetime = 1;

  FlyingGoldCoin();
  FlyingGoldCoin(const FlyingGoldCoin&) = delete;
  FlyingGoldCoin& operator=(const FlyingGoldCoin&) = delete;
  ~FlyingGoldCoin() override;

  void Initialize(Scene& scene) override;
  void Deinitialize() override;
  void OnDeath(const sim::EventDeath& event);
  // A coin from `from` (client space) to the gold icon, with its burst.
  void Spawn(engine::Vector3 from);
  [[nodiscard]] std::int32_t CoinsOut() const { return coinsOut_; }
  [[nodiscard]] std::int32_t BurstsOut() const { return burstsOut_; }

 protected:
  void OnDestroy() override;

 private:
  // Puts a coin or a burst back into its pool after that time.
  engine::Routine ReturnLater(engine::SceneObject* object, float seconds, bool coin);
  void Unsubscribe();
  std::unique_ptr<SceneObjectPool> coins_;
  std::unique_ptr<SceneObjectPool> bursts_;
  std::int32_t coinsOut_ = 0;
  std::int32_t burstsOut_ = 0;
  bool subscribed_ = false;
};

// The match HUD the HUD controller owns and drives: gold, wave, both players' lives, the
// opponent's name and portrait, the local hero's portrait, the card hand, the emote wheel and, in
// the coin-farm event, the mercenary panel. Reads the predicted frame every frame; writes nothing
// to the match.
class GameHudView : public VeyBehaviour {
 public:
  // Booleans "visible", "isDisabled", "showGoldOnly"; state "Hide".
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> opponentPlayerText;
  engine::Ref<engine::SceneObject> opponentNameParent;
  engine::Ref<engine::Image> opponentPlayerPortrait;
  engine::Ref<engine::SceneObject> timer;
  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::Text> wavesText;
  engine::Ref<engine::Text> goldText;
  engine::Ref<engine::SceneObject> goldGlow;
  engine::Ref<engine::Animator> goldAnimator;
  engine::Ref<UICardManager> powersUI;
  engine::Ref<UIEmotesView> emotesUI;
  engine::Ref<engine::Button> selectEmotesButton;
  engine::Ref<PlayerLivesView> playerLivesUI;
  engine::Ref<PlayerLivesView> enemyLivesUI;
  engine::Ref<HeroView> heroView;

  GameHudView() = default;
  GameHudView(const GameHudView&) = delete;
  GameHudView& operator=(const GameHudView&) = delete;
  ~GameHudView() override;

  void OnInitialize(Scene& scene);
  void OnUpdate(SceneContext& context);
  void OnDeinitialize();
  void Show();
  void ShowMercenaryPowers();
  void HideMercenaryPowers();
  void Hide(bool instantly);
  void ShowGoldOnly();
  void PlayGoldGlow();
  void SetGoldGlow(bool shown);
  void ToggleEmotes();
  bool ToggleDebugTimer();

  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  [[nodiscard]] bool ShowsGoldOnly() const { return _showGoldOnly; }
  [[nodiscard]] bool LocalPlayerReady() const { return _localPlayerReady; }

  // "m:ss" of whole seconds, negatives as 0.
  [[nodiscard]] static std::string FormatTime(std::int64_t seconds);

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void SetOpponent(const sim::Frame& frame);
  void UnbindEmotesButton();

  bool _localPlayerReady = false;
  bool _isVisible = false;
  bool _showGoldOnly = false;
  bool _isEnabled = true;
  std::int32_t _currentWave = 0;
  bool _prevIsActive = false;
  engine::Ref<engine::Button> boundEmotesButton_;
  int emotesListener_ = 0;
};

}  // namespace client
