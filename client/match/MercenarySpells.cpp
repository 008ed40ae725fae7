/*
 * Runs a panel of gold-priced power buttons: the panel creates and numbers the buttons and copies
 * slot i of the supplied list into button i, and each button decides from the local player's gold
 * whether it is locked. RefreshCards comes first, since it initialises the panel and sets the
 * costs; OnUpdate then refreshes cooldown and depletion while the panel is open. A press is
 * checked again, sent as a command and announced through ClientEvents.
 */
#include "client/match/MercenarySpells.h"

#include <algorithm>
#include <string>

#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/MatchCommands.h"
#include "client/match/PlayerManager.h"
#include "client/match/ViewLooks.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Commands.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

namespace {

void SetShown(engine::SceneObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

bool IsCoinFarm() {
  const sim::Frame* frame = VeyBehaviour::Frame();
  return frame != nullptr && frame->Config().InGameEventType == static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM);
}

const sim::authoring::PowerSettingsAsset* EnginePower(sim::AssetRefPowerSettings reference) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr || !reference.IsValid()) return nullptr;
  return sim::authoring::PowerSettingsAssetExts::GetEngineAsset(frame->Assets().Find(reference.Id), ViewAssets::For(frame->Assets()));
}

}  // namespace

void MercenaryButtonSpell::Initialize(std::int32_t index, engine::Vector3 position) {
  _index = index;
  worldPos = {lockstep::FixedPoint::FromFloat(position.x), lockstep::FixedPoint::FromFloat(position.y)};
  // Initialize can run again, so the listener is added only when the target changed; a second one
  // on the same button would send the command twice per press.
  if (engine::Button* target = Button.Get(); target != nullptr && boundButton_.Get() != target) {
    if (engine::Button* previous = boundButton_.Get()) previous->onClick.RemoveListener(clickListener_);
    clickListener_ = target->onClick.AddListener([this] { OnButtonPressed(); });
    boundButton_ = target;
  }
  // The lock never closes the card's doors.
  SetOmitLock(true);
  // Sampled here and not in OnUpdate; without a frame it is false, and the button is set up as
  // disabled.
  IsEnabled = IsCoinFarm();
  SetShown(door.Get(), !IsEnabled);
  if (engine::Button* target = Button.Get()) target->interactable = IsEnabled;
  SetShown(costContainer.Get(), IsEnabled);
}

// The guard keeps a disabled button shut when the panel opens, since opening calls this with false
// for each button.
void MercenaryButtonSpell::SetBlocked(bool blocked) {
  if (!IsEnabled) return;
  SetShown(door.Get(), blocked);
  EnableIconGrayscale(blocked);
  if (engine::Button* target = Button.Get()) target->interactable = !blocked;
  SetShown(costContainer.Get(), !blocked);
}

void MercenaryButtonSpell::SetCost(std::uint16_t value) {
  cost = value;
  if (DropShadowText* text = costText.Get()) text->SetText(std::to_string(value));
}

// While the player cannot be looked up, gold keeps its last value and the lock is still judged by
// it.
void MercenaryButtonSpell::OnUpdate() {
  const lockstep::PlayerIndex local = lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer);
  // The player look-up throws for a player the frame does not hold yet.
  if (Entities::LocalPlayer >= 0 && PlayerManager::ExistsPlayer(local)) gold = static_cast<float>(PlayerManager::GetPlayer(local)->Gold);
  SetLocked(!ValidateSpell());
}

// Also repaints the button: with cost 50, gold 49 turns the text red and fails, gold 50 turns it
// white and passes. A depleted spell that is affordable is painted white and ungreyed here but
// still returns false.
bool MercenaryButtonSpell::ValidateSpell() {
  DropShadowText* text = costText.Get();
  if (gold < static_cast<float>(cost)) {
    if (text != nullptr) text->SetColor({1, 0, 0, 1});
    EnableIconGrayscale(true);
    return false;
  }
  if (text != nullptr) text->SetColor({1, 1, 1, 1});
  EnableIconGrayscale(false);
  return !_isDepleted;
}

void MercenaryButtonSpell::SetLocked(bool locked) {
  if (locked == GetIsLocked()) return;
  UICard::SetLocked(locked);
}

void MercenaryButtonSpell::OnButtonPressed() {
  // Uses the gold read by the last OnUpdate. The index is -1 until Initialize, which the unsigned
  // cast below would turn into 255.
  if (!ValidateSpell() || _index < 0) return;
  sim::UseMercenaryCardCommand command;
  command.CardIndex = static_cast<std::uint8_t>(_index);
  command.Position = worldPos;
  SendPlayerCommand(Entities::LocalPlayer, command);
  // Raised for the press: the simulation may still refuse it.
  ClientEvents* events = ClientEvents::Instance();
  events->EventGoldSpent.Emit(SpentGoldType::AttackPower, cost);
  events->EventAttackPowerCast.Emit();
}

void MercenariesUISpellsManager::OnDestroy() {
  // The listener captures this, so it must not stay on a button that outlives the panel.
  if (engine::Button* bound = boundOpenButton_.Get()) bound->onClick.RemoveListener(openListener_);
  UserInputLock::Release(this);
  VeyBehaviour::OnDestroy();
}

