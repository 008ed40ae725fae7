/*
 * Fills and draws the in-match info panel. The system turns selections, quick menu actions and
 * spell picks into one shared IngameInfoData record, and the view presents it. The Set...Data
 * methods check their sources first, then call Begin to reset the record and append stat lines; a
 * false result makes the trigger hide the panel. The view keeps a pointer to the record, not a
 * copy, so health written by the system's LateUpdate shows through RefreshHealth. Live entities
 * are described from their components, towers to build or upgrade from settings and configuration
 * trees.
 */
#include "client/match/IngameInfo.h"

#include <algorithm>

#include <fmt/format.h>

#include "client/localization/Localization.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/QuickMenu.h"
#include "client/match/QuickMenuSystem.h"
#include "client/match/UiAnimationSettingsOf.h"
#include "client/match/ViewLooks.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/SwfPlayers.h"
#include "platform/engine/Engine.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/TowerMethods.h"
#include "simulation/units/ConfigurationSettings.h"

namespace client {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
namespace authoring = sim::authoring;

namespace {

// Tests the handle itself before asking the entity store, so None simply counts as not existing.
bool Exists(const sim::Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

const authoring::EngineAssetDatabase& Wrappers(const sim::Frame& frame) { return ViewAssets::For(frame.Assets()); }

// Null covers both an unset reference and a failed look-up; the Set...Data methods take it as
// nothing to show.
const authoring::HudDataSettingsAsset* HudOf(const sim::Frame& frame, const sim::AssetRefHudDataSettings& reference) {
  if (!reference.IsValid()) return nullptr;
  return authoring::HudDataSettingsAssetExts::GetEngineAsset(frame.Assets().Find(reference.Id), Wrappers(frame));
}

// The HUD data of unit (or tower) settings; none without one.
const authoring::HudDataSettingsAsset* HudOfUnit(const sim::Frame& frame, lockstep::AssetId settings) {
  const auto* unit = authoring::UnitSettingsAssetExts::GetEngineAsset(frame.Assets().Find(settings), Wrappers(frame));
  return unit != nullptr ? HudOf(frame, unit->HudData) : nullptr;
}

// Serves the build, upgrade and skill panels, while SetData goes through HudOfUnit even for a
// tower.
const authoring::HudDataSettingsAsset* HudOfTower(const sim::Frame& frame, lockstep::AssetId settings) {
  const auto* tower = authoring::TowerSettingsAssetExts::GetEngineAsset(frame.Assets().Find(settings), Wrappers(frame));
  return tower != nullptr ? HudOf(frame, tower->HudData) : nullptr;
}

// The display factor is applied before rounding, so a fraction of a health point still counts in
// the shown integer.
std::string Tenfold(FixedPoint value) { return std::to_string((value * IngameHealthDisplayMultiplier).RoundToInt()); }

// One decimal is always printed: 2 becomes "2.0" and 1.5 stays "1.5".
std::string Seconds(FixedPoint value) { return fmt::format("{:.1f}", value.ToFloat()); }

// A cast by number, so the enumerators of both damage type enums must keep matching values.
// MergeDamageType relies on it for the first damage effect.
IngameInfoDamageType ToInfoType(sim::EDamageType type) { return static_cast<IngameInfoDamageType>(static_cast<std::int32_t>(type)); }

// A resistance in percent as the simulation computes it: the component's own value plus the
// entity's stat (x 100), clamped to 0..the maximum resistance.
FixedPoint ResistanceOf(const sim::Frame& frame, EntityHandle entity, const sim::Resistances& resistances, sim::EDamageType type) {
  // Any type other than Physical is treated as magic here, both for the component value and for
  // the stat below.
  FixedPoint value = type == sim::EDamageType::Physical ? resistances.PhysicalArmor : resistances.MagicResistance;
  if (const auto* stats = frame.Entities().TryGet<sim::UnitStats>(entity)) {
    // The stat is a fraction and the component value a percentage, hence the factor: 20 plus a
    // stat of 0.15 gives 35.
    value += (type == sim::EDamageType::Physical ? stats->Armor.FinalValue : stats->MagicResistance.FinalValue) * 100;
  }
  return lockstep::Min(lockstep::Max(value, FixedPoint::Zero()), sim::Constants::MaxResistanceValue);
}

// The bot difficulty block of a player: the player's own difficulty when its data name one, else
// the match's.
const sim::BotDifficulty* BotDifficultyOf(const sim::Frame& frame, lockstep::PlayerIndex player) {
  // Starts from the match's difficulty. Normal in a player's own data counts as not set, so the
  // match's value then stands.
  auto wanted = static_cast<sim::EBotDifficulty>(frame.Config().BotDifficulty);
  // The range check comes first because the player index goes straight into GetPlayerData.
  if (player.IsValid() && player.Index() < sim::Frame::PlayerCount) {
    const sim::EBotDifficulty own = frame.GetPlayerData(player.Index()).BotDifficulty;
    if (own != sim::EBotDifficulty::Normal) wanted = own;
  }
  const sim::BotSettings* settings = sim::bot::BotSettingsOf(frame);
  return settings != nullptr ? sim::BotSettingsExtensions::FindDifficulty(*settings, wanted) : nullptr;
}

// The value of the last entry whose wave is at most the current wave; 0 without one.
FixedPoint AtCurrentWave(const sim::Frame& frame, const std::vector<sim::WaveFPValue>& table) {
  const sim::WaveManager* waves = sim::rules::WaveManagerOf(frame);
  // Zero doubles as "no multiplier applies"; GetDamageStr tests for it before dividing.
  FixedPoint value{};
  if (waves == nullptr) return value;
  // There is no early exit, so the table has to be in ascending wave order for the result to be
  // the nearest entry. With entries for waves 1, 5 and 10 and a current index of 7, the value of
  // wave 5 is returned.
  for (const sim::WaveFPValue& entry : table) {
    if (static_cast<std::int32_t>(entry.Wave) <= waves->CurrentWaveIndex) value = entry.Value;
  }
  return value;
}

// The last behaviour of the unit that matches; none.
template <typename Match>
const sim::UnitBehavior* LastBehaviour(const sim::Frame& frame, const sim::Unit& unit, Match&& match) {
  lockstep::FrameListView<sim::UnitBehavior> list;
  if (unit.Behaviors.IsNone() || !frame.Heap().TryView(unit.Behaviors, list)) return nullptr;
  // The condition tests and then decrements, so a count of 3 visits 2, 1 and 0, and an empty list
  // visits nothing. The returned pointer refers to the list element itself and should not be kept
  // beyond the use of this frame.
  for (std::int32_t i = list.Count(); i-- > 0;) {
    if (match(list[i])) return &list[i];
  }
  return nullptr;
}

lockstep::FrameListView<sim::TargetEffect> EffectsOf(const sim::Frame& frame, lockstep::ListPtr<sim::TargetEffect> effects) {
  lockstep::FrameListView<sim::TargetEffect> view;
  // The result of TryView is dropped on purpose: on failure the view is taken as it is, and with
  // no elements the damage loop simply adds nothing.
  if (!effects.IsNone()) static_cast<void>(frame.Heap().TryView(effects, view));
  return view;
}

// Folds an empty name and a missing entry into one null result, so callers need a single test
// before reading values.
const sim::IConfiguration* NodeOf(const sim::IConfiguration& tree, const std::string& name) {
  const sim::IConfiguration* node = nullptr;
  if (name.empty() || !tree.TryGetValue(name, node)) return nullptr;
  return node;
}

// Running totals over all damage effects of one attack. Type stays None until an effect's
// configuration names a damage type.
struct SettingsDamage {
  FixedPoint Min{};
  FixedPoint Max{};
  IngameInfoDamageType Type = IngameInfoDamageType::None;
};

// The damage a list of target-effect prototypes deals by the configuration node of their attack.
SettingsDamage DamageFromSettings(const std::vector<sim::TargetEffect_Prototype>& effects, const sim::IConfiguration& node, std::int32_t level) {
  SettingsDamage damage;
  for (const sim::TargetEffect_Prototype& effect : effects) {
    if (effect.Tag != "DAMAGE") continue;
    // An effect without an id of its own reads the node called "damage".
    const sim::IConfiguration* values = NodeOf(node, effect.Damage.Id.empty() ? std::string("damage") : effect.Damage.Id);
    if (values == nullptr) continue;
    FixedPoint value{};
    // Each key is optional, and a missing one leaves its sum unchanged. Two effects of 4 to 6 and
    // 1 to 2 add up to 5 to 8.
    if (values->TryGetValue("minDamage", level, value)) damage.Min += value;
    if (values->TryGetValue("maxDamage", level, value)) damage.Max += value;
    sim::EDamageType type{};
    if (values->TryGetValue("damageType", level, type)) damage.Type = IngameInfoSystem::MergeDamageType(damage.Type, type);
  }
  return damage;
}

}  // namespace

// Stat line.

void IngameInfoStatView::Show(const IngameInfoStatData& stat) {
  // A line has two text fields: damage types are written to the one for words, all other stats to
  // the one for numbers. The unused field is switched off because lines are reused for different
  // stats.
  Owner()->SetActive(true);
  if (engine::Image* image = icon.Get()) image->sprite = Icons().GetSprite(stat.type);
  const bool isName = stat.type == StatType::DamageType;
  engine::Text* shown = isName ? text.Get() : value.Get();
  engine::Text* other = isName ? value.Get() : text.Get();
  if (shown != nullptr) {
    shown->Owner()->SetActive(true);
    shown->SetText(stat.value);
  }
  if (other != nullptr) other->Owner()->SetActive(false);
}

// Changes the number only and leaves icon and visibility as Show set them. Damage type lines are
// skipped, since their word stands in the other text field.
void IngameInfoStatView::Refresh(const IngameInfoStatData& stat) {
  if (stat.type == StatType::DamageType) return;
  if (engine::Text* number = value.Get()) number->SetText(stat.value);
}

void IngameInfoStatView::Hide() { Owner()->SetActive(false); }

// View.

void IngameInfoView::Initialize() { Hide(); }

// Reads the content object's own active flag, which SetContentShown sets; a missing content object
// counts as hidden.
bool IngameInfoView::IsVisible() const {
  const engine::SceneObject* panel = content.Get();
  return panel != nullptr && panel->ActiveSelf();
}

// Show and Hide both end here, which keeps the animator's flag and the content's active state in
// step.
void IngameInfoView::SetContentShown(bool shown) {
  if (engine::Animator* panelAnimator = animator.Get()) panelAnimator->SetBool(ShowParameter, shown);
  if (engine::SceneObject* panel = content.Get()) panel->SetActive(shown);
}

void IngameInfoView::SetTexts(const IngameInfoData& data) {
  if (engine::Text* titleText = title.Get()) titleText->SetText(data.name);
  if (engine::Text* text = description.Get()) {
    text->SetText(data.description);
    // Set on every call because one text object serves all panel types; otherwise the centring of
    // the sell panel would carry over to the next one.
    text->alignment = data.type == IngameInfoType::TowerSell ? engine::TextAlignment::Center : engine::TextAlignment::TopLeft;
  }
}

void IngameInfoView::SortStats(const IngameInfoData& data) {
  // Sorts a copy, so the record keeps the order in which stats were added. The sort is stable:
  // lines that StatsComparison holds equal stay in that order.
  sorted_ = data.stats;
  std::stable_sort(sorted_.begin(), sorted_.end(), &IngameInfoView::StatsComparison);
}

void IngameInfoView::ShowPortrait(const IngameInfoData& data) {
  // A sprite takes precedence over a clip, and a clip counts only together with its animation
  // settings. With neither, the whole portrait container is switched off.
  const bool hasSprite = !data.sprite.empty();
  const bool hasClip = !hasSprite && !data.swfClip.empty() && data.animationSettingsAsset != nullptr;
  if (engine::SceneObject* portrait = portraitContainer.Get()) portrait->SetActive(hasSprite || hasClip);
  if (engine::Image* portraitImage = image.Get()) {
    portraitImage->Owner()->SetActive(hasSprite);
    if (hasSprite) portraitImage->sprite = data.sprite;
  }
  SwfUIAnimation* live = swfUIAnimation.Get();
  if (live == nullptr) return;
  // The clip object is switched before the early return, so a clip left from the previous unit
  // disappears when the new portrait is a sprite or nothing.
  live->Owner()->SetActive(hasClip);
  if (!hasClip) return;
  ConfigureClipSettings(*live, *data.animationSettingsAsset);
  const SwfClipAsset* clip = ViewLooks::Global().Clip(data.swfClip);
  // Uses the clip's "Info" sequence where it has one; an unknown clip or one without it falls back
  // to the walk sequence.
  const std::string sequence = clip != nullptr && clip->Find("Info") != nullptr ? "Info" : "Walk1_1";
  if (engine::VectorAnimationPlayer* player = live->clip.Get()) player->Play(sequence);
  // The attach points are refreshed after the sequence has been started and before one is read, so
  // the offset below belongs to the pose now shown.
  live->RefreshAttatchPoints();
  const engine::Vector3 target = live->GetAttachPointPosition(static_cast<std::int32_t>(sim::EAttachPoint::Target));
  // Moves the clip vertically by the opposite of its target point: a target at y 40 puts the
  // object at y -40. The x position is reset and z is kept.
  live->Owner()->localPosition = {0, -target.y, live->Owner()->localPosition.z};
}

void IngameInfoView::Show(const IngameInfoData& data) {
  // Only the address is kept, so the record must outlive its use here. The system passes its own
  // member, which it later changes in place.
  _data = &data;
  // Going back to the hidden state first lets the show flag set at the end take effect from there,
  // even when the panel is already open for another entity. HasState keeps an animator without
  // that state from being told to play it.
  if (engine::Animator* panelAnimator = animator.Get(); panelAnimator != nullptr && panelAnimator->HasState(HiddenState)) {
    panelAnimator->Play(HiddenState);
  }
  SetTexts(data);
  // Sell and skill panels pass level -1, which hides the level badge; the other panels raise a
  // level of 0 to 1 before it gets here.
  if (engine::SceneObject* container = levelContainer.Get()) container->SetActive(data.level > 0);
  if (DropShadowText* levelText = level.Get(); levelText != nullptr && data.level > 0) levelText->SetText(std::to_string(data.level));
  ShowPortrait(data);
  if (engine::SceneObject* container = statsContainer.Get()) container->SetActive(!data.stats.empty());
  if (engine::Image* background = unitsBackground.Get()) background->Owner()->SetActive(data.type == IngameInfoType::Unit);
  // For spells the same sprite fills this background as well as the portrait.
  if (engine::Image* background = spellsBackground.Get()) {
    const bool spell = data.type == IngameInfoType::Spell;
    background->Owner()->SetActive(spell);
    if (spell) background->sprite = data.sprite;
  }
  SortStats(data);
  // Lines are hidden first because a previous panel may have used more of them. Without stats this
  // can be skipped, as the container around them is already off.
  if (!sorted_.empty()) {
    for (const engine::Ref<IngameInfoStatView>& view : stats) {
      if (IngameInfoStatView* line = view.Get()) line->Hide();
    }
    // Bounded by both lists: with six stats and four line views, the first four in sorted order
    // are shown.
    for (std::size_t i = 0; i < sorted_.size() && i < stats.size(); ++i) {
      if (IngameInfoStatView* line = stats[i].Get()) line->Show(sorted_[i]);
    }
  }
  if (HealthBarHudView* bar = healthBar.Get()) {
    bar->Owner()->SetActive(data.healthBar.enabled);
    // The bar is filled at once, so it doesn't show the previous unit's health until the next
    // LateUpdate.
    if (data.healthBar.enabled) bar->UpdateHealth(data.healthBar.currentHealth, data.healthBar.maxHealth);
  }
  SetContentShown(true);
  // The layout waits for LateUpdate, when all the activations above are done, and then runs once
  // however often Show was called.
  rebuildLayout_ = true;
}

// Updates an open panel in place: texts, numbers and health change, while the animation, portrait
// and layout are left alone. Null is ignored and keeps the record shown so far.
void IngameInfoView::RefreshInfo(const IngameInfoData* data) {
  if (data == nullptr) return;
  _data = data;
  SetTexts(*data);
  SortStats(*data);
  for (std::size_t i = 0; i < sorted_.size() && i < stats.size(); ++i) {
    if (IngameInfoStatView* line = stats[i].Get()) line->Refresh(sorted_[i]);
  }
  RefreshHealth();
}

// Reads again through the stored pointer, so the system only has to write the new health into its
// record before calling. Before the first Show there is no record and nothing happens.
void IngameInfoView::RefreshHealth() {
  if (_data == nullptr || !_data->healthBar.enabled) return;
  if (HealthBarHudView* bar = healthBar.Get()) bar->UpdateHealth(_data->healthBar.currentHealth, _data->healthBar.maxHealth);
}

void IngameInfoView::Hide() { SetContentShown(false); }

void IngameInfoView::LateUpdate() {
  if (!rebuildLayout_) return;
  // Cleared before the layout runs, so one request leads to one layout pass even when no layout
  // group is set.
  rebuildLayout_ = false;
  if (engine::HorizontalOrVerticalLayoutGroup* layout = statsLayout.Get()) layout->Layout();
}

// System: life.

IngameInfoSystem::~IngameInfoSystem() {
  // The dispatcher's handler captures this object, so it has to be removed before the object goes
  // away. The flag skips the call when Start never ran.
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
}

void IngameInfoSystem::Start() {
  // Puts the panel into its hidden state, so nothing is on screen until the first selection.
  if (IngameInfoView* view = FindView()) view->Initialize();
  // Registered with this object as the key, which the destructor uses to remove it. The
  // subscription lasts through OnDisable, unlike the client event connections.
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnBuffAddedOrRemoved>(
      this, [this](const sim::EventOnBuffAddedOrRemoved& event) { OnBuffAddedOrRemoved(event); });
  subscribed_ = true;
}

// Caches the view and searches the scene again only while the cached reference is empty. Handlers
// call it first, and LateUpdate uses the cache alone to avoid a search each frame.
IngameInfoView* IngameInfoSystem::FindView() {
  if (_view.Get() == nullptr) _view = engine::Engine::Get().FindObjectOfType<IngameInfoView>(true);
  return _view.Get();
}

void IngameInfoSystem::OnEnable() { Subscribe(); }
void IngameInfoSystem::OnDisable() { Unsubscribe(); }

void IngameInfoSystem::Subscribe() {
  // Guards against connecting twice, which would run each handler twice for one event.
  if (listening_) return;
  ClientEvents* events = ClientEvents::Instance();
  events->EventSelectOnEnd.Connect(Signal<EntityHandle>::Bind(this, &IngameInfoSystem::OnEntitySelect));
  events->EventUnselect.Connect(Signal<EntityHandle>::Bind(this, &IngameInfoSystem::OnEntityUnselect));
  events->EventUnselectAll.Connect(Signal<>::Bind(this, &IngameInfoSystem::OnUnselectAll));
  events->EventQuickMenuActionSelect.Connect(Signal<QuickMenu*, QuickMenuAction*>::Bind(this, &IngameInfoSystem::OnQuickMenuActionSelect));
  events->EventSpellSelect.Connect(Signal<const authoring::PowerSettingsAsset*>::Bind(this, &IngameInfoSystem::OnSpellSelect));
  events->EventSpellUnselect.Connect(Signal<const authoring::PowerSettingsAsset*>::Bind(this, &IngameInfoSystem::OnSpellUnselect));
  events->EventHideHud.Connect(Signal<>::Bind(this, &IngameInfoSystem::HideInfo));
  // The hub is remembered so that Unsubscribe disconnects from this very instance, whatever
  // Instance() returns by then.
  events_ = events;
  listening_ = true;
}

void IngameInfoSystem::Unsubscribe() {
  // The state is reset before the null test, so a later OnEnable can subscribe again even when the
  // old hub is already gone.
  listening_ = false;
  ClientEvents* events = events_.Get();
  events_ = nullptr;
  if (events == nullptr) return;
  // The bindings are built anew here, so object and method must be the same as in Subscribe. A
  // handler added there needs its counterpart in this list.
  events->EventSelectOnEnd.Disconnect(Signal<EntityHandle>::Bind(this, &IngameInfoSystem::OnEntitySelect));
  events->EventUnselect.Disconnect(Signal<EntityHandle>::Bind(this, &IngameInfoSystem::OnEntityUnselect));
  events->EventUnselectAll.Disconnect(Signal<>::Bind(this, &IngameInfoSystem::OnUnselectAll));
  events->EventQuickMenuActionSelect.Disconnect(Signal<QuickMenu*, QuickMenuAction*>::Bind(this, &IngameInfoSystem::OnQuickMenuActionSelect));
  events->EventSpellSelect.Disconnect(Signal<const authoring::PowerSettingsAsset*>::Bind(this, &IngameInfoSystem::OnSpellSelect));
  events->EventSpellUnselect.Disconnect(Signal<const authoring::PowerSettingsAsset*>::Bind(this, &IngameInfoSystem::OnSpellUnselect));
  events->EventHideHud.Disconnect(Signal<>::Bind(this, &IngameInfoSystem::HideInfo));
}

void IngameInfoSystem::Disable() {
  // From here on the select, quick menu, spell select and buff handlers return early, while the
  // unselect handlers can still hide the panel. Nothing in the system's methods here clears the
  // flag.
  _disabled = true;
  if (IngameInfoView* view = _view.Get(); view != nullptr && view->IsVisible()) view->Hide();
}

// System: triggers.

void IngameInfoSystem::ShowOrHide(bool built) {
  // Uses the view without a null test, so callers must have got one from FindView first.
  if (built) {
    _view->Show(_data);
  } else {
    _view->Hide();
  }
}

void IngameInfoSystem::OnEntitySelect(EntityHandle entity) {
  if (FindView() == nullptr || _disabled) return;
  // Stored before the data are built so that later buff events can be matched to it. If building
  // fails, HideInfo clears it again.
  _selectedEntity = entity;
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame != nullptr && SetData(*frame, entity)) {
    _view->Show(_data);
  } else {
    HideInfo();
  }
}

// The argument is ignored: unselecting any entity closes the panel.
void IngameInfoSystem::OnEntityUnselect(EntityHandle) {
  if (FindView() != nullptr) HideInfo();
}

void IngameInfoSystem::OnUnselectAll() {
  if (FindView() != nullptr) HideInfo();
}

void IngameInfoSystem::OnQuickMenuActionSelect(QuickMenu*, QuickMenuAction* action) {
  if (FindView() == nullptr || _disabled) return;
  const QuickMenuActionState* state = action != nullptr ? action->ActionData() : nullptr;
  const sim::Frame* frame = VeyBehaviour::Frame();
  const QuickMenuSystem* menus = QuickMenuSystem::Instance();
  // Upgrade, sell and skill panels describe the entity the menu is open on; the build panel needs
  // only the action's index.
  const EntityHandle entity = menus != nullptr ? menus->CurrentEntity() : EntityHandle::None;
  // Stays false for a missing action or frame and for other action types, so the panel is hidden
  // instead of showing the previous action's text.
  bool built = false;
  if (state != nullptr && frame != nullptr) {
    switch (state->actionType) {
      case QuickMenuActionType::Tower:
        built = SetBuildData(*frame, state->actionIndex);
        break;
      case QuickMenuActionType::Upgrade:
        built = SetUpgradeData(*frame, entity);
        break;
      case QuickMenuActionType::Sell:
        built = SetSellData(*frame, entity);
        break;
      case QuickMenuActionType::UnlockSkill:
        built = SetTowerSkillData(*frame, entity, state->actionIndex);
        break;
      default:
        break;
    }
  }
  ShowOrHide(built);
}

void IngameInfoSystem::OnSpellSelect(const authoring::PowerSettingsAsset* settings) {
  if (_disabled) return;
  IngameInfoView* view = FindView();
  const sim::Frame* frame = VeyBehaviour::Frame();
  const bool built = settings != nullptr && frame != nullptr && SetSpellData(*frame, *settings);
  // The record is filled even without a view; only the drawing depends on one.
  if (view != nullptr) ShowOrHide(built);
}

void IngameInfoSystem::OnSpellUnselect(const authoring::PowerSettingsAsset*) {
  if (IngameInfoView* view = FindView()) view->Hide();
}

void IngameInfoSystem::HideInfo() {
  if (IngameInfoView* view = FindView()) view->Hide();
  // Clearing both handles keeps later buff events and health updates from working on the entity of
  // a closed panel.
  _entity = EntityHandle::None;
  _selectedEntity = EntityHandle::None;
}

void IngameInfoSystem::OnBuffAddedOrRemoved(const sim::EventOnBuffAddedOrRemoved& event) {
  if (FindView() == nullptr || _disabled) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  // Both handles must still exist in the current frame before they are compared. Events for
  // entities other than the selected one are ignored.
  if (frame == nullptr || !Exists(*frame, event.entity) || !Exists(*frame, _selectedEntity) || event.entity != _selectedEntity) return;
  // Rebuilds the whole record, because a buff can change damage and resistances, but refreshes the
  // view in place so that the opening animation doesn't start over.
  if (SetData(*frame, _selectedEntity)) _view->RefreshInfo(&_data);
}

void IngameInfoSystem::LateUpdate() {
  IngameInfoView* view = _view.Get();
  // Health is polled only while it can be seen: towers, spells and sell panels leave the bar
  // disabled and stop here.
  if (view == nullptr || !view->IsVisible() || !_data.healthBar.enabled) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  // When the entity is gone the bar keeps its last values; closing the panel is left to the
  // unselect events.
  if (frame == nullptr || !Exists(*frame, _entity)) return;
  if (const auto* health = frame->Entities().TryGet<sim::Health>(_entity)) {
    _data.healthBar.Set(health->CurrentHealth.ToFloat(), health->MaxHealth.ToFloat());
  }
  view->RefreshHealth();
}

// System: content.

void IngameInfoSystem::Begin(IngameInfoType type, std::string name, std::string description, std::string sprite, std::int32_t level) {
  // The record is reused for all panels, so what isn't passed in is cleared below. Without that,
  // the clip, health bar or stat lines of the previous panel would appear in the new one. Stats
  // must therefore be added after this call.
  _data.type = type;
  _data.name = std::move(name);
  _data.description = std::move(description);
  _data.sprite = std::move(sprite);
  _data.level = level;
  _data.swfClip.clear();
  _data.animationSettingsAsset = nullptr;
  _data.healthBar.Clear();
  _data.stats.clear();
}

// The sorting orders in use are 0 for damage, 1 for its type and 2 for health, attack speed and
// resistances, so callers may add lines in any sequence.
void IngameInfoSystem::AddStat(StatType type, std::string value, std::int32_t sortingOrder) {
  _data.stats.push_back({type, std::move(value), sortingOrder});
}

// Levels 0 and 1 both read "I", 2 reads "II" and anything above reads "III".
std::string IngameInfoSystem::GetTowerName(const std::string& name, std::int32_t upgradeLevel) {
  if (upgradeLevel < 2) return name + " I";
  if (upgradeLevel == 2) return name + " II";
  return name + " III";
}

// None gives an empty string; callers test for None beforehand and add no line at all.
std::string IngameInfoSystem::GetDamageTypeStr(IngameInfoDamageType type) {
  switch (type) {
    case IngameInfoDamageType::Physical:
      return Localization::GetLocalizedString("CARD_STAT_DAMAGE_TYPE_PHYSICAL");
    case IngameInfoDamageType::Magic:
      return Localization::GetLocalizedString("CARD_STAT_DAMAGE_TYPE_MAGIC");
    case IngameInfoDamageType::True:
      return Localization::GetLocalizedString("CARD_STAT_DAMAGE_TYPE_TRUE");
    case IngameInfoDamageType::Artillery:
      return Localization::GetLocalizedString("CARD_STAT_DAMAGE_TYPE_ARTILLERY");
    case IngameInfoDamageType::ArtilleryMagic:
      return Localization::GetLocalizedString("CARD_STAT_DAMAGE_TYPE_ARTILLERY_MAGIC");
    default:
      return {};
  }
}

// Folds the effects of one attack into a single label, and the order matters. Physical then True
// becomes Artillery, and a further Magic makes it ArtilleryMagic; Physical then Magic stays
// Physical. Magic and ArtilleryMagic absorb whatever follows, and None takes the type of the first
// effect.
IngameInfoDamageType IngameInfoSystem::MergeDamageType(IngameInfoDamageType current, sim::EDamageType effectType) {
  using T = IngameInfoDamageType;
  switch (current) {
    case T::Physical:
      return effectType == sim::EDamageType::True ? T::Artillery : T::Physical;
    case T::Magic:
      return T::Magic;
    case T::True:
      return effectType == sim::EDamageType::Physical ? T::Artillery : T::True;
    case T::Artillery:
      return effectType == sim::EDamageType::Magic ? T::ArtilleryMagic : T::Artillery;
    case T::ArtilleryMagic:
      return T::ArtilleryMagic;
    default:
      return ToInfoType(effectType);
  }
}

std::string IngameInfoSystem::GetDamageStr(FixedPoint min, FixedPoint max) {
  // Empty text means the attack deals no damage, and callers then leave out the damage line and
  // its type line.
  if (max <= FixedPoint::Zero()) return {};
  const std::int64_t shownMin = (min * IngameHealthDisplayMultiplier).RoundToInt();
  const std::int64_t shownMax = (max * IngameHealthDisplayMultiplier).RoundToInt();
  // Compared after scaling and rounding, so a range that rounds to equal ends shows one number: 12
  // and 18 give "12-18", 12 and 12 give "12".
  if (shownMin >= shownMax) return std::to_string(shownMax);
  return std::to_string(shownMin) + "-" + std::to_string(shownMax);
}

std::string IngameInfoSystem::GetDamageStr(const sim::Frame& frame, EntityHandle source, const lockstep::FrameListView<sim::TargetEffect>& effects,
                                           IngameInfoDamageType& damageType) {
  // Reset first because the caller's variable may be carried over from an earlier attack and would
  // otherwise be merged in.
  damageType = IngameInfoDamageType::None;
  FixedPoint min{};
  FixedPoint max{};
  for (const sim::TargetEffect& effect : effects) {
    const sim::TargetEffect_Damage* damage = effect.TryDamage();
    // Effects that aren't damage are passed over and affect neither the sums nor the type.
    if (damage == nullptr) continue;
    min += damage->MinDamage;
    max += damage->MaxDamage;
    damageType = MergeDamageType(damageType, damage->DamageType);
  }
  if (const auto* stats = frame.Entities().TryGet<sim::UnitStats>(source)) {
    // The damage stat is a factor: 2 to 4 with a final value of 1.5 becomes 3 to 6. A source
    // without stats keeps the plain sums.
    min *= stats->Damage.FinalValue;
    max *= stats->Damage.FinalValue;
  }
  const lockstep::PlayerIndex owner = sim::EntityExtensions::Owner(source, frame);
  const sim::Player* player = owner.IsValid() ? sim::rules::PlayerOf(frame, owner) : nullptr;
  // For a bot's hero or tower the wave multiplier of its difficulty is divided out, so 30 at a
  // multiplier of 1.5 counts as 20. Other units keep a multiplier of 1.
  if (player != nullptr && player->IsBot) {
    if (const sim::BotDifficulty* difficulty = BotDifficultyOf(frame, owner)) {
      const auto* unit = frame.Entities().TryGet<sim::Unit>(source);
      FixedPoint multiplier = FixedPoint::OneValue();
      if (unit != nullptr && unit->IsHero()) {
        multiplier = AtCurrentWave(frame, difficulty->HeroDamageMultiplierByWave);
      } else if (unit != nullptr && unit->IsTower()) {
        multiplier = AtCurrentWave(frame, difficulty->TowersDamageMultiplierByWave);
      }
      // Zero comes back when no table entry applies to the current wave; dividing by it has to be
      // avoided, so the sums then stay as they are.
      if (multiplier != FixedPoint::Zero()) {
        min /= multiplier;
        max /= multiplier;
      }
    }
  }
  return GetDamageStr(min, max);
}

const sim::UnitBehavior_Ability_Prototype* IngameInfoSystem::GetBasicAttackPrototype(const std::vector<sim::UnitBehavior_Ability_Prototype>& abilities,
                                                                                     bool& isRanged) {
  // Searches from the end, as the live look-up does, and gives ranged attacks precedence over
  // later ones that aren't. Unnamed abilities are skipped because the name is the key of their
  // configuration node.
  for (auto it = abilities.rbegin(); it != abilities.rend(); ++it) {
    if (static_cast<sim::EAbilityType>(it->Type) == sim::EAbilityType::BasicAttack &&
        static_cast<sim::EAbilityTargetType>(it->TargetType) == sim::EAbilityTargetType::Ranged && !it->Name.empty()) {
      isRanged = true;
      return &*it;
    }
  }
  // No named ranged attack exists at this point, so whatever the second pass finds is shown as
  // melee. The flag is false as well when nothing is found.
  isRanged = false;
  for (auto it = abilities.rbegin(); it != abilities.rend(); ++it) {
    if (static_cast<sim::EAbilityType>(it->Type) == sim::EAbilityType::BasicAttack && !it->Name.empty()) return &*it;
  }
  return nullptr;
}

const sim::UnitBehavior_Prototype* IngameInfoSystem::GetBasicStoreProjectilesAttackPrototype(const std::vector<sim::UnitBehavior_Prototype>& behaviors,
                                                                                             bool& isRanged) {
  // The last behaviour with a named store-projectiles part wins; the name is needed to find its
  // configuration node. The result points into the list passed in.
  for (auto it = behaviors.rbegin(); it != behaviors.rend(); ++it) {
    if (!it->StoreProjectiles.Name.empty()) {
      isRanged = true;
      return &*it;
    }
  }
  isRanged = false;
  return nullptr;
}

const sim::UnitBehavior_Prototype* IngameInfoSystem::GetBasicRayFollowAttackPrototype(const std::vector<sim::UnitBehavior_Prototype>& behaviors,
                                                                                      bool& isRanged) {
  // Same search for the ray-follow part, again from the end and only where it has a name.
  for (auto it = behaviors.rbegin(); it != behaviors.rend(); ++it) {
    if (!it->RayFollow.Name.empty()) {
      isRanged = true;
      return &*it;
    }
  }
  isRanged = false;
  return nullptr;
}

void IngameInfoSystem::AddLiveAttack(const sim::Frame& frame, EntityHandle source, const sim::Unit& unit, bool isTower) {
  IngameInfoDamageType type = IngameInfoDamageType::None;
  const auto addDamage = [&](lockstep::ListPtr<sim::TargetEffect> effects, StatType line) {
    // Also writes the attack's damage type, which the type line below depends on, so the text has
    // to be built first.
    const std::string text = GetDamageStr(frame, source, EffectsOf(frame, effects), type);
    if (text.empty()) return;
    AddStat(line, text, 0);
    if (type != IngameInfoDamageType::None) AddStat(StatType::DamageType, GetDamageTypeStr(type), 1);
  };
  // The first attack of these kinds the unit has, searched from its last behaviour: its damage
  // and, for a tower, its attack speed.
  const auto attack = [&](auto partOf, StatType damageLine, StatType speedLine) {
    const sim::UnitBehavior* found = LastBehaviour(frame, unit, [&](const sim::UnitBehavior& b) { return partOf(b) != nullptr; });
    if (found == nullptr) return false;
    const auto* part = partOf(*found);
    addDamage(part->TargetEffects, damageLine);
    // The speed line shows the cooldown in seconds, so a smaller number means a faster attack.
    // Units and barrack soldiers get no such line.
    if (isTower) AddStat(speedLine, Seconds(part->Cooldown), 2);
    return true;
  };
  // Builds the matcher for basic attacks: with true it accepts ranged ones only, with false any
  // target type.
  const auto basic = [](bool rangedOnly) {
    return [rangedOnly](const sim::UnitBehavior& b) -> const sim::UnitBehavior_Ability* {
      const auto* ability = b.TryAbility();
      const bool matches = ability != nullptr && ability->Type == sim::EAbilityType::BasicAttack &&
                           (!rangedOnly || ability->TargetType == sim::EAbilityTargetType::Ranged);
      return matches ? ability : nullptr;
    };
  };
  const auto store = [](const sim::UnitBehavior& b) -> const sim::UnitBehavior_StoreProjectiles* {
    const auto* part = b.TryStoreProjectiles();
    return part != nullptr && part->TargetType == sim::EAbilityTargetType::Ranged ? part : nullptr;
  };
  const auto ray = [](const sim::UnitBehavior& b) -> const sim::UnitBehavior_RayFollow* {
    const auto* part = b.TryRayFollow();
    return part != nullptr && part->TargetType == sim::EAbilityTargetType::Ranged ? part : nullptr;
  };
  // The chain stops at the first kind of attack the unit has, even if that attack deals no damage
  // and adds no damage line. Since ranged basic attacks are tried first, the last step only ever
  // meets those that aren't ranged, which is why it uses the melee lines.
  static_cast<void>(attack(basic(true), StatType::DamageRanged, StatType::AttackSpeedRanged) ||
                    attack(store, StatType::DamageRanged, StatType::AttackSpeedRanged) ||
                    attack(ray, StatType::DamageRanged, StatType::AttackSpeedRanged) ||
                    attack(basic(false), StatType::DamageMelee, StatType::AttackSpeedMelee));
}

bool IngameInfoSystem::SetData(const sim::Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  const auto* unit = store.TryGet<sim::Unit>(entity);
  // All refusals stand before Begin, so a false result leaves the record untouched.
  if (unit == nullptr || unit->UnitType == sim::EUnitType::Holder || !unit->Settings.IsValid()) return false;
  const authoring::HudDataSettingsAsset* hud = HudOfUnit(frame, unit->Settings.Id);
  if (hud == nullptr) return false;
  const bool isTower = unit->UnitType == sim::EUnitType::Tower;
  const bool isHero = unit->UnitType == sim::EUnitType::Unit && unit->IsHero();
  // A level of 0 is shown as 1. Only towers get the numeral for their upgrade level added to the
  // name.
  Begin(isTower ? IngameInfoType::Tower : isHero ? IngameInfoType::Hero : IngameInfoType::Unit,
        isTower ? GetTowerName(hud->GetName(), unit->UpgradeLevel) : hud->GetName(), hud->GetShortDescription(), hud->Sprite,
        unit->Level == 0 ? 1 : unit->Level);

  if (unit->UnitType == sim::EUnitType::Unit) {
    const auto* settings = frame.Assets().Get<sim::UnitSettings>(unit->Settings);
    const auto* health = store.TryGet<sim::Health>(entity);
    if (health != nullptr && settings != nullptr && settings->HasHealth) {
      // Remembers whose health LateUpdate has to poll; this is set only for units whose settings
      // give them health.
      _entity = entity;
      _data.healthBar.Set(health->CurrentHealth.ToFloat(), health->MaxHealth.ToFloat());
    }
    // The clip stands in for a missing sprite. The settings of the entity's live animator, when
    // valid, take the place of those in the unit settings.
    if (_data.sprite.empty() && settings != nullptr && settings->AnimationSettings.IsValid()) {
      lockstep::AssetId animation = settings->AnimationSettings.Id;
      if (const auto* animator = store.TryGet<sim::Animator>(entity); animator != nullptr && animator->AnimationSettings.IsValid()) {
        animation = animator->AnimationSettings.Id;
      }
      const auto* asset = authoring::AnimationSettingsAssetExts::GetEngineAsset(frame.Assets().Find(animation), Wrappers(frame));
      if (asset != nullptr && !asset->swfAsset.empty()) {
        _data.swfClip = asset->swfAsset;
        _data.animationSettingsAsset = asset;
      }
    }
  }

  // A barrack is described by its first soldier.
  EntityHandle described = entity;
  const sim::Unit* describedUnit = unit;
  const auto* tower = store.TryGet<sim::Tower>(entity);
  const auto* barrack = store.TryGet<sim::TowerBarrack>(entity);
  if (isTower && tower != nullptr && tower->TowerType == sim::TowerType::Barrack && barrack != nullptr) {
    lockstep::FrameListView<EntityHandle> soldiers;
    if (!barrack->Soldiers.IsNone() && frame.Heap().TryView(barrack->Soldiers, soldiers) && soldiers.Count() > 0) {
      const EntityHandle soldier = soldiers[0];
      // Shows the soldier's maximum health, since the panel describes the barrack's troops and not
      // the state of this one soldier.
      if (const auto* health = store.TryGet<sim::Health>(soldier)) AddStat(StatType::Health, Tenfold(health->MaxHealth), 2);
      if (const auto* soldierUnit = store.TryGet<sim::Unit>(soldier)) {
        // Handle and unit change together, because the attack is read from the unit and its damage
        // factor from the handle. A barrack without soldiers goes on describing itself.
        described = soldier;
        describedUnit = soldierUnit;
      }
    }
  }
  // The tower flag follows the described unit, so a barrack shown by its soldier gets no attack
  // speed line.
  AddLiveAttack(frame, described, *describedUnit, describedUnit->UnitType == sim::EUnitType::Tower);

  if (describedUnit->UnitType == sim::EUnitType::Unit) {
    if (const auto* resistances = store.TryGet<sim::Resistances>(entity)) {
      const FixedPoint physical = ResistanceOf(frame, entity, *resistances, sim::EDamageType::Physical);
      const FixedPoint magic = ResistanceOf(frame, entity, *resistances, sim::EDamageType::Magic);
      // At most one resistance is shown, the larger one, and a tie goes to armour: magic 40 with
      // physical 30 shows only 40% magic, 30 with 30 shows 30% armour. When neither is above zero
      // no line is added.
      if (magic > FixedPoint::Zero() && magic > physical) {
        AddStat(StatType::MagicResistance, std::to_string(magic.RoundToInt()) + "%", 2);
      } else if (physical > FixedPoint::Zero()) {
        AddStat(StatType::Armor, std::to_string(physical.RoundToInt()) + "%", 2);
      }
    }
  }
  return true;
}

void IngameInfoSystem::SetTowerStats(const sim::Frame& frame, const sim::TowerSettings& settings, std::int32_t upgradeLevel) {
  const lockstep::AssetDatabase& assets = frame.Assets();
  const sim::UpgradeUnitSettings* upgrade = nullptr;
  sim::AssetRefConfigurationSettings configuration = settings.ConfigurationAsset;
  if (upgradeLevel > 1 && !settings.UpgradeSettings.empty()) {
    // Upgrade entries begin with level 2: level 2 takes entry 0 and level 3 entry 1, while higher
    // levels stay on the last entry. The test above rules out an empty list, for which the size
    // minus one would wrap around.
    const std::size_t index = std::min(static_cast<std::size_t>(upgradeLevel - 2), settings.UpgradeSettings.size() - 1);
    upgrade = &settings.UpgradeSettings[index];
    configuration = upgrade->Configuration;
  }
  const std::vector<sim::UnitBehavior_Ability_Prototype>* abilities = &settings.Abilities;
  const bool isBarrack = settings.IsTowerBarrack && settings.TowerType == sim::TowerType::Barrack;
  if (isBarrack) {
    if (const auto* soldier = assets.Get<sim::UnitSettings>(settings.TowerBarrack.Unit)) {
      // A barrack fights through its soldiers, so their abilities and configuration replace the
      // tower's own. A soldier configuration named by the upgrade goes before the soldier's
      // default.
      abilities = &soldier->Abilities;
      configuration = soldier->ConfigurationAsset;
      if (upgrade != nullptr && upgrade->Barrack.SoldierConfiguration.IsValid()) configuration = upgrade->Barrack.SoldierConfiguration;
    }
  }
  // Without a configuration the panel still appears with its texts, only without stat lines.
  if (!configuration.IsValid()) return;
  const auto* tree = assets.Get<sim::ConfigurationSettings>(configuration);
  if (tree == nullptr) return;
  const sim::IConfiguration& root = tree->Value;
  // Taken from the record, so Begin must have run with the card's or unit's level before this
  // method.
  const std::int32_t level = _data.level;
  if (isBarrack) {
    FixedPoint health{};
    if (root.TryGetValue("health", level, health)) AddStat(StatType::Health, Tenfold(health), 2);
  }
  const auto addLines = [&](const std::vector<sim::TargetEffect_Prototype>& effects, const sim::IConfiguration& node, bool isRanged) {
    const SettingsDamage damage = DamageFromSettings(effects, node, level);
    const std::string text = GetDamageStr(damage.Min, damage.Max);
    // The type line is added only along with a damage line; the cooldown below is independent of
    // both.
    if (!text.empty()) {
      AddStat(isRanged ? StatType::DamageRanged : StatType::DamageMelee, text, 0);
      if (damage.Type != IngameInfoDamageType::None) AddStat(StatType::DamageType, GetDamageTypeStr(damage.Type), 1);
    }
    FixedPoint cooldown{};
    // Left out for barracks, as in the live panel.
    if (!isBarrack && node.TryGetValue("cooldown", level, cooldown)) {
      AddStat(isRanged ? StatType::AttackSpeedRanged : StatType::AttackSpeedMelee, Seconds(cooldown), 2);
    }
  };
  bool isRanged = false;
  if (const auto* basic = GetBasicAttackPrototype(*abilities, isRanged)) {
    if (const sim::IConfiguration* node = NodeOf(root, basic->Name)) addLines(basic->TargetEffects, *node, isRanged);
    // A basic attack ends the search even when its configuration node is missing; the other two
    // kinds are consulted only for towers without one.
    return;
  }
  if (const auto* store = GetBasicStoreProjectilesAttackPrototype(settings.UnitBehaviors, isRanged)) {
    if (const sim::IConfiguration* node = NodeOf(root, store->StoreProjectiles.Name)) addLines(store->StoreProjectiles.TargetEffects, *node, true);
  }
  if (const auto* ray = GetBasicRayFollowAttackPrototype(settings.UnitBehaviors, isRanged)) {
    if (const sim::IConfiguration* node = NodeOf(root, ray->RayFollow.Name)) addLines(ray->RayFollow.TargetEffects, *node, true);
  }
}

bool IngameInfoSystem::SetBuildData(const sim::Frame& frame, std::int32_t towerIndex) {
  // A negative local player index falls back to player 0, so the look-up below gets a usable
  // index.
  const std::int32_t local = std::max(Entities::LocalPlayer, 0);
  const sim::RuntimePlayer& deck = frame.GetPlayerData(local);
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (towerIndex < 0 || static_cast<std::size_t>(towerIndex) >= deck.Towers.size()) return false;
  const sim::TowerCardInfo& card = deck.Towers[static_cast<std::size_t>(towerIndex)];
  const authoring::HudDataSettingsAsset* hud = HudOfTower(frame, card.Settings.Id);
  const auto* settings = frame.Assets().Get<sim::TowerSettings>(card.Settings.Id);
  if (hud == nullptr || settings == nullptr) return false;
  // A tower about to be built is described at upgrade level 1, so its name ends in "I" and its
  // base configuration is used.
  Begin(IngameInfoType::Tower, GetTowerName(hud->GetName(), 1), hud->GetShortDescription(), hud->Sprite, card.Level == 0 ? 1 : card.Level);
  SetTowerStats(frame, *settings, 1);
  return true;
}

bool IngameInfoSystem::SetUpgradeData(const sim::Frame& frame, EntityHandle entity) {
  const auto* tower = frame.Entities().TryGet<sim::Tower>(entity);
  const auto* unit = frame.Entities().TryGet<sim::Unit>(entity);
  if (tower == nullptr || unit == nullptr) return false;
  const authoring::HudDataSettingsAsset* hud = HudOfTower(frame, tower->TowerSettings.Id);
  const auto* settings = frame.Assets().Get<sim::TowerSettings>(tower->TowerSettings);
  if (hud == nullptr || settings == nullptr) return false;
  // Describes the tower as it will be after the upgrade: from level 1 the name ends in "II" and
  // the stats come from the first upgrade entry. The card level stays that of the standing tower.
  const std::int32_t next = unit->UpgradeLevel + 1;
  Begin(IngameInfoType::Tower, GetTowerName(hud->GetName(), next), hud->GetShortDescription(), hud->Sprite, unit->Level == 0 ? 1 : unit->Level);
  SetTowerStats(frame, *settings, next);
  return true;
}

bool IngameInfoSystem::SetSellData(const sim::Frame& frame, EntityHandle entity) {
  const auto* tower = frame.Entities().TryGet<sim::Tower>(entity);
  if (tower == nullptr) return false;
  const std::string text = Localization::GetLocalizedString("SELL_TOWER_DESCRIPTION");
  std::string description;
  // The localized text is a format string known only at run time. A placeholder that doesn't fit
  // throws, and the text is then shown unformatted.
  try {
    description = fmt::format(fmt::runtime(text), tower->SellGoldRefund());
  } catch (const fmt::format_error&) {
    description = text;
  }
  // The empty sprite switches the portrait off, and -1 hides the level badge.
  Begin(IngameInfoType::TowerSell, Localization::GetLocalizedString("SELL_TOWER_TITLE"), std::move(description), {}, -1);
  return true;
}

bool IngameInfoSystem::SetTowerSkillData(const sim::Frame& frame, EntityHandle entity, std::int32_t skillIndex) {
  const auto* unit = frame.Entities().TryGet<sim::Unit>(entity);
  if (unit == nullptr || unit->UnitType == sim::EUnitType::Holder || !unit->Settings.IsValid()) return false;
  const authoring::HudDataSettingsAsset* hud = HudOfTower(frame, unit->Settings.Id);
  if (hud == nullptr) return false;
  // Names and descriptions are looked up from 1 and sprites from 0: skill index 0 asks for name 1
  // and sprite 0. A missing sprite becomes an empty string, which shows no portrait.
  Begin(IngameInfoType::TowerSkill, hud->GetSkillName(skillIndex + 1), hud->GetSkillShortDescription(skillIndex + 1),
        hud->GetSkillSprite(skillIndex).value_or(std::string()), -1);
  return true;
}

bool IngameInfoSystem::SetSpellData(const sim::Frame& frame, const authoring::PowerSettingsAsset& settings) {
  const authoring::HudDataSettingsAsset* hud = HudOf(frame, settings.HudData);
  if (hud == nullptr) return false;
  const std::int32_t local = std::max(Entities::LocalPlayer, 0);
  // Stands when the player's deck doesn't hold this spell.
  std::int32_t level = 1;
  for (const sim::PowerCardInfo& card : frame.GetPlayerData(local).Powers) {
    // Card levels below 2 all give 1, so an unset level of 0 never reaches the badge. If the deck
    // names the spell twice, the later card decides.
    if (card.Settings.Id == settings.GetAssetId()) level = card.Level < 2 ? 1 : card.Level;
  }
  Begin(IngameInfoType::Spell, hud->GetName(), hud->GetShortDescription(), hud->Sprite, level);
  return true;
}

}  // namespace client
