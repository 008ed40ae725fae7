/*
 * Fills the hand of cards from the local player's powers, refreshes it on each update and turns a
 * dropped card into a lockstep command. The cards report press, drag and release through one
 * shared callback record. A press sets draggingCard_, OnUpdate then copies that card's power to
 * ActiveCardSettings and recolours the drag view, and the release validates the placement again
 * before UseCard looks up the slot. Positions pass through three spaces on the way: screen for the
 * pointer and the HUD test, client for validation and feedback, simulation for the command.
 */
#include "client/match/UICardManager.h"

#include <algorithm>
#include <span>

#include "client/match/Entities.h"
#include "client/match/EntityUtils.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/MatchCommands.h"
#include "client/match/PathClientManager.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Commands.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/PathInstanceMethods.h"

namespace client {

namespace {

// Outlives the touch: when a finger lifts and no mouse is present, the release is still judged at
// the place where the finger was last seen.
engine::Vector2 lastPointer;

// The simulation works in fixed point, so positions are converted before they are handed to it.
lockstep::FixedVector2 ToFixed(engine::Vector2 v) { return {lockstep::FixedPoint::FromFloat(v.x), lockstep::FixedPoint::FromFloat(v.y)}; }

lockstep::FrameListView<sim::PowerState> PowersOf(const sim::Frame& frame, lockstep::EntityHandle entity) {
  lockstep::FrameListView<sim::PowerState> powers;
  // An invalid or vanished entity gives an empty list, so callers need only test for emptiness.
  if (!entity.IsValid() || !frame.Entities().Exists(entity)) return powers;
  const sim::CardManager* cards = frame.Entities().TryGet<sim::CardManager>(entity);
  if (cards != nullptr) static_cast<void>(frame.Heap().TryView(cards->AvailablePowers, powers));
  return powers;
}

bool InCoinFarm(const sim::Frame& frame) {
  return frame.Config().InGameEventType == static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM);
}

// The mercenary powers of the coin-farm event, or none outside it.
std::span<const sim::PowerState> MercenaryPowersOf(const sim::Frame& frame, lockstep::EntityHandle entity) {
  if (!InCoinFarm(frame)) return {};
  lockstep::FrameListView<sim::PowerState> powers;
  if (!entity.IsValid() || !frame.Entities().Exists(entity)) return {};
  const sim::CardManager* cards = frame.Entities().TryGet<sim::CardManager>(entity);
  if (cards == nullptr || !frame.Heap().TryView(cards->AvailableMercenaryPowers, powers)) return {};
  return {powers.begin(), powers.end()};
}


// Goes from the simulation's asset to its engine-side counterpart. RefreshCards allows for a null
// result and then hides the card's frame.
const sim::authoring::PowerSettingsAsset* SettingsOf(const sim::Frame& frame, const sim::PowerState& power) {
  const auto* asset = frame.Assets().Get<sim::PowerSettings>(power.PowerSettings);
  return sim::authoring::PowerSettingsAssetExts::GetEngineAsset(asset, ViewAssets::For(frame.Assets()));
}

}  // namespace

engine::Vector2 UICardManager::PointerScreenPosition() {
  const engine::Input& input = engine::Engine::Get().GetInput();
  if (input.TouchCount() > 0) {
    lastPointer = input.GetTouch(0).position;
  } else if (input.MousePresent()) {
    lastPointer = input.MousePosition();
  }
  return lastPointer;
}

void UICardManager::Awake() { selectionFeedbackSystem_ = engine::Engine::Get().FindObjectOfType<SelectionFeedbackSystem>(true); }

engine::Camera* UICardManager::WorldCamera() const { return canvasCamera_.Get(); }

