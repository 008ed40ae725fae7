#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/shell/RoutineUtils.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// One currency icon: spawns (scaled in, its spawn clip), travels and flies to an anchored
// position in its parent, then hides. Its routines run on a host: the flight controller that
// flies it, or itself.
class UIMoveIconAnimation : public engine::Component {
 public:
  struct AnimationsNames {
    std::string spawn = "spawn";
    std::string travel = "travel";
  };
  float timeToShow = 0.5f;
  float delayToMove = 1.5f;
  float timeToMove = 1.5f;
  float scaleFrom = 5;
  AnimationCurve animationCurveX;
  AnimationCurve animationCurveY;
  AnimationCurve animationCurveZ;
  AnimationCurve animationCurveTime;
  AnimationsNames animationsNames;
  bool spawnWithBlerp = false;
  std::function<void()> OnDestinationReached;

  engine::Routine Spawn();
  engine::Routine SpawnAndMove(engine::Vector3 position, float extraDelay);
  engine::Routine SimpleSpawnAndMove(engine::Vector3 position, float extraDelay);
  engine::Routine SimpleSpawnAndMove(engine::Vector3 position, float time, AnimationCurve curve, float delay, bool fadeAlpha);
  engine::Routine MoveTo(engine::Vector3 position, bool fadeAlpha);
  engine::Routine SimpleMoveTo(engine::Vector3 position);
  engine::Routine SimpleMoveTo(engine::Vector3 position, float time, AnimationCurve curve);
  // Reports an unfinished move as arrived, then goes back home.
  void ResetPosition();
  void SetPosition(engine::Vector2 v);
  void SetScale(engine::Vector3 v);
  void SetAlpha(float a);
  [[nodiscard]] bool Moving() const { return move_.IsRunning(); }
  [[nodiscard]] engine::Vector2 Home() const { return home_; }
  [[nodiscard]] engine::VectorAnimationPlayer* Player() const { return player_; }
  void SetHost(engine::Component* host) { host_ = host; }

 protected:
  void Awake() override;

 private:
  engine::Routine Travel(engine::Vector3 position, float time, AnimationCurve curve, bool withOffsets, bool alwaysHide);
  engine::Routine WaitRealtime(float seconds);
  void PlayTravel();
  engine::Component* Host() { return host_ != nullptr && engine::IsAlive(host_) ? host_ : this; }
  engine::CanvasGroup* group_ = nullptr;
  engine::VectorAnimationPlayer* player_ = nullptr;
  engine::Vector2 home_;
  engine::RoutineHandle move_;
  engine::Component* host_ = nullptr;
};

// Flies a handful of currency icons from a source into a counter; each arriving icon hands its
// share of the value to the arrival callback, the last one the remainder.
class UIIconsAnimation : public engine::Component {
 public:
  enum class Type : int { Coins = 1, Gems = 2, Stars = 3, Xp = 4, Key = 5, EventTickets = 6, SummonScrolls = 7 };
  // Per kind, a clip name (SwfAssets) or a sprite name (IconsImage); empty when not authored.
  struct PerKind {
    std::string Star, Key, Coin, Gem, Xp, EventTickets, SummonScrolls;
    [[nodiscard]] const std::string* Of(Type type) const;
  };
  using SwfAssets = PerKind;
  using IconsImage = PerKind;
  static constexpr const char* SpawnSound = "UI_CurrencySpawn";
  static constexpr const char* StarArrivedSound = "UI_Star_Arrived";

  std::vector<engine::Ref<UIMoveIconAnimation>> icons;
  engine::Ref<engine::CanvasGroup> canvasBk;
  engine::Ref<engine::SceneObject> iconsContent;
  bool randomPositionStart = false;
  float firstPositionMinDistance = 100;
  float firstPositionMaxDistance = 200;
  float delayBetween = 0.1f;
  float firstsMoveDuration = 0.3f;
  AnimationCurve firstsMoveCurve;
  SwfAssets swfAssets;
  IconsImage iconsImage;

  // A flight to a world position; a zero start makes the container cover its anchors. An amount
  // of 0 or less flies no icons but runs the fades and the finish callback.
  void Initialize(std::int32_t valueToAdd, std::int32_t amount, engine::Vector3 destination, std::function<void(std::int32_t, bool)> onDestinationReached,
                  std::function<void()> onFinish, engine::Vector3 startPosition, bool fadeAlpha);
  // A flight to a rectangle with the value of SetTotalValue.
  void Initialize(std::int32_t amount, const engine::SceneObject& targetRect, std::function<void(std::int32_t, bool)> onDestinationReached,
                  std::function<void()> onFinish);
  void SetIcon(Type type);
  void SetTotalValue(std::int32_t value);
  void SetIconsStartPosition(const engine::SceneObject& rect);
  void Cancel();
  void ChangeSortValue(int value);
  void SetDefaultSortValue() { ChangeSortValue(defaultSortingOrder_); }
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] int GetAmountIcons() const { return n_; }
  [[nodiscard]] std::int32_t GetTotalValue() const { return total_; }
  [[nodiscard]] engine::SceneObject* GetIconsContent() const { return iconsContent.Get(); }
  [[nodiscard]] const std::vector<engine::Vector3>& ScatterPoints() const { return scatter_; }
  [[nodiscard]] const std::string& ArrivalSound() const { return arrivalSound_; }
  [[nodiscard]] static engine::Vector3 EllipseGetPointOfDegree(float degree, float height, float width, engine::Vector3 centre);
  // Debug aid: flies again to the world point (0, 600, 0) without resetting the counts.
  void Test();

 protected:
  void Awake() override;

 private:
  engine::Routine AnimateIcons();
  engine::Routine FadeBackground(float from, float to);
  void FindPositions(engine::Vector3 centre, int amount);
  void OnIconArrived();
  [[nodiscard]] engine::Vector3 ToLocal(engine::Vector3 world) const;
  // The flight's start, beside the engine's Start hook.
  using engine::Component::Start;
  void Start(std::int32_t amount, std::function<void(std::int32_t, bool)> onDestinationReached, std::function<void()> onFinish);

  int n_ = 0;
  std::int32_t total_ = 0;
  std::int32_t valuePerIcon_ = 0;
  int arrived_ = 0;
  std::vector<engine::Vector3> scatter_;
  std::vector<engine::Vector3> waypoints_;
  std::function<void()> onFinish_;
  std::function<void(std::int32_t, bool)> onArrival_;
  bool playing_ = false;
  bool fade_ = false;
  engine::Vector3 destination_;
  std::string arrivalSound_;
  int defaultSortingOrder_ = 0;
};

}  // namespace client
