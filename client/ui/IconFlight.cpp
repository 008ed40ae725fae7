/*
 * Flies a group of icons to a target and pays out a value in shares as they land. An Initialize
 * call sets the counts, the waypoint and the optional scatter points, then starts AnimateIcons,
 * which fades the background in, spawns the icons and sends them off one after another. Each
 * icon's Travel ends by calling OnDestinationReached, which leads back to OnIconArrived and so to
 * the caller's callback. The controller is the host of its icons' routines, so stopping its
 * routines also ends their moves and fades. The counts, scatter points and waypoints must be in
 * place before AnimateIcons runs.
 */
#include "client/ui/IconFlight.h"

#include <algorithm>
#include <cmath>

#include "client/shell/ActionExtensions.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

namespace client {

namespace {
constexpr float DegToRad = 3.14159265f / 180.0f;
engine::Vector3 Anchored(const engine::SceneObject& o) { return {o.localPosition.x, o.localPosition.y, 0}; }
}  // namespace

void UIMoveIconAnimation::Awake() {
  group_ = GetComponent<engine::CanvasGroup>();
  if (group_ == nullptr) group_ = Owner()->AddComponent<engine::CanvasGroup>();
  player_ = Owner()->GetComponentInChildren<engine::VectorAnimationPlayer>(true);
  home_ = {Owner()->localPosition.x, Owner()->localPosition.y};
  // Zero scale keeps the icon out of sight until Spawn gives it a size.
  Owner()->localScale = {0, 0, 0};
}

engine::Routine UIMoveIconAnimation::WaitRealtime(float seconds) {
  if (seconds <= 0) co_return;
  // The wait is awaited through its address, so it has to be a local of the routine that lives
  // across the suspension.
  engine::WaitForSecondsRealtime wait(seconds);
  co_await &wait;
}

engine::Routine UIMoveIconAnimation::Spawn() {
  Owner()->SetActive(true);
  Owner()->localScale = {scaleFrom, scaleFrom, scaleFrom};
  if (player_ != nullptr && !player_->clip.empty() && !animationsNames.spawn.empty()) {
    player_->loop = false;
    player_->Play(animationsNames.spawn);
    // Holds the routine for as many frames as the clip has, so that the travel clip does not cut
    // the spawn clip short.
    for (int i = 0; i < player_->frameCount; ++i) co_await engine::NextFrame{};
  }
  if (spawnWithBlerp) {
    // Starts from the scale set above, so the icon does not jump when the easing begins.
    co_await RoutineUtils::Berp(scaleFrom, 1.0f, timeToShow, [this](float s) { Owner()->localScale = {s, s, s}; });
  }
}

void UIMoveIconAnimation::PlayTravel() {
  if (player_ == nullptr || player_->clip.empty() || animationsNames.travel.empty()) return;
  player_->loop = true;
  player_->Play(animationsNames.travel);
}

engine::Routine UIMoveIconAnimation::SpawnAndMove(engine::Vector3 position, float extraDelay) {
  Owner()->SetActive(true);
  co_await Spawn();
  PlayTravel();
  co_await WaitRealtime(delayToMove + extraDelay);
  co_await MoveTo(position, false);
}

// Unlike SpawnAndMove, this flies without the X, Y and Z curves and hides the icon at the end only
// if an arrival callback is set.
engine::Routine UIMoveIconAnimation::SimpleSpawnAndMove(engine::Vector3 position, float extraDelay) {
  Owner()->SetActive(true);
  co_await Spawn();
  PlayTravel();
  co_await WaitRealtime(delayToMove + extraDelay);
  co_await SimpleMoveTo(position);
}

engine::Routine UIMoveIconAnimation::SimpleSpawnAndMove(engine::Vector3 position, float time, AnimationCurve curve, float delay, bool fadeAlpha) {
  Owner()->SetActive(true);
  // An earlier MoveTo with a fade leaves the alpha at 0, so it is restored before the icon is
  // shown again.
  if (fadeAlpha) SetAlpha(1);
  co_await Spawn();
  PlayTravel();
  co_await WaitRealtime(delay);
  co_await SimpleMoveTo(position, time, std::move(curve));
}

engine::Routine UIMoveIconAnimation::MoveTo(engine::Vector3 position, bool fadeAlpha) {
  // An earlier move may have ended by hiding the icon.
  Owner()->SetActive(true);
  PlayTravel();
  if (fadeAlpha) {
    // Started but not awaited: the fade runs beside the move, over the same time and on the same
    // curve, so both end together.
    engine::Engine::Get().Routines().Start(Host(), RoutineUtils::Lerp(1.0f, 0.0f, timeToMove, [this](float a) { SetAlpha(a); }, animationCurveTime));
  }
  co_await Travel(position, timeToMove, animationCurveTime, true, true);
}

engine::Routine UIMoveIconAnimation::SimpleMoveTo(engine::Vector3 position) { return Travel(position, timeToMove, animationCurveTime, false, false); }

engine::Routine UIMoveIconAnimation::SimpleMoveTo(engine::Vector3 position, float time, AnimationCurve curve) {
  return Travel(position, time, std::move(curve), false, false);
}

engine::Routine UIMoveIconAnimation::Travel(engine::Vector3 position, float time, AnimationCurve curve, bool withOffsets, bool alwaysHide) {
  // Passes on x and y only; SetPosition keeps the icon's own z, so a flight does not change its
  // depth.
  const auto setter = [this](engine::Vector3 p) { SetPosition({p.x, p.y}); };
  engine::Routine body = withOffsets ? RoutineUtils::Lerp(Anchored(*Owner()), position, time, setter, animationCurveX, animationCurveY, animationCurveZ, curve)
                                     : RoutineUtils::Lerp(Anchored(*Owner()), position, time, setter, curve);
  // Runs as a routine of its own so that move_ can tell Moving whether the icon is under way; the
  // handle is cleared before the arrival is reported.
  move_ = engine::Engine::Get().Routines().Start(Host(), std::move(body));
  co_await move_;
  move_ = {};
  // Decided before the call, because the callback may replace or clear OnDestinationReached. A
  // simple move without a callback leaves the icon in view, which the scatter needs: its icons
  // wait at their points for the real flight.
  const bool hide = alwaysHide || static_cast<bool>(OnDestinationReached);
  Global::ActionExtensions::SafeInvoke(OnDestinationReached);
  if (hide) Owner()->SetActive(false);
}

void UIMoveIconAnimation::ResetPosition() {
  if (Moving()) Global::ActionExtensions::SafeInvoke(OnDestinationReached);
  SetPosition(home_);
}

void UIMoveIconAnimation::SetPosition(engine::Vector2 v) { Owner()->localPosition = {v.x, v.y, Owner()->localPosition.z}; }

void UIMoveIconAnimation::SetScale(engine::Vector3 v) { Owner()->localScale = v; }

void UIMoveIconAnimation::SetAlpha(float a) {
  if (group_ != nullptr) group_->alpha = a;
  if (player_ != nullptr) {
    if (auto* g = player_->GetComponent<engine::Graphic>()) g->color.a = a;
  }
}

const std::string* UIIconsAnimation::PerKind::Of(Type type) const {
  switch (type) {
    case Type::Coins: return &Coin;
    case Type::Gems: return &Gem;
    case Type::Stars: return &Star;
    case Type::Xp: return &Xp;
    case Type::Key: return &Key;
    case Type::EventTickets: return &EventTickets;
    case Type::SummonScrolls: return &SummonScrolls;
  }
  // Reached for a number outside the enum; SetIcon then leaves the icons as they are.
  return nullptr;
}

void UIIconsAnimation::Awake() {
  if (const auto* canvas = GetComponent<engine::Canvas>()) defaultSortingOrder_ = canvas->sortingOrder;
  for (const auto& icon : icons) {
    // Makes the icons run their moves on this controller, which is what lets StopAll(this) reach
    // them.
    if (UIMoveIconAnimation* i = icon.Get()) i->SetHost(this);
  }
}

void UIIconsAnimation::SetIcon(Type type) {
  // A kind with a clip name is drawn by the vector player and its still image is made transparent.
  // With an empty clip name the sprite is shown instead, and the player's clip is cleared so that
  // Spawn and PlayTravel skip their animations.
  const std::string* clip = swfAssets.Of(type);
  const std::string* image = iconsImage.Of(type);
  if (clip == nullptr || image == nullptr) return;
  if (type == Type::Stars) arrivalSound_ = StarArrivedSound;
  for (const auto& ref : icons) {
    UIMoveIconAnimation* icon = ref.Get();
    if (icon == nullptr) continue;
    auto* still = icon->GetComponent<engine::Image>();
    // The player is found in the icon's Awake; before that there is none and only the still image
    // is set.
    engine::VectorAnimationPlayer* player = icon->Player();
    if (!clip->empty()) {
      if (player != nullptr) player->clip = *clip;
      if (still != nullptr) still->color.a = 0;
    } else {
      if (still != nullptr) {
        still->sprite = *image;
        still->color.a = 1;
      }
      if (player != nullptr) player->clip.clear();
    }
  }
}

void UIIconsAnimation::SetTotalValue(std::int32_t value) {
  total_ = value;
  // Ends a running flight, whose arrivals would otherwise go on subtracting their shares from the
  // new value.
  engine::Engine::Get().Routines().StopAll(this);
}

// Undoes the owner's position and scale but no rotation: with the owner at x 100 and scale 2,
// world x 300 becomes 100. The z is not scaled, and the callers here replace it.
engine::Vector3 UIIconsAnimation::ToLocal(engine::Vector3 world) const {
  const engine::Vector3 p = Owner()->Position();
  const engine::Vector3 s = Owner()->LossyScale();
  return {(world.x - p.x) / s.x, (world.y - p.y) / s.y, world.z - p.z};
}

void UIIconsAnimation::SetIconsStartPosition(const engine::SceneObject& rect) {
  engine::SceneObject* content = iconsContent.Get();
  if (content == nullptr) return;
  const engine::Vector3 local = ToLocal(rect.Position());
  content->localPosition = {local.x, local.y, content->localPosition.z};
}

void UIIconsAnimation::Cancel() {
  for (int i = 0; i < n_ && i < static_cast<int>(icons.size()); ++i) {
    // Callbacks go before the routines are stopped, so the cancelled flight can report no more
    // arrivals. The second bound covers an icon list that has become shorter since n_ was set.
    if (UIMoveIconAnimation* icon = icons[static_cast<std::size_t>(i)].Get()) icon->OnDestinationReached = nullptr;
  }
  engine::Engine::Get().Routines().StopAll(this);
  if (!waypoints_.empty()) waypoints_.pop_back();
}

void UIIconsAnimation::Start(std::int32_t amount, std::function<void(std::int32_t, bool)> onDestinationReached, std::function<void()> onFinish) {
  // Must come before n_ changes, since Cancel walks the earlier flight's icons. A callback left on
  // one of them would make its scatter move count as an arrival and hide it.
  Cancel();
  playing_ = true;
  arrived_ = 0;
  // No more icons fly than the list holds, and a negative amount becomes 0.
  n_ = std::clamp(amount, 0, static_cast<int>(icons.size()));
  // Whole-number share: a total of 100 over 3 icons gives 33, and OnIconArrived hands the leftover
  // to the last one. The test for n_ avoids a division by zero.
  valuePerIcon_ = n_ > 0 ? total_ / n_ : 0;
  onArrival_ = std::move(onDestinationReached);
  onFinish_ = std::move(onFinish);
  waypoints_.clear();
  scatter_.clear();
}

void UIIconsAnimation::Initialize(std::int32_t valueToAdd, std::int32_t amount, engine::Vector3 destination,
                                  std::function<void(std::int32_t, bool)> onDestinationReached, std::function<void()> onFinish,
                                  engine::Vector3 startPosition, bool fadeAlpha) {
  // Set before Start, which divides it into shares.
  total_ = valueToAdd;
  Start(amount, std::move(onDestinationReached), std::move(onFinish));
  fade_ = fadeAlpha;
  destination_ = destination;
  engine::SceneObject* content = iconsContent.Get();
  if (content != nullptr) {
    // A start closer to the origin than about 0.00001 counts as no start given, so a real start at
    // the world origin cannot be told apart from it.
    if (startPosition.SqrMagnitude() < 1e-10f) {
      content->rect.sizeDelta = {0, 0};
      content->localPosition = {0, 0, content->localPosition.z};
    } else {
      content->SetPosition(startPosition);
    }
  }
  // Icons move in the container's space, so its offset is taken off the target, and only after the
  // container has been placed above. A target at local (300, 200) with the container at (100, 0)
  // gives the waypoint (200, 200).
  const engine::Vector3 local = ToLocal(destination);
  const engine::Vector3 container = content != nullptr ? Anchored(*content) : engine::Vector3{};
  waypoints_.push_back({local.x - container.x, local.y - container.y, 0});
  if (randomPositionStart) FindPositions({}, n_);
  engine::Engine::Get().Routines().Start(this, AnimateIcons());
}

void UIIconsAnimation::Initialize(std::int32_t amount, const engine::SceneObject& targetRect, std::function<void(std::int32_t, bool)> onDestinationReached,
                                  std::function<void()> onFinish) {
  // The shares come from total_, which arrivals count down, so SetTotalValue has to be called
  // before each flight of this kind.
  Start(amount, std::move(onDestinationReached), std::move(onFinish));
  destination_ = targetRect.Position();
  const engine::Vector3 local = ToLocal(destination_);
  const engine::SceneObject* content = iconsContent.Get();
  const engine::Vector3 container = content != nullptr ? Anchored(*content) : engine::Vector3{};
  // Aims three target heights lower in y than the target's position: 150 lower for a rectangle 50
  // high.
  waypoints_.push_back({local.x - container.x, local.y - container.y - 3 * targetRect.RectSize().y, 0});
  if (randomPositionStart) {
    FindPositions({}, n_);
  } else {
    for (int i = 0; i < n_; ++i) {
      // Without a scatter the flight starts from where each icon stands, so all are put back home
      // first.
      if (UIMoveIconAnimation* icon = icons[static_cast<std::size_t>(i)].Get()) icon->ResetPosition();
    }
  }
  engine::Engine::Get().Routines().Start(this, AnimateIcons());
}

void UIIconsAnimation::FindPositions(engine::Vector3 centre, int amount) {
  scatter_.clear();
  // No icons, no points (and no 360 / 0).
  if (amount <= 0) return;
  // Seeded with the frame number, so two calls in one frame with the same settings give the same
  // points.
  engine::Random random(static_cast<int>(engine::Engine::Get().GetTime().FrameCount()));
  float angle = std::round(static_cast<float>(random.Range(0, 360)));
  // Whole degrees: 7 icons are 51 apart, which leaves a gap of 54 between the last and the first.
  const int step = 360 / amount;
  for (int i = 0; i < amount; ++i) {
    const float d = random.Range(firstPositionMinDistance, firstPositionMaxDistance);
    const float a = (angle - 90) * DegToRad;
    // The drawn distance is used as a diameter, so the default range of 100 to 200 puts icons 50
    // to 100 from the centre.
    scatter_.push_back(centre + engine::Vector3{std::cos(a), std::sin(a), 0} * (d / 2));
    angle += static_cast<float>(step);
  }
}

// Degree 0 points towards negative y and 90 towards positive x: with height 200 and width 100 they
// give (0, -100) and (50, 0) from the centre.
engine::Vector3 UIIconsAnimation::EllipseGetPointOfDegree(float degree, float height, float width, engine::Vector3 centre) {
  const float a = (degree - 90) * DegToRad;
  return centre + engine::Vector3{std::cos(a) * width / 2, std::sin(a) * height / 2, 0};
}

engine::Routine UIIconsAnimation::FadeBackground(float from, float to) {
  if (!canvasBk) co_return;
  co_await RoutineUtils::Lerp(from, to, 0.3f, [this](float a) {
    // Looked up at each step, as the background may be gone before the fade ends.
    if (engine::CanvasGroup* g = canvasBk.Get()) g->alpha = a;
  });
}

// For a total of 100 over 3 icons the callback gets 33, 33 and then 34, the last being what was
// left before its own share came off. The counters are updated first, so the callback already sees
// the new total.
void UIIconsAnimation::OnIconArrived() {
  ++arrived_;
  const bool last = arrived_ == n_;
  const std::int32_t before = total_;
  total_ -= valuePerIcon_;
  if (!arrivalSound_.empty()) UiSound::Play(arrivalSound_);
  Global::ActionExtensions::SafeInvoke(onArrival_, last ? before : valuePerIcon_, last);
}

engine::Routine UIIconsAnimation::AnimateIcons() {
  UiSound::Play(SpawnSound);
  // Set here as well as in Start, because Test starts this routine directly.
  playing_ = true;
  co_await FadeBackground(0, 1);
  auto& routines = engine::Engine::Get().Routines();
  const auto icon = [this](int i) { return icons[static_cast<std::size_t>(i)].Get(); };
  if (!scatter_.empty()) {
    engine::RoutineHandle lastScatter;
    for (int i = 0; i < n_; ++i) {
      // All scatter moves start together and only the last one started is awaited.
      if (UIMoveIconAnimation* ic = icon(i)) lastScatter = routines.Start(this, ic->SimpleSpawnAndMove(scatter_[static_cast<std::size_t>(i)], firstsMoveDuration, firstsMoveCurve, 0, fade_));
    }
    if (lastScatter) co_await lastScatter;
  }
  for (std::size_t w = 0; w < waypoints_.size(); ++w) {
    const engine::Vector3 waypoint = waypoints_[w];
    // Callbacks are set only now, after the scatter, so that just the flight to the waypoint
    // counts as an arrival.
    for (int i = 0; i < n_; ++i) {
      // The flight's n icons, whether or not an earlier flight left them hidden.
      if (UIMoveIconAnimation* ic = icon(i)) ic->OnDestinationReached = [this] { OnIconArrived(); };
    }
    engine::RoutineHandle lastFlight;
    for (int i = 0; i < n_; ++i) {
      if (i > 0 && delayBetween > 0) {
        engine::WaitForSecondsRealtime gap(delayBetween);
        co_await &gap;
      }
      UIMoveIconAnimation* ic = icon(i);
      if (ic == nullptr) continue;
      // Scattered icons have already spawned and only need to move; the others spawn first. The
      // fade_ flag therefore affects the flight of scattered icons only.
      lastFlight = routines.Start(this, scatter_.empty() ? ic->SpawnAndMove(waypoint, 0) : ic->MoveTo(waypoint, fade_));
    }
    if (lastFlight) co_await lastFlight;
    // With 5 icons and a delay of 0.1 this waits another 0.3 seconds; with 2 icons or fewer it
    // waits no longer.
    if (const float rest = delayBetween * static_cast<float>(n_ - 2); rest > 0) {
      engine::WaitForSecondsRealtime wait(rest);
      co_await &wait;
    }
  }
  co_await FadeBackground(1, 0);
  if (!waypoints_.empty()) waypoints_.pop_back();
  // Runs while playing_ is still true and before the icons are back home.
  Global::ActionExtensions::SafeInvoke(onFinish_);
  for (int i = 0; i < n_; ++i) {
    // Flights begin at the icon's current place, so the next one needs the icons returned from the
    // target.
    if (UIMoveIconAnimation* ic = icon(i)) ic->ResetPosition();
  }
  playing_ = false;
}

void UIIconsAnimation::ChangeSortValue(int value) {
  std::vector<engine::Canvas*> canvases;
  Owner()->GetComponentsInChildren(canvases, true);
  // One order for all the canvases and clips found, so differences between them are lost.
  // SetDefaultSortValue likewise gives them all the order read in Awake rather than restoring each
  // one's own.
  for (engine::Canvas* c : canvases) c->sortingOrder = value;
  std::vector<engine::VectorAnimationPlayer*> clips;
  Owner()->GetComponentsInChildren(clips, true);
  for (engine::VectorAnimationPlayer* clip : clips) clip->sortingOrder = value;
}

void UIIconsAnimation::Test() {
  destination_ = {0, 600, 0};
  const engine::Vector3 local = ToLocal(destination_);
  waypoints_.push_back({local.x, local.y, 0});
  // Uses the count of the last started flight: before any flight no icon moves, and only the
  // sound, the fades and the finish callback run.
  if (randomPositionStart) FindPositions({}, n_);
  engine::Engine::Get().Routines().StopAll(this);
  engine::Engine::Get().Routines().Start(this, AnimateIcons());
}

}  // namespace client