void UICardManager::Initialize(Hollowfen::CardManager* cardManager, engine::Camera* canvasCamera) {
  cardManager_ = cardManager;
  canvasCamera_ = canvasCamera;
  cards_.clear();
  if (UICard* first = cardPrefab.Get()) {
    // The prefab is itself the first card, so the loop starts at 1 and makes two copies for a hand
    // of three.
    cards_.push_back(first);
    engine::SceneObject* parent = first->Owner()->Parent();
    for (std::int32_t i = 1; i < PowersMaxAvailable; ++i) {
      engine::SceneObject* copy = engine::Engine::Get().Instantiate(*first->Owner(), parent);
      if (UICard* card = copy->GetComponent<UICard>()) cards_.push_back(card);
    }
  }
  // Cards ignore input until OnUpdate has a power for them and finds it unblocked.
  for (UICard* card : cards_) card->SetLocked(true);
  if (UICard* drag = dragCard.Get()) drag->Owner()->SetActive(true);
  callbacks_ = std::make_shared<CardCallbacks>();
  // The three functions capture this manager, so they must not be called once it is gone;
  // Deinitialize sees to that.
  callbacks_->OnPointerDown = [this](UICard* card) { OnCardPointerDown(card); };
  callbacks_->OnPointerUp = [this](UICard* card) { OnCardPointerUp(card); };
  callbacks_->OnStartDragging = [this](UICard* card) { OnStartDragging(card); };
  // Differs from any real player index, so the first update with a local player fills the hand.
  lastFilledPlayer_ = -1;
}

void UICardManager::Deinitialize() {
  // The cards share ownership of the record, so dropping the pointer alone would leave them with
  // working callbacks. Emptying the record first reaches every holder.
  if (callbacks_ != nullptr) *callbacks_ = CardCallbacks{};
  callbacks_ = nullptr;
}

void UICardManager::OnUpdate(SceneContext& /*context*/) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr || !VeyBehaviour::HasGameStarted() || VeyBehaviour::Session() == nullptr) return;
  // The powers are bound to the cards only when the local player changes; the per-frame work below
  // updates just their cooldown and lock.
  if (lastFilledPlayer_ != Entities::LocalPlayer) {
    RefreshCards(*frame, Entities::LocalPlayerEntity);
    if (draggingCard_ != nullptr) {
      draggingCard_->ShowFrame(true);
      draggingCard_ = nullptr;
    }
    lastFilledPlayer_ = Entities::LocalPlayer;
  }
  UICard* drag = dragCard.Get();
  // A press alone sets draggingCard_ but does not show the drag card; that waits until the card is
  // really being dragged.
  if (drag != nullptr) drag->Owner()->SetActive(draggingCard_ != nullptr && draggingCard_->GetIsBeingDragged());

  const lockstep::EntityHandle player = Entities::LocalPlayerEntity;
  if (!player.IsValid() || !frame->Entities().Exists(player) || !frame->Entities().Has<sim::CardManager>(player)) return;
  MercenariesUISpellsManager* mercenaries = mercenariesUISpellsManager.Get();
  if (mercenaries != nullptr && InCoinFarm(*frame)) mercenaries->OnUpdate(MercenaryPowersOf(*frame, player));
  const auto powers = PowersOf(*frame, player);
  if (powers.Empty()) return;
  // Guards both lists: five powers on three cards update three, and two powers leave the third
  // card as RefreshCards set it, locked.
  const std::size_t shown = std::min(static_cast<std::size_t>(powers.Count()), cards_.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const sim::PowerState& power = powers[static_cast<std::int32_t>(i)];
    UICard* card = cards_[i];
    // SetEnergy tints the icon by cooldown, and SetLocked may turn it white again when the grey
    // tint is omitted, so the lock has to come last.
    card->SetEnergy(power.CooldownRemaining.ToFloat(), power.CooldownTotal.ToFloat());
    card->SetCooldownFeedback(power.ShowMultiplierFeedback, power.CooldownMultiplier.ToFloat());
    card->SetLocked(IsBlockedSpell(card));
  }

  if (draggingCard_ == nullptr) {
    if (cardManager_ != nullptr) cardManager_->ActiveCardSettings = nullptr;
    return;
  }
  if (drag != nullptr && canvasCamera_.Get() != nullptr) {
    const engine::Vector2 screen = PointerScreenPosition();
    // On a screen overlay the drag card's space is the screen's: the finger's world point, seen
    // through the camera, is the pointer itself.
    const engine::Canvas* canvas = engine::Canvas::RootCanvasOf(*drag->Owner());
    if (canvas != nullptr && canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay) {
      drag->Owner()->SetPosition({screen.x, screen.y, 0});
    } else {
      engine::Vector3 world = canvasCamera_->ScreenToWorldPoint({screen.x, screen.y, -10});
      world.z = 0;
      drag->Owner()->SetPosition(world);
    }
  }
  // UseCard sends the power written here. On release draggingCard_ is cleared first, but this
  // value stays until the next update, so the play still finds it.
  if (cardManager_ != nullptr) cardManager_->ActiveCardSettings = draggingCard_->Settings();
  engine::Vector2 ignored;
  // Called for its colouring of the drag view; the result and the position do not matter until
  // release.
  static_cast<void>(ValidateCard(draggingCard_, ignored));
}

