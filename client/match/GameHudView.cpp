/*
 * Drives the match HUD from the simulation frame and from player input. On each update GameHudView
 * passes the context to the card hand and the emote wheel, then Refresh copies wave, gold, lives
 * and hero state from the frame into the widgets. HeroView works the other way, turning taps and
 * drags on the portrait into selection and input-system calls. FlyingGoldCoin is driven by death
 * events and sends pooled coins to the gold counter. Listeners and subscriptions are remembered
 * when made, so the overlapping teardown paths can run in turn without undoing them twice.
 */
#include "client/match/GameHudView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "client/match/EmotesManager.h"
#include "client/match/EntityUtils.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/HudController.h"
#include "client/match/HudElements.h"
#include "client/match/Entities.h"
#include "client/match/PlainText.h"
#include "client/match/PlayerManager.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/UICardManager.h"
#include "client/match/UIEmotesView.h"
#include "client/match/ViewLooks.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/WaitFor.h"
#include "client/ui/Fades.h"
#include "client/ui/SwfPlayers.h"
#include "client/ui/UiHelpers.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Tween.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Extensions.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/combat/WaveReads.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "simulation/units/HealthMethods.h"

namespace client {

namespace {

float ToFloat(lockstep::FixedPoint value) { return value.ToFloat(); }

// The sprite of a unit's HUD data; empty without one.
std::string HudSpriteOf(const sim::Frame& frame, sim::AssetRefUnitSettings settings) {
  // Takes two hops, from the unit's settings to its HUD data and from there to the sprite, each
  // through the simulation asset and its engine counterpart. A break at any hop gives an empty
  // string, which the callers take as a reason to keep the current picture.
  if (!settings.IsValid()) return {};
  const sim::authoring::EngineAssetDatabase& database = ViewAssets::For(frame.Assets());
  const auto* unit = sim::authoring::UnitSettingsAssetExts::GetEngineAsset(frame.Assets().Find(settings.Id), database);
  if (unit == nullptr || !unit->HudData.IsValid()) return {};
  const auto* hud = sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(frame.Assets().Find(unit->HudData.Id), database);
  return hud == nullptr ? std::string{} : hud->Sprite;
}

bool IsHero(const sim::Unit& unit) {
  // Tests a single bit, so a hero that carries further tags still matches.
  return (static_cast<std::int32_t>(unit.Tags) & static_cast<std::int32_t>(sim::EUnitTags::Hero)) != 0;
}

bool InCoinFarm(const sim::Frame& frame) {
  return frame.Config().InGameEventType == static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM);
}

// The first mercenary wave (AttackPowerWave - 1, waves counted from 0); none without settings.
std::optional<std::int32_t> MercenaryWave(const sim::Frame& frame) {
  const sim::GameplaySettings* settings = sim::rules::GameplaySettingsOf(frame);
  if (settings == nullptr) return std::nullopt;
  return settings->AttackPowerWave - 1;
}

std::int32_t CurrentWaveOf(const sim::Frame& frame) {
  const sim::WaveManager* waves = sim::WaveManager::Instance(frame);
  // Without a wave manager the answer is 0, the same as for the first wave.
  return waves == nullptr ? 0 : waves->CurrentWave();
}

engine::Color Lerp(engine::Color a, engine::Color b, float t) {
  // Does not clamp t; the caller keeps it within 0 to 1.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// ---------------------------------------------------------------- PlayerLivesView

void PlayerLivesView::UpdateLives(std::int32_t lives) {
  // Refresh calls this on every pass, so this test is what keeps the sound and the animations from
  // restarting while the count stays the same.
  if (lives == _currentLives) return;
  if (lives < _currentLives && !sfxOnLooseLife.empty()) UiSound::Play(sfxOnLooseLife);
  _currentLives = lives;
  if (engine::Animator* counter = animator.Get()) {
    counter->SetInteger("lives", lives);
    if (counter->HasState("Show")) counter->Play("Show");
  }
  if (SwfAnimatorUI* heart = heartAnimator.Get()) {
    // The looping clip is chosen when Damage ends, from the count at that moment: 2 lives lead to
    // Idle, 1 or 0 to Last_life.
    heart->Play("Damage", false, [this](SwfAnimatorUI& self) { self.Play(_currentLives < 2 ? "Last_life" : "Idle", true, nullptr); });
  }
  if (engine::Text* text = livesText.Get()) text->SetText(std::to_string(lives));
}

// ---------------------------------------------------------------- HeroPortraitView

void HeroPortraitView::Awake() {
  damageFrequency_ = std::make_unique<TimeFrequency>();
  if (engine::Button* button = portraitButton.Get()) button->interactable = true;
}

void HeroPortraitView::OnDestroy() {
  if (engine::Image* image = portraitAlive.Get()) image->sprite.clear();
}

void HeroPortraitView::Configure(const std::string& sprite) {
  engine::Image* image = portraitAlive.Get();
  // UpdateState calls this on each pass. An empty name means no sprite was found and leaves the
  // present picture alone.
  if (image == nullptr || sprite.empty() || sprite == image->sprite) return;
  image->sprite = sprite;
}

void HeroPortraitView::SetIsDead(bool dead) {
  _dead = dead;
  // Only death sets a colour here. After a revival the tint stays until LateUpdate, no longer held
  // back by _dead, fades it to white.
  if (engine::Image* image = portraitAlive.Get(); image != nullptr && dead) image->color = DeadTint;
  if (engine::Image* fill = respawnFill.Get()) fill->Owner()->SetActive(dead);
}

void HeroPortraitView::SetRespawnProgress(float progress) {
  // The fill shows what is left of the wait: a progress of 0.25 leaves it at 0.75, and 1 empties
  // it.
  if (engine::Image* fill = respawnFill.Get()) fill->fillAmount = 1 - progress;
}

void HeroPortraitView::DoDamageFeedback() {
  // The frequency object decides which hits may tint the portrait. It is created in Awake, so a
  // call before that is ignored.
  if (damageFrequency_ == nullptr || !damageFrequency_->Update()) return;
  if (engine::Image* image = portraitAlive.Get()) image->color = DamageTint;
}

void HeroPortraitView::LateUpdate() {
  engine::Image* image = portraitAlive.Get();
  // A dead hero's portrait keeps its tint because the fade is skipped.
  if (_dead || image == nullptr) return;
  // The step grows with the frame time: 0.01 s gives 0.4, so the tint covers 40% of its remaining
  // way to white. From 0.025 s on the clamp holds it at 1, a direct jump without overshoot.
  const float t = std::clamp(40 * engine::Engine::Get().GetTime().DeltaTime(), 0.0f, 1.0f);
  image->color = Lerp(image->color, {1, 1, 1, 1}, t);
}

// ---------------------------------------------------------------- HeroView

HeroView::~HeroView() {
  // Covers a view that goes without OnDestroy. After an OnDestroy this does nothing more, since
  // subscribed_ is already false.
  Unsubscribe();
  UserInputLock::Release(this);
}

void HeroView::Awake() {
  selectionFeedback_ = engine::Engine::Get().FindObjectOfType<SelectionFeedbackSystem>(true);
  hudBounds_ = HudBoundsManager::Instance();
}

void HeroView::OnEnable() {
  ClientEvents* events = ClientEvents::Instance();
  // If the events object does not exist yet, nothing is recorded and the next enabling tries
  // again. The flag prevents a double connection.
  if (events == nullptr || subscribed_) return;
  events->EventSelect.Connect(Signal<lockstep::EntityHandle>::Bind(this, &HeroView::OnSelect));
  events->EventUnselect.Connect(Signal<lockstep::EntityHandle>::Bind(this, &HeroView::OnUnselect));
  events->EventUnselectAll.Connect(Signal<>::Bind(this, &HeroView::OnUnselectAll));
  // Kept so that Unsubscribe disconnects from the very object connected here, whatever Instance()
  // returns by then.
  events_ = events;
  subscribed_ = true;
}

void HeroView::Start() {
  engine::Button* button = portrait.Get() != nullptr ? portrait->portraitButton.Get() : nullptr;
  if (button == nullptr || boundButton_.Get() == button) return;
  clickListener_ = button->onClick.AddListener([this] { OnButtonSelect(); });
  // Remembers which button holds the listener: a repeated Start does not add a second one, and
  // OnDestroy removes it from the right button even if the portrait has been changed.
  boundButton_ = button;
}

void HeroView::OnDisable() { Unsubscribe(); }

void HeroView::OnDestroy() {
  Unsubscribe();
  // A drag may have left the lock with this view.
  UserInputLock::Release(this);
  if (engine::Button* button = boundButton_.Get()) button->onClick.RemoveListener(clickListener_);
  boundButton_ = nullptr;
}

void HeroView::Unsubscribe() {
  if (!subscribed_) return;
  // Cleared before the null test, so a vanished events object also ends the subscription and
  // OnEnable can connect to a new one.
  subscribed_ = false;
  ClientEvents* events = events_.Get();
  if (events == nullptr) return;
  events->EventSelect.Disconnect(Signal<lockstep::EntityHandle>::Bind(this, &HeroView::OnSelect));
  events->EventUnselect.Disconnect(Signal<lockstep::EntityHandle>::Bind(this, &HeroView::OnUnselect));
  events->EventUnselectAll.Disconnect(Signal<>::Bind(this, &HeroView::OnUnselectAll));
}

// Selecting a different entity hides the hero's marker without waiting for an unselect event.
void HeroView::OnSelect(lockstep::EntityHandle entity) { ShowSelected(entity == _heroEntity); }

void HeroView::OnUnselect(lockstep::EntityHandle entity) {
  if (entity == _heroEntity) ShowSelected(false);
}

void HeroView::OnUnselectAll() { ShowSelected(false); }

void HeroView::ShowSelected(bool shown) {
  _isSelected = shown;
  if (engine::SceneObject* marker = selected.Get()) marker->SetActive(shown);
}

// Finds the player's hero, copies its health, respawn progress and picture into the widgets and,
// during a drag, moves the start of the drag line. The entity stored here is the one that taps,
// drags and selection events refer to until the next call.
void HeroView::UpdateState(std::int32_t player) {
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const lockstep::PlayerIndex index = lockstep::PlayerIndex::FromIndex(player);
  lockstep::EntityHandle hero = lockstep::EntityHandle::None;
  if (PlayerManager::ExistsPlayer(index)) hero = PlayerManager::GetPlayer(index)->Hero;
  if (!hero.IsValid() || !frame->Entities().Exists(hero)) {
    hero = lockstep::EntityHandle::None;
    // The player record named no hero or one that no longer exists, so all units are searched by
    // tag and owner. With several matches the last one visited is taken.
    frame->Entities().ForEach<sim::Unit>([&](lockstep::EntityHandle entity, const sim::Unit& unit) {
      if (IsHero(unit) && sim::EntityExtensions::Owner(entity, *frame) == index) hero = entity;
    });
  }
  HeroPortraitView* picture = portrait.Get();
  if (!hero.IsValid()) {
    // A missing hero is shown as dead. Storing the invalid handle also makes InputBlocked true, so
    // the portrait ignores taps and new drags.
    if (picture != nullptr) picture->SetIsDead(true);
    _heroEntity = hero;
    return;
  }
  if (const auto* health = frame->Entities().TryGet<sim::Health>(hero)) {
    if (HealthBarHudView* bar = healthBar.Get()) bar->UpdateHealth(ToFloat(health->CurrentHealth), ToFloat(health->MaxHealth));
    const bool dead = !health->IsAlive();
    if (picture != nullptr) picture->SetIsDead(dead);
    const auto* respawn = frame->Entities().TryGet<sim::Respawn>(hero);
    if (dead && respawn != nullptr && picture != nullptr) {
      // Comes after SetIsDead(true), which has switched the respawn fill on; for a living hero the
      // fill is hidden and needs no value.
      picture->SetRespawnProgress(RespawnProgress(ToFloat(respawn->TimeElapsed), ToFloat(respawn->TimeTotal)));
    }
  }
  _heroEntity = hero;
  if (const auto* unit = frame->Entities().TryGet<sim::Unit>(hero); unit != nullptr && picture != nullptr) {
    picture->Configure(HudSpriteOf(*frame, unit->Settings));
  }
  // The rest matters only during a drag: the hero may walk on while the finger rests, so the
  // line's start has to follow it.
  if (!_isDragging) return;
  GameplayInputSystem* input = GameplayInputSystem::Instance();
  // Drags can be disabled while the finger is still and no pointer event arrives, so the test is
  // repeated here on each refresh.
  if (input == nullptr || input->IsDragDisabled()) {
    StopDrag();
    return;
  }
  if (SelectionFeedbackSystem* feedback = selectionFeedback_.Get()) {
    const engine::Vector2 start = input->GetDragStartFeedbackPosition(hero, HeroPosition(*frame, hero));
    // The start position is in simulation space and the feedback draws on the board as shown, so y
    // is mirrored for local player 1.
    const engine::Vector3 at = EntityUtils::ToClientPosition({start.x, start.y, 0});
    feedback->RefreshLineStartPosition({at.x, at.y});
  }
}

engine::Vector2 HeroView::HeroPosition(const sim::Frame& frame, lockstep::EntityHandle hero) {
  const auto* transform = frame.Entities().TryGet<sim::VeyTransform>(hero);
  if (transform == nullptr) return {};
  return {ToFloat(transform->Position.X), ToFloat(transform->Position.Y)};
}

void HeroView::SetLocked(bool locked) {
  // Needs a known hero, which is why Refresh runs UpdateState first. Without one the request is
  // not recorded, so a later call can still take effect. An unchanged state returns early and does
  // not replay the doors.
  if (locked == _isLocked || !_heroEntity.IsValid()) return;
  _isLocked = locked;
  DoorsHud* shutters = doors.Get();
  if (shutters == nullptr) return;
  if (locked) {
    shutters->Close();
  } else {
    shutters->Open();
  }
}

bool HeroView::InputBlocked() const {
  if (!_heroEntity.IsValid()) return true;
  const GameplayInputSystem* input = GameplayInputSystem::Instance();
  // A missing input system counts as blocked. OnButtonSelect and OnBeginDrag rely on that and use
  // the instance afterwards without a null test.
  if (input == nullptr || input->IsDisabled() || input->IsDragDisabled()) return true;
  const IHudController* controller = IHudController::Find();
  // Without a HUD controller nothing is blocked on its account.
  return controller != nullptr && controller->InputDisabled();
}

void HeroView::OnButtonSelect() {
  if (InputBlocked()) return;
  GameplayInputSystem* input = GameplayInputSystem::Instance();
  SelectionManager* selection = SelectionManager::Instance();
  const std::array<lockstep::EntityHandle, 1> hero{_heroEntity};
  // A tap on a selected hero unselects it. This method never writes _isSelected; the flag changes
  // only through the select and unselect events.
  if (_isSelected) {
    if (selection != nullptr) selection->Unselect(hero);
    input->SetDraggingEntity(lockstep::EntityHandle::None);
    return;
  }
  if (UICardManager* cards = UICardManager::Instance()) cards->OnHeroPortraitTapped();
  if (selection != nullptr) {
    selection->Select(hero);
    selection->SelectOnEnd(hero);
  }
  input->SetDraggingEntity(_heroEntity);
}

void HeroView::OnBeginDrag(engine::PointerEventData& /*e*/) {
  if (InputBlocked()) return;
  const sim::Frame* frame = Frame();
  // HeroPosition returns (0, 0) for an entity without a transform, and the drag line would then
  // start at the origin.
  if (frame == nullptr || !frame->Entities().Has<sim::VeyTransform>(_heroEntity)) return;
  GameplayInputSystem* input = GameplayInputSystem::Instance();
  _isDragging = true;
  UserInputLock::Request(this);
  const std::array<lockstep::EntityHandle, 1> hero{_heroEntity};
  if (SelectionManager* selection = SelectionManager::Instance()) selection->Select(hero);
  input->SetCurrentSelectedCard(nullptr);
  if (SelectionFeedbackSystem* feedback = selectionFeedback_.Get()) {
    const engine::Vector2 start = input->GetUnitDragStartPosition(_heroEntity, HeroPosition(*frame, _heroEntity));
    const engine::Vector3 at = EntityUtils::ToClientPosition({start.x, start.y, 0});
    feedback->StartDragging({at.x, at.y});
  }
}

bool HeroView::DragCancelled(engine::Vector2 screen) const {
  const GameplayInputSystem* input = GameplayInputSystem::Instance();
  // OnDrag and OnEndDrag use the input system without a null test once this has returned false, so
  // a missing one must cancel here.
  if (input == nullptr || input->IsDragDisabled()) return true;
  // The portrait is a HUD element itself: the drag goes on while the finger is still on it.
  if (RectContainsScreenPoint(engine::Canvas::RootCanvasOf(*Owner()), *Owner(), screen)) return false;
  const HudBoundsManager* bounds = hudBounds_.Get();
  // Without a bounds manager no screen area cancels the drag.
  return bounds != nullptr && bounds->IsBlocked(screen);
}

void HeroView::OnDrag(engine::PointerEventData& e) {
  // StopDrag clears the flag while the finger may still be down, so the remaining pointer events
  // of a cancelled gesture end here.
  if (!_isDragging) return;
  if (DragCancelled(e.position)) {
    StopDrag();
    return;
  }
  const engine::Camera* camera = CameraSystem::GetCamera();
  if (camera == nullptr) return;
  const engine::Vector3 world = camera->ScreenToWorldPoint({e.position.x, e.position.y, 0});
  // Passes the point as seen on screen; only the end of the drag needs it in simulation space too.
  GameplayInputSystem::Instance()->HandleDragMoved({world.x, world.y}, _heroEntity);
}

void HeroView::OnEndDrag(engine::PointerEventData& e) {
  if (!_isDragging) return;
  if (DragCancelled(e.position)) {
    StopDrag();
    return;
  }
  const engine::Camera* camera = CameraSystem::GetCamera();
  if (camera != nullptr) {
    const engine::Vector3 world = camera->ScreenToWorldPoint({e.position.x, e.position.y, 0});
    // Undoes the mirroring: for local player 1 a release at (2, -3) on the shown board is (2, 3)
    // in the simulation. HandleDragEnded receives both points.
    const engine::Vector3 simulation = EntityUtils::FromClientPosition({world.x, world.y, 0});
    GameplayInputSystem::Instance()->HandleDragEnded({world.x, world.y}, {simulation.x, simulation.y}, _heroEntity);
  }
  _isDragging = false;
}

// Ends the drag without calling HandleDragEnded, so a cancelled gesture gives the input system no
// release point.
void HeroView::StopDrag() {
  if (SelectionFeedbackSystem* feedback = selectionFeedback_.Get()) feedback->StopDragging();
  _isDragging = false;
}

// ---------------------------------------------------------------- RemoveLivesFeedback

RemoveLivesFeedback::~RemoveLivesFeedback() { Disconnect(); }

void RemoveLivesFeedback::Awake() {
  group_ = GetComponent<engine::CanvasGroup>();
  if (engine::CanvasGroup* group = group_.Get()) group->alpha = 0;
  if (AnimationEventsDelegate* relay = animationEventsDelegate.Get()) {
    // The animation reports its own end through the relay, and the group is hidden then. Alpha
    // does the hiding, so the object stays active.
    completedListener_ = relay->EventAnimationCompleted.AddListener([this] {
      if (engine::CanvasGroup* group = group_.Get()) group->alpha = 0;
    });
    connected_ = relay;
  }
}

void RemoveLivesFeedback::OnDestroy() { Disconnect(); }

void RemoveLivesFeedback::Disconnect() {
  if (AnimationEventsDelegate* relay = connected_.Get()) relay->EventAnimationCompleted.RemoveListener(completedListener_);
  // Forgetting the relay lets OnDestroy and the destructor both call this; the second call finds
  // nothing to remove.
  connected_ = nullptr;
}

void RemoveLivesFeedback::ShowFeedback() {
  if (Frame() == nullptr || GetGameplay() == nullptr || !HasGameStarted()) return;
  if (engine::CanvasGroup* group = group_.Get()) group->alpha = 1;
  engine::Animator* player = animator.Get();
  if (player != nullptr && player->HasState(showAnimation)) player->Play(showAnimation);
}

// ---------------------------------------------------------------- FlyingGoldCoin

FlyingGoldCoin::FlyingGoldCoin() = default;

FlyingGoldCoin::~FlyingGoldCoin() { Unsubscribe(); }

void FlyingGoldCoin::Initialize(Scene& /*scene*/) {
  if (!subscribed_) {
    // The handler captures this object, so it has to be unsubscribed before the object goes;
    // Deinitialize, OnDestroy and the destructor each see to that, and subscribed_ makes repeats
    // harmless.
    lockstep::EventDispatcher::Default().Subscribe<sim::EventDeath>(this, [this](const sim::EventDeath& event) { OnDeath(event); });
    subscribed_ = true;
  }
  const int options = SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour;
  // Each pool is built once and only when its template is set. Spawn tests the pools separately,
  // so a missing template drops just that part of the effect.
  if (coins_ == nullptr && particle.Get() != nullptr) {
    coins_ = std::make_unique<SceneObjectPool>(particle.Get(), poolSize, options);
    coins_->SetPooledObjectsParent(Owner());
  }
  if (bursts_ == nullptr && explosion.Get() != nullptr) {
    bursts_ = std::make_unique<SceneObjectPool>(explosion.Get(), explosionPoolSize, options);
    bursts_->SetPooledObjectsParent(Owner());
  }
}

void FlyingGoldCoin::Deinitialize() {
  if (coins_ != nullptr) coins_->Destroy();
  // The null pool tells a ReturnLater still waiting that there is nothing to return to, and lets
  // Initialize build a new one.
  coins_.reset();
  Unsubscribe();
}

void FlyingGoldCoin::OnDestroy() { Unsubscribe(); }

void FlyingGoldCoin::Unsubscribe() {
  if (!subscribed_) return;
  lockstep::EventDispatcher::Default().Unsubscribe(this, sim::EventDeath::Id);
  subscribed_ = false;
}

void FlyingGoldCoin::OnDeath(const sim::EventDeath& event) {
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  const auto& entities = frame->Entities();
  const lockstep::EntityHandle entity = event.Entity;
  if (!entities.Has<sim::CreepShiny>(entity)) return;
  const auto* transform = entities.TryGet<sim::VeyTransform>(entity);
  const auto* points = entities.TryGet<sim::AttachPoints>(entity);
  const auto* owner = entities.TryGet<sim::Owner>(entity);
  // Creeps owned by the local player bring no coin, only those of the other side.
  if (transform == nullptr || points == nullptr || owner == nullptr || owner->Player.Index() == Entities::LocalPlayer) return;
  engine::Vector3 at = EntityUtils::ToClientPosition(EntityUtils::ToVector3(transform->Position));
  // The bar's Z is a height on screen, so it is added after the mirroring. For local player 1 a
  // creep at y = 4 with a Z of 1 gives -4 + 1 = -3; added earlier, it would point down.
  at.y += ToFloat(points->HealthBar.Z);
  // Coins on a screen-drawn canvas stand in screen pixels.
  const engine::Canvas* canvas = engine::Canvas::RootCanvasOf(*Owner());
  const engine::Camera* camera = CameraSystem::GetCamera();
  if (canvas != nullptr && canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay && camera != nullptr) {
    const engine::Vector3 screen = camera->WorldToScreenPoint(at);
    at = {screen.x, screen.y, 0};
  }
  Spawn(at);
}

void FlyingGoldCoin::Spawn(engine::Vector3 from) {
  engine::Engine& engine = engine::Engine::Get();
  if (coins_ != nullptr) {
    engine::SceneObject* coin = coins_->Get();
    coin->SetParent(Owner());
    coin->SetPosition(from);
    coin->SetActive(true);
    ++coinsOut_;
    auto* instance = coin->GetComponent<FlyingGoldCoinInstance>();
    if (instance != nullptr) instance->controller = this;
    const engine::SceneObject* icon = goldCoinGraphic.Get();
    // The target is read once at launch, so the flight does not follow an icon that moves later.
    // Without an icon the coin stays where it appeared.
    const engine::Vector3 to = icon != nullptr ? icon->Position() : from;
    engine::Ref<engine::SceneObject> flying(coin);
    engine.Tweens()
        .To(0, 1, FlightSeconds,
            [flying, from, to](float t) {
              // A straight line at the tween's value: from (0, 0) to (10, 4), t = 0.25 gives (2.5,
              // 1). The Ref skips the step if the coin was destroyed in flight.
              if (engine::SceneObject* o = flying.Get()) o->SetPosition(from + (to - from) * t);
            })
        .OnComplete([this, flying] {
          // Comes before the coin is tested, so the counter glows even if the coin object is gone
          // by now.
          if (GameHudView* hud = gameHud.Get()) hud->PlayGoldGlow();
          engine::SceneObject* o = flying.Get();
          if (o == nullptr) return;
          // Back to the pool once the trail behind it has ended.
          const auto* instance = o->GetComponent<FlyingGoldCoinInstance>();
          const float trail = instance != nullptr && instance->particleSystem.Get() != nullptr ? instance->particleSystem->duration : 0.0f;
          engine::Engine::Get().Routines().Start(this, ReturnLater(o, trail, true));
        });
  }
  if (bursts_ != nullptr) {
    engine::SceneObject* burst = bursts_->Get();
    burst->SetParent(Owner());
    burst->SetPosition(from);
    burst->SetActive(true);
    ++burstsOut_;
    engine.Routines().Start(this, ReturnLater(burst, explosionLifetime, false));
  }
}

engine::Routine FlyingGoldCoin::ReturnLater(engine::SceneObject* object, float seconds, bool coin) {
  // The object can be destroyed during the wait, so it is held by a Ref and looked up again
  // afterwards.
  engine::Ref<engine::SceneObject> held(object);
  if (seconds > 0) co_await WaitFor::Seconds(seconds);
  // Picked after the wait, not before it: Deinitialize may have dropped the coin pool in the
  // meantime, and an earlier pointer would dangle.
  SceneObjectPool* pool = coin ? coins_.get() : bursts_.get();
  engine::SceneObject* o = held.Get();
  if (o == nullptr || pool == nullptr) co_return;
  pool->Put(o);
  --(coin ? coinsOut_ : burstsOut_);
}

// ---------------------------------------------------------------- GameHudView

GameHudView::~GameHudView() { UnbindEmotesButton(); }

void GameHudView::Awake() {
  if (engine::SceneObject* clock = timer.Get()) clock->SetActive(false);
  if (UIEmotesView* wheel = emotesUI.Get()) wheel->Owner()->SetActive(false);
}

void GameHudView::Start() {
  // Adopts the animator's own starting value; otherwise LateUpdate would overwrite it with the
  // field's.
  if (engine::Animator* states = animator.Get()) _isVisible = states->GetBool("visible");
  engine::Button* button = selectEmotesButton.Get();
  if (button != nullptr && boundEmotesButton_.Get() != button) {
    // The listener comes off the former button before emotesListener_ is overwritten, since that
    // handle is needed to remove it.
    UnbindEmotesButton();
    emotesListener_ = button->onClick.AddListener([this] { ToggleEmotes(); });
    boundEmotesButton_ = button;
  }
}

void GameHudView::OnDestroy() { UnbindEmotesButton(); }

void GameHudView::UnbindEmotesButton() {
  if (engine::Button* button = boundEmotesButton_.Get()) button->onClick.RemoveListener(emotesListener_);
  boundEmotesButton_ = nullptr;
}

void GameHudView::OnInitialize(Scene& /*scene*/) {
  engine::Engine& engine = engine::Engine::Get();
  if (UICardManager* hand = powersUI.Get()) hand->Initialize(engine.FindObjectOfType<Hollowfen::CardManager>(true), CameraSystem::GetCamera());
  if (UIEmotesView* wheel = emotesUI.Get()) wheel->Initialize(engine.FindObjectOfType<EmotesManager>(true));
  if (engine::Text* waves = wavesText.Get()) waves->SetText("0");
  // Set together with the text above, because Refresh rewrites the label only when the wave
  // differs from this field.
  _currentWave = 0;
  if (engine::SceneObject* name = opponentNameParent.Get(); name != nullptr && ScreenUtils::IsIPad()) name->rect.sizeDelta.x *= 1.5f;
}

void GameHudView::OnDeinitialize() {
  if (UICardManager* hand = powersUI.Get()) hand->Deinitialize();
  if (UIEmotesView* wheel = emotesUI.Get()) wheel->Deinitialize();
}

void GameHudView::OnUpdate(SceneContext& context) {
  if (UICardManager* hand = powersUI.Get()) hand->OnUpdate(context);
  if (UIEmotesView* wheel = emotesUI.Get()) wheel->OnUpdate(context);
  Refresh();
}

void GameHudView::SetOpponent(const sim::Frame& frame) {
  const std::int32_t opponent = PlayerRefExtensions::Opponent(Entities::LocalPlayer).Index();
  const sim::RuntimePlayer* data = nullptr;
  try {
    data = &frame.GetPlayerData(opponent);
  } catch (const std::out_of_range&) {
    return;  // the opponent sent no data
  }
  // A peer's name: shown as it is, never as markup, a key or a format.
  if (engine::Text* name = opponentPlayerText.Get()) SetPlainText(*name, data->PlayerName.ToString());
  if (engine::Image* picture = opponentPlayerPortrait.Get(); picture != nullptr && data->Hero.Settings.IsValid()) {
    // An empty result keeps the portrait that is already there.
    if (std::string sprite = HudSpriteOf(frame, data->Hero.Settings); !sprite.empty()) picture->sprite = std::move(sprite);
  }
}

void GameHudView::Refresh() {
  const sim::Frame* frame = Frame();
  if (frame == nullptr) return;
  // Name and portrait do not change during a match, so they are filled in once, on the first
  // refresh after the start.
  if (!_localPlayerReady && HasGameStarted()) {
    _localPlayerReady = true;
    SetOpponent(*frame);
  }
  if (!HasGameStarted()) return;
  const sim::Gameplay* gameplay = GetGameplay();
  const bool active = gameplay != nullptr && gameplay->IsActive();
  const bool wasActive = _prevIsActive;
  _prevIsActive = active;
  // Lets one more pass through after play stops, so the final lives and gold are shown. When
  // active goes from true to false this pass still runs; the next finds both false and returns.
  if (!active && !wasActive) return;
  if (engine::SceneObject* clock = timer.Get(); clock != nullptr && clock->ActiveSelf() && gameplay != nullptr) {
    if (engine::Text* text = timerText.Get()) text->SetText(FormatTime(gameplay->GameplayTime.AsInt()));
  }
  const std::int32_t wave = CurrentWaveOf(*frame);
  if (wave != _currentWave) {
    _currentWave = wave;
    if (engine::Text* waves = wavesText.Get()) waves->SetText(std::to_string(wave));
  }
  // LocalPlayer is -1 until the match sets it; the lower bound of 0 keeps the index valid.
  const lockstep::PlayerIndex local = lockstep::PlayerIndex::FromIndex(std::max(Entities::LocalPlayer, 0));
  const lockstep::PlayerIndex opponent = PlayerRefExtensions::Opponent(local.Index());
  if (PlayerManager::ExistsPlayer(local)) {
    const sim::Player* own = PlayerManager::GetPlayer(local);
    if (engine::Text* gold = goldText.Get()) gold->SetText(std::to_string(own->Gold));
    if (PlayerLivesView* lives = playerLivesUI.Get()) lives->UpdateLives(own->Lives);
  }
  if (PlayerManager::ExistsPlayer(opponent)) {
    if (PlayerLivesView* lives = enemyLivesUI.Get()) lives->UpdateLives(PlayerManager::GetPlayer(opponent)->Lives);
  }
  HeroView* hero = heroView.Get();
  if (hero != nullptr) hero->UpdateState(local.Index());
  // Overrides the hiding done in Awake: from the first full refresh on, the wheel's own disabled
  // state decides.
  if (UIEmotesView* wheel = emotesUI.Get()) wheel->Owner()->SetActive(!wheel->IsDisabled());
  const sim::WaveManager* waves = sim::WaveManager::Instance(*frame);
  // Repeated on each refresh while the waves run; after the first time SetLocked finds the state
  // unchanged and returns.
  if (hero != nullptr && waves != nullptr && waves->HasFlag(sim::WaveManagerFlags::IsRunning)) hero->SetLocked(false);
}

std::string GameHudView::FormatTime(std::int64_t seconds) {
  const std::int64_t s = std::max<std::int64_t>(seconds, 0);
  // Minutes are not folded into hours and seconds have two digits: 125 gives 2:05 and 3600 gives
  // 60:00. Negative times show as 0:00.
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

void GameHudView::LateUpdate() {
  engine::Animator* states = animator.Get();
  if (states == nullptr) return;
  // Show, Hide and ShowGoldOnly only set the fields; the animator receives them here, so a change
  // becomes visible with the next LateUpdate.
  states->SetBool("visible", _isVisible);
  states->SetBool("showGoldOnly", _showGoldOnly);
  states->SetBool("isDisabled", false);
}

void GameHudView::Show() {
  Owner()->SetActive(true);
  _isVisible = true;
  _showGoldOnly = false;
  const sim::Frame* frame = Frame();
  if (frame == nullptr || !InCoinFarm(*frame)) return;
  UICardManager* hand = powersUI.Get();
  if (hand == nullptr) return;
  hand->HideSpells();
  const auto first = MercenaryWave(*frame);
  // With an AttackPowerWave of 5 the first mercenary wave is 4, so the powers are blocked in waves
  // 0 to 3. ShowMercenaryPowers uses the opposite test, and without settings neither acts.
  if (first.has_value() && CurrentWaveOf(*frame) < *first) hand->BlockMercenaryPowers();
}

void GameHudView::ShowMercenaryPowers() {
  const sim::Frame* frame = Frame();
  UICardManager* hand = powersUI.Get();
  if (frame == nullptr || hand == nullptr || !InCoinFarm(*frame)) return;
  const auto first = MercenaryWave(*frame);
  if (first.has_value() && CurrentWaveOf(*frame) >= *first) hand->ShowMercenariesPowers();
}

void GameHudView::HideMercenaryPowers() {
  const sim::Frame* frame = Frame();
  UICardManager* hand = powersUI.Get();
  if (frame != nullptr && hand != nullptr && InCoinFarm(*frame)) hand->HideMercenariesPowers();
}

void GameHudView::Hide(bool instantly) {
  _isVisible = false;
  _showGoldOnly = false;
  // Jumps straight to the hidden state when asked to; otherwise the animator gets there through
  // the visible flag.
  if (engine::Animator* states = animator.Get(); instantly && states != nullptr && states->HasState("Hide")) states->Play("Hide", 1);
  if (ClientEvents* events = ClientEvents::Instance()) events->EventHideHud.Emit();
}

void GameHudView::ShowGoldOnly() {
  _isVisible = true;
  _showGoldOnly = true;
  // Listeners are told that the HUD is hidden here as well, although the gold counter remains.
  if (ClientEvents* events = ClientEvents::Instance()) events->EventHideHud.Emit();
}

void GameHudView::PlayGoldGlow() {
  engine::Animator* glow = goldAnimator.Get();
  if (glow != nullptr && glow->HasState("Glow")) glow->Play("Glow");
}

void GameHudView::SetGoldGlow(bool shown) {
  if (engine::SceneObject* glow = goldGlow.Get()) glow->SetActive(shown);
}

void GameHudView::ToggleEmotes() {
  if (UIEmotesView* wheel = emotesUI.Get()) wheel->ToggleEmoteState();
}

bool GameHudView::ToggleDebugTimer() {
  engine::SceneObject* clock = timer.Get();
  if (clock == nullptr) return false;
  clock->SetActive(!clock->ActiveSelf());
  // Gives the state after the switch; false also stands for a missing clock. Refresh writes the
  // time only while the clock is active.
  return clock->ActiveSelf();
}

}  // namespace client