// The smallest of the three limits keeps both the list and the button index in range: two buttons
// and four powers give at most two slots.
std::size_t MercenariesUISpellsManager::Slots(std::size_t listSize) const {
  return std::min({static_cast<std::size_t>(sim::Constants::MercenarySpellsAvailable), listSize, _mercenaryButtonSpells.size()});
}

void MercenariesUISpellsManager::Initialize() {
  Owner()->SetActive(true);
  if (engine::Button* open = openSpellsButton.Get(); open != nullptr && boundOpenButton_.Get() != open) {
    if (engine::Button* previous = boundOpenButton_.Get()) previous->onClick.RemoveListener(openListener_);
    openListener_ = open->onClick.AddListener([this] { OnOpenSpellsButtonPressed(); });
    boundOpenButton_ = open;
  }
  InstantiatePowers();
  InitializePowers();
  // The state is Open by default, so on a first run this is a real change that shuts the canvas
  // group and greys the icons.
  SetState(State::Closed);
  _isInitialized = true;
}

void MercenariesUISpellsManager::InstantiatePowers() {
  MercenaryButtonSpell* prefab = mercenaryButtonSpellPrefab.Get();
  if (prefab == nullptr) return;
  engine::SceneObject* parent = spellsParent.Get() != nullptr ? spellsParent.Get() : Owner();
  auto& engine = engine::Engine::Get();
  // Tops the list up, keeping buttons already in it. A copy without the component is stored as an
  // empty reference, which still counts, so the loop ends.
  while (_mercenaryButtonSpells.size() < sim::Constants::MercenarySpellsAvailable) {
    engine::SceneObject* copy = engine.Instantiate(*prefab->Owner(), parent);
    _mercenaryButtonSpells.emplace_back(copy->GetComponent<MercenaryButtonSpell>());
  }
}

void MercenariesUISpellsManager::InitializePowers() {
  const engine::SceneObject* anchor = worldPosition.Get();
  const engine::Vector3 position = anchor != nullptr ? anchor->Position() : engine::Vector3{};
  for (std::size_t i = 0; i < _mercenaryButtonSpells.size(); ++i) {
    if (MercenaryButtonSpell* button = _mercenaryButtonSpells[i].Get()) button->Initialize(static_cast<std::int32_t>(i), position);
  }
}

// Blocked shuts the doors, Closed only greys the icons, and Open undoes both for enabled buttons.
// Blocked leaves the input lock as it is. Setting the same state again is ignored, so the lock is
// not requested twice.
void MercenariesUISpellsManager::SetState(State newState) {
  if (newState == state) return;
  state = newState;
  if (engine::CanvasGroup* group = mercenariesSpellsCanvasGroup.Get()) {
    group->interactable = newState == State::Open;
    group->blocksRaycasts = newState == State::Open;
  }
  for (const auto& entry : _mercenaryButtonSpells) {
    MercenaryButtonSpell* button = entry.Get();
    if (button == nullptr) continue;
    if (newState == State::Blocked) button->SetBlocked(true);
    if (newState == State::Closed) button->EnableIconGrayscale(true);
    if (newState == State::Open) button->SetBlocked(false);
  }
  if (newState == State::Closed) UserInputLock::Revoke();
  if (newState == State::Open) UserInputLock::Request(this);
}

void MercenariesUISpellsManager::OnOpenSpellsButtonPressed() {
  switch (state) {
    case State::Blocked:
      return;
    case State::Closed:
      for (const auto& entry : _mercenaryButtonSpells) {
        if (MercenaryButtonSpell* button = entry.Get()) button->EnableIconGrayscale(true);
      }
      SetState(State::Open);
      return;
    case State::Open:
      SetState(State::Closed);
      return;
  }
}

void MercenariesUISpellsManager::RefreshCards(std::span<const sim::PowerState> list) {
  if (!_isInitialized) Initialize();
  if (list.empty() || _mercenaryButtonSpells.empty()) return;
  for (std::size_t i = 0; i < Slots(list.size()); ++i) {
    MercenaryButtonSpell* button = _mercenaryButtonSpells[i].Get();
    if (button == nullptr) continue;
    button->Owner()->SetActive(true);
    button->SetCost(list[i].Cost);
    button->SetData(EnginePower(list[i].PowerSettings));
    // Comes after SetCost, so the lock is judged by the new price.
    button->OnUpdate();
  }
}

void MercenariesUISpellsManager::OnUpdate(std::span<const sim::PowerState> list) {
  if (_mercenaryButtonSpells.empty() || list.empty() || state != State::Open) return;
  for (std::size_t i = 0; i < Slots(list.size()); ++i) {
    MercenaryButtonSpell* button = _mercenaryButtonSpells[i].Get();
    if (button == nullptr || !button->IsEnabled) continue;
    // Set before the button's OnUpdate, whose ValidateSpell reads it.
    button->SetDepleted(list[i].Depleted);
    button->SetEnergy(list[i].CooldownRemaining.ToFloat(), list[i].CooldownBase.ToFloat());
    button->OnUpdate();
  }
}

}  // namespace client