void UICardManager::RefreshCards(const sim::Frame& frame, lockstep::EntityHandle entity) {
  const auto powers = PowersOf(frame, entity);
  if (!powers.Empty()) {
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      UICard* card = cards_[i];
      if (i >= static_cast<std::size_t>(powers.Count())) {
        // A slot without a power is only locked; its icon and settings stay as they were.
        card->SetLocked(true);
        continue;
      }
      // Brings back cards that HideSpells switched off.
      card->Owner()->SetActive(true);
      const sim::authoring::PowerSettingsAsset* settings = SettingsOf(frame, powers[static_cast<std::int32_t>(i)]);
      // A power without an engine asset gets no callbacks, so pressing its card does not reach the
      // hand.
      card->SetData(settings, settings != nullptr ? callbacks_ : nullptr);
    }
  }
  MercenariesUISpellsManager* mercenaries = mercenariesUISpellsManager.Get();
  if (mercenaries != nullptr && InCoinFarm(frame)) mercenaries->RefreshCards(MercenaryPowersOf(frame, entity));
  EventInitCards.Emit(cards_);
}

void UICardManager::ShowMercenariesPowers() {
  if (MercenariesUISpellsManager* panel = mercenariesUISpellsManager.Get()) panel->Show();
}

void UICardManager::HideMercenariesPowers() {
  if (MercenariesUISpellsManager* panel = mercenariesUISpellsManager.Get()) panel->Hide();
}

void UICardManager::BlockMercenaryPowers() {
  if (MercenariesUISpellsManager* panel = mercenariesUISpellsManager.Get()) panel->Block();
}

bool UICardManager::IsBlockedSpell(UICard* card) const {
  // Cards stay locked until the first wave.
  if (const auto waves = VeyBehaviour::GetWaveManager(); waves.has_value() && waves->CurrentWave() < 1) return true;
  // One objecting registrant is enough to lock the card. Without a wave manager the registrants
  // alone decide.
  return std::ranges::any_of(CheckBlockedSpells, [card](ICheckBlockedSpell* check) { return check->IsBlockedSpell(card); });
}

bool UICardManager::IsOnValidPositionSpell(engine::Vector2 position) const {
  // Every registrant must agree, and an empty list allows all positions.
  return std::ranges::all_of(CheckValidCastSpellPosition,
                             [position](ICheckValidSpellCastPosition* check) { return check->CheckValidCastSpellPosition(position); });
}

bool UICardManager::ValidateCard(UICard* card, engine::Vector2& position) {
  const engine::Vector2 screen = PointerScreenPosition();
  const engine::Camera* camera = canvasCamera_.Get();
  if (camera != nullptr) {
    const engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // Written before the checks, so a refused placement still has a point for the invalid marker.
    // Without a camera the caller's value stays.
    position = {world.x, world.y};
  }
  // The view starts red and turns blue only at the end, so each early return leaves it showing a
  // refusal.
  card->RefreshDragView(false);
  if (HudBoundsManager::Instance()->IsBlocked(screen)) return false;
  // The opponent's half: the client always shows its own half at negative y.
  if (position.y > 0) return false;
  if (card->IsOnCooldown()) return false;
  const sim::authoring::PowerSettingsAsset* settings = card->Settings();
  if (settings == nullptr || settings->Settings == nullptr) return false;
  // A point off the valid area is moved to the closest path instead of being refused, so the
  // caller may get back a different position from the one under the finger. Only a missing frame
  // or path manager refuses it here.
  if (!PathClientManager::IsValidPosition(settings->GetTargetPlayerSide(), {position.x, position.y, 0})) {
    const sim::Frame* frame = VeyBehaviour::Frame();
    const sim::PathManager* paths = frame == nullptr ? nullptr : sim::targeting::PathManagerOf(*frame);
    if (paths == nullptr) return false;
    sim::PathInstance closest{};
    lockstep::EntityHandle entity = lockstep::EntityHandle::None;
    const lockstep::FixedVector2 snapped =
        paths->GetClosestPathToPosition(*frame, ToFixed(position), closest, entity, false, sim::WaveSubpathType::Random);
    position = {snapped.X.ToFloat(), snapped.Y.ToFloat()};
  }
  card->RefreshDragView(true);
  return true;
}

void UICardManager::OnCardPointerDown(UICard* card) {
  UserInputLock::Request(this);
  // The drag card shows the same power but gets no callbacks, so it cannot report back to the hand
  // as a card of its own.
  if (UICard* drag = dragCard.Get()) drag->SetData(card->Settings(), nullptr);
  draggingCard_ = card;
  if (GameplayInputSystem* input = GameplayInputSystem::Instance()) {
    input->SetCurrentSelectedCard(card);
    // Ends an entity drag in progress, as the unselecting below ends an entity selection, so the
    // card has the pointer to itself.
    input->SetDraggingEntity(lockstep::EntityHandle::None);
  }
  if (SelectionManager* selection = SelectionManager::Instance()) selection->UnselectAll();
}

void UICardManager::OnStartDragging(UICard* card) { draggingCard_ = card; }

void UICardManager::OnCardPointerUp(UICard* card) {
  // Ignores a release from a card the hand has already let go, for example after StopDragging.
  if (card == nullptr || card != draggingCard_) return;
  draggingCard_ = nullptr;
  if (UserInputLock::HasLock(this)) UserInputLock::Release(this);
  engine::Vector2 position;
  const bool valid = ValidateCard(card, position);
  SelectionFeedbackSystem* feedback = selectionFeedbackSystem_.Get();
  // ValidateCard goes first because the registrants must judge the final position, after a
  // possible snap to a path.
  if (valid && IsOnValidPositionSpell(position)) {
    if (cardManager_ != nullptr) {
      // The command needs simulation space, while the marker and the event below keep the client
      // position.
      const engine::Vector3 world = EntityUtils::FromClientPosition({position.x, position.y, 0});
      cardManager_->UseCard({world.x, world.y});
    }
    if (feedback != nullptr) feedback->ShowValidPosition(position);
    EventSpellCast.Emit(card, position);
    return;
  }
  if (feedback != nullptr) feedback->ShowInvalidPosition(position);
}

void UICardManager::StopDragging() {
  // Clears only the hand's side; the card keeps its selection and drag view. Deselect is the call
  // that ends the drag on the card as well.
  draggingCard_ = nullptr;
  if (UserInputLock::HasLock(this)) UserInputLock::Release(this);
}

void UICardManager::Deselect() {
  if (draggingCard_ == nullptr) return;
  draggingCard_->ForceEndDrag();
  draggingCard_ = nullptr;
  if (UserInputLock::HasLock(this)) UserInputLock::Release(this);
}

void UICardManager::OnHeroPortraitTapped() {
  for (UICard* card : cards_) {
    // The test matters because Deselect emits EventSpellUnselect even for a card that was not
    // selected.
    if (card->GetIsSelected()) card->Deselect();
  }
  draggingCard_ = nullptr;
}

void UICardManager::SetDisabled(bool disabled) {
  // Kept apart from the lock flag, which OnUpdate rewrites every frame and would otherwise undo.
  for (UICard* card : cards_) card->SetDisabled(disabled);
}

void UICardManager::HideSpells() {
  for (UICard* card : cards_) card->Owner()->SetActive(false);
}

}  // namespace client

namespace Hollowfen {

void CardManager::UseCard(engine::Vector2 worldPosition) const {
  const sim::Frame* frame = Frame();
  const lockstep::EntityHandle player = client::Entities::LocalPlayerEntity;
  if (ActiveCardSettings == nullptr || frame == nullptr || !player.IsValid() || client::Entities::LocalPlayer < 0) return;
  const auto powers = client::PowersOf(*frame, player);
  for (std::int32_t i = 0; i < powers.Count(); ++i) {
    // The slot is found by asset id in the current frame, not taken from the card's place in the
    // HUD. If the active power is third in the list, CardIndex is 2; with duplicates the first
    // match wins, and a power no longer in the list sends nothing.
    if (powers[i].PowerSettings.Id != ActiveCardSettings->GetAssetId()) continue;
    sim::UseCardCommand command;
    command.CardIndex = static_cast<std::uint8_t>(i);
    command.Position = client::ToFixed(worldPosition);
    client::SendPlayerCommand(client::Entities::LocalPlayer, command);
    return;
  }
}

}  // namespace Hollowfen
