// The bot's wave-modifier choice, its emotes and its selection-start preferences.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/bot/ActionSupport.h"
#include "simulation/bot/BotActions.h"
#include "simulation/bot/BotData.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/bot/BotSystems.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MathUtils.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/WaveModifierMethods.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FrameList;
using lockstep::PlayerIndex;
using namespace botactions;

namespace {

constexpr std::int32_t TempListCapacity = 8;
constexpr std::int32_t OpponentListCapacity = 4;

// Used for log text, where an empty tag would otherwise be invisible.
std::string TagText(std::string_view tag) { return tag.empty() ? std::string("<none>") : std::string(tag); }

bool HasTag(const WaveModifierSettings& settings, std::string_view tag) {
  return std::find(settings.AITags.begin(), settings.AITags.end(), tag) != settings.AITags.end();
}

// An empty tag asks for nothing.
bool Matches(const WaveModifierSettings& settings, std::string_view tag) { return tag.empty() || HasTag(settings, tag); }

// Gives null both for an invalid reference and for an asset that is not found, so callers need a
// single check.
const WaveModifierSettings* SettingsOf(Frame& frame, AssetRefWaveModifierSettings ref) {
  return ref.IsValid() ? frame.Assets().Get<WaveModifierSettings>(ref) : nullptr;
}

// The limit counts bytes, not characters. A tag that is too long becomes empty, which filters
// nothing, whereas a shortened one would no longer equal the tag it came from.
Utf8String16 StoredTag(std::string_view tag) {
  if (tag.size() > static_cast<std::size_t>(Utf8String16::MaxByteCount)) {
    lockstep::Log::Error("[WaveMods] Tag '{0}' is longer than {1} bytes and is ignored", tag, Utf8String16::MaxByteCount);
    return Utf8String16{};
  }
  return Utf8String16::FromString(tag);
}

// Read in place: a copy of the difficulty block would copy its lists.
const BotBoosterSettings* BoosterSettings(Frame& frame, PlayerIndex player) {
  const BotDifficulty* difficulty = BotSettingsExtensions::FindBotDifficulty(frame, player);
  // The difficulty's boosters count just when it is flagged to override; otherwise the general bot
  // settings apply. The result is null when those are absent too, and Initialize then keeps its
  // zeros.
  if (difficulty != nullptr && difficulty->OverrideBoosters) return &difficulty->Boosters;
  const BotSettings* settings = bot::BotSettingsOf(frame);
  return settings != nullptr ? &settings->Boosters : nullptr;
}

}  // namespace

// Sets the priorities and chances for one player, draws the default tag and records the opponent's
// towers. The fields are zeroed first, so without booster settings a roll above 0 fails each
// chance and no tag is asked for.
void RecordMethods<AIBotWaveModifiers>::Initialize(Frame& frame, PlayerIndex player) {
  AIBotWaveModifiers& self = Self();
  self.Player = player;
  self.DefaultTag = Utf8String16{};
  self.OpponentTag = Utf8String16{};
  self.TagPriority = FixedPoint::Zero();
  self.LevelUpPriority = FixedPoint::Zero();
  self.ConsiderOpponentStatsChance = FixedPoint::Zero();
  self.ForceOptionsChance = FixedPoint::Zero();
  // An earlier list is given back before the new one is stored, so that running Initialize again
  // does not leak it.
  frame.Heap().Free(self.TempList);
  self.TempList = frame.Heap().AllocateList<WaveModifierInfo>(TempListCapacity);
  if (const BotBoosterSettings* boosters = BoosterSettings(frame, player)) {
    self.TagPriority = boosters->TagPriority;
    self.LevelUpPriority = boosters->LevelUpPriority;
    self.ConsiderOpponentStatsChance = boosters->ConsiderOpponentStatsChance;
    self.ForceOptionsChance = boosters->ForceOptionsChance;
    if (!boosters->Tags.empty()) {
      const auto count = static_cast<std::int32_t>(boosters->Tags.size());
      // Drawn once here and kept for later selections. With three tags the bounds are 0 and 2; the
      // check for an empty list keeps the upper bound from becoming -1.
      self.DefaultTag = StoredTag(boosters->Tags[static_cast<std::size_t>(MathUtils::GetRandomNumber(frame, 0, count - 1))]);
    }
  }
  InitializeOpponent(frame, PlayerRefExtensions::Opponent(player));
  lockstep::Log::Info(
      "[WaveMods] Init for player={0} TagPriority={1} LevelUpPriority={2} ConsiderOpponentStatsChance={3} DefaultTag={4}",
      player.Index(), self.TagPriority, self.LevelUpPriority,
      self.ConsiderOpponentStatsChance, TagText(self.DefaultTag.ToString()));
}

// Builds a snapshot with one entry per tower card of the opponent, in card order. GetOpponentStats
// looks entries up by card index, so the order and the number of entries must match the player's
// cards.
void RecordMethods<AIBotWaveModifiers>::InitializeOpponent(Frame& frame, PlayerIndex opponent) {
  AIBotWaveModifiers& self = Self();
  auto& heap = frame.Heap();
  heap.Free(self.UtilityByOpponentTower);
  self.UtilityByOpponentTower = heap.AllocateList<AITowerData>(OpponentListCapacity);
  const int index = opponent.Index();
  // With no such player the list exists but is empty, which GetOpponentStats answers with zeros.
  if (index < 0 || index >= Frame::PlayerCount) return;
  for (const TowerCardInfo& card : frame.GetPlayerData(index).Towers) {
    const TowerSettings* settings = card.Settings.IsValid() ? frame.Assets().Get<TowerSettings>(card.Settings) : nullptr;
    // A missing card keeps its place, so card indices still line up.
    heap.ResolveList(self.UtilityByOpponentTower)
        .Add(settings != nullptr ? TowerSettingsExtensions::GetAISettings(frame, *settings, FixedPoint::OneValue())
                                 : AIDefaults::Tower());
  }
}

// Adds up what the opponent's standing towers can do, each at its current upgrade level. It needs
// the snapshot made by InitializeOpponent.
void RecordMethods<AIBotWaveModifiers>::GetOpponentStats(Frame& frame, PlayerIndex player, FixedPoint& swarm,
                                                         FixedPoint& groundMagic, FixedPoint& groundPhysical,
                                                         FixedPoint& flying) const {
  // Set before the first return, so the caller gets zeros on each early exit; OpponentTagOf turns
  // four zeros into no tag.
  swarm = groundMagic = groundPhysical = flying = FixedPoint::Zero();
  const PlayerIndex opponent = PlayerRefExtensions::Opponent(player);
  const int index = opponent.Index();
  if (index < 0 || index >= Frame::PlayerCount || !frame.Entities().Exists(rules::FindPlayerEntity(frame, opponent))) return;
  FrameList<AITowerData> utilities;
  if (!frame.Heap().TryResolve(Self().UtilityByOpponentTower, utilities) || utilities.Count() == 0) return;
  const RuntimePlayer& data = frame.GetPlayerData(index);
  auto& store = frame.Entities();
  store.ForEach<TowerHolder>([&](EntityHandle holderEntity, TowerHolder& holder) {
    if (EntityExtensions::Owner(holderEntity, frame) != opponent) return;
    // A holder without a tower adds nothing.
    if (!Exists(frame, holder.Tower)) return;
    const Tower* tower = store.TryGet<Tower>(holder.Tower);
    const Unit* unit = store.TryGet<Unit>(holder.Tower);
    if (tower == nullptr || unit == nullptr) return;
    const std::int32_t card = data.GetTowerIndex(tower->TowerSettings);
    if (card >= utilities.Count()) return;
    // Get gives a copy: keep it while the level record is read from it.
    const AITowerData data = utilities.Get(card);
    const AITowerLevelData& level = data.GetLevelData(unit->UpgradeLevel);
    swarm = swarm + level.SwarmDefense;
    groundMagic = groundMagic + level.GroundMagicDamage;
    groundPhysical = groundPhysical + level.GroundPhysicalDamage;
    // The better of the two damage types counts, not their sum: 30 physical and 20 magic against
    // fliers add 30. The ground types are kept apart because each has a tag of its own.
    flying = flying + std::max(level.FlyingPhysicalDamage, level.FlyingMagicDamage);
  });
}

// Changes no state; the caller stores the returned tag.
std::string RecordMethods<AIBotWaveModifiers>::SelectOpponentStatsTag(Frame& frame, PlayerIndex player) const {
  FixedPoint s{}, gm{}, gp{}, f{};
  GetOpponentStats(frame, player, s, gm, gp, f);
  const std::string tag = OpponentTagOf(s, gm, gp, f);
  lockstep::Log::Info(
      "[WaveMods] OpponentStats -> swarmDefense={0} groundMagic={1} groundPhysical={2} flying={3} | pickedOpponentTag={4}",
      s, gm, gp, f, TagText(tag));
  return tag;
}

// Picks a tag from the strongest and weakest of the four totals, and the order of the tests
// decides ties. With s 10, gm 40, gp 20 and f 5 the weak f gives flier; raise f to 15 and the high
// gm gives magic. With s 20, gm 10, gp 15 and f 40 no test fits and the tag is empty.
std::string RecordMethods<AIBotWaveModifiers>::OpponentTagOf(FixedPoint s, FixedPoint gm, FixedPoint gp, FixedPoint f) {
  const FixedPoint high = std::max({s, gm, gp, f});
  const FixedPoint low = std::min({s, gm, gp, f});
  // Four equal totals show no weakness to aim at, and a highest total of zero means there is
  // nothing to compare.
  if (high <= FixedPoint::Zero() || high == low) return {};
  if (f == low) return "flier";
  if (gp == high) return "armor";
  if (gm == high) return "magic";
  if (s == low) return "swarm";
  if (s == high) return "bulk";
  return {};
}

// Prepares a selection in two steps: it renews the opponent tag that SelectWaveModifier reads
// later, then refills the manager's priority list with modifiers that fit the tags. Each step has
// its own chance roll.
void RecordMethods<AIBotWaveModifiers>::OnSelectionStart(Frame& frame, EntityHandle) {
  AIBotWaveModifiers& self = Self();
  const FixedPoint statsRoll = MathUtils::GetRandomNumber01(frame);
  lockstep::Log::Info("[WaveMods] ConsiderOpponentStats roll={0} <= chance={1}?", statsRoll,
                      self.ConsiderOpponentStatsChance);
  // A failed roll gives an empty tag, which also wipes the tag left from the previous selection.
  const std::string opponentTag =
      statsRoll <= self.ConsiderOpponentStatsChance ? SelectOpponentStatsTag(frame, self.Player) : std::string();
  // SelectOpponentStatsTag only reads: the component has not moved.
  Self().OpponentTag = StoredTag(opponentTag);
  // The opponent tag is already stored by now, so the returns from here on affect just the
  // priority list.
  const WaveModifiersSettings* set = WaveModifierManager::GetWaveModifiersSettings(frame);
  if (set == nullptr) return;
  const EntityHandle playerEntity = rules::FindPlayerEntity(frame, self.Player);
  WaveModifierManager* manager = playerEntity.IsValid() ? WaveModifierManager::Instance(frame, playerEntity) : nullptr;
  if (manager == nullptr || manager->PriorityList.Handle == 0) return;
  auto priority = frame.Heap().ResolveList(manager->PriorityList);
  // Cleared before the roll, so a failed roll leaves an empty list and not the entries of the last
  // selection.
  priority.Clear();
  const FixedPoint forceRoll = MathUtils::GetRandomNumber01(frame);
  lockstep::Log::Info("[WaveMods] ForceOptions roll={0} <= chance={1}?", forceRoll,
                      self.ForceOptionsChance);
  if (forceRoll > self.ForceOptionsChance) return;
  const std::string defaultTag = self.DefaultTag.ToString();
  for (const AssetRefWaveModifierSettings ref : set->AttackWaveModifiers) {
    const WaveModifierSettings* settings = SettingsOf(frame, ref);
    // An empty tag matches everything, so with one tag set this pass filters by that tag alone,
    // and with none it adds each modifier that loads.
    if (settings != nullptr && Matches(*settings, defaultTag) && Matches(*settings, opponentTag)) priority.Add(ref);
  }
  // The second pass is for two tags that no modifier carries together. It drops the default tag
  // and keeps the opponent's. With a single tag it could find nothing that the first pass missed.
  if (priority.Count() > 0 || defaultTag.empty() || opponentTag.empty()) return;
  for (const AssetRefWaveModifierSettings ref : set->AttackWaveModifiers) {
    const WaveModifierSettings* settings = SettingsOf(frame, ref);
    if (settings != nullptr && HasTag(*settings, opponentTag)) priority.Add(ref);
  }
}

// Collects the options that pass the filter in TempList and draws one of them at random.
// PrevSelected wants a level above 1 and does not test the default tag; WithSelectedTag ignores
// the level and tests both tags. The option id is 0 when the result is false.
bool RecordMethods<AIBotWaveModifiers>::SelectRandomWithFilter(Frame& frame, WaveModifierManager& manager,
                                                               std::string_view opponentTag,
                                                               std::string_view defaultTag, Filter filter,
                                                               std::uint8_t& optionId) {
  optionId = 0;
  auto& heap = frame.Heap();
  FrameList<WaveModifierInfo> passed;
  if (!heap.TryResolve(Self().TempList, passed)) return false;
  // TempList is scratch space shared by the successive calls of one selection, so the options of
  // the last attempt must go first.
  passed.Clear();
  FrameList<WaveModifierInfo> options;
  const bool hasOptions = heap.TryResolve(manager.CurrentWaveModifierOptions.List, options);
  const bool prev = filter == Filter::PrevSelected;
  const char* name = prev ? "FilterPrevSelected" : "FilterWithSelectedTag";
  lockstep::Log::Info("[WaveMods] Filtering {0} options with {1} opponentTag={2} and defaultTag={3}",
                      hasOptions ? options.Count() : 0, name, TagText(opponentTag), TagText(defaultTag));
  const Player* player = rules::PlayerOf(frame, Self().Player);
  // Without a player the gold is 0, and just the free options can pass.
  const std::uint16_t gold = player != nullptr ? player->Gold : 0;
  for (std::int32_t i = 0; hasOptions && i < options.Count(); ++i) {
    const WaveModifierInfo option = options.Get(i);
    const int id = option.Id;
    // An option that costs exactly the gold at hand passes: with 50 gold a cost of 50 stays and 51
    // is skipped.
    if (gold < option.GoldCost) {
      lockstep::Log::Info("[WaveMods][{0}] SKIP: insufficient gold {1} < cost {2} for optId={3}", name, gold,
                          option.GoldCost, id);
      continue;
    }
    const WaveModifierSettings* settings = SettingsOf(frame, option.Settings);
    if (prev && option.Level <= 1) {
      lockstep::Log::Info("[WaveMods][FilterPrevSelected] SKIP: level {0} <= 1 for optId={1}", option.Level, id);
      continue;
    }
    // An option whose settings do not load fails a tag that is asked for, but still passes when no
    // tag is.
    if (!opponentTag.empty() && (settings == nullptr || !HasTag(*settings, opponentTag))) {
      lockstep::Log::Info("[WaveMods][{0}] SKIP: opponentTag '{1}' not in optId={2}", name, opponentTag, id);
      continue;
    }
    if (!prev && !defaultTag.empty() && (settings == nullptr || !HasTag(*settings, defaultTag))) {
      lockstep::Log::Info("[WaveMods][FilterWithSelectedTag] SKIP: defaultTag '{0}' not in optId={1}", defaultTag, id);
      continue;
    }
    lockstep::Log::Info("[WaveMods][{0}] PASS optId={1}", name, id);
    passed.Add(option);
  }
  // Returning here keeps the draw below from getting an upper bound of -1.
  if (passed.Count() == 0) {
    lockstep::Log::Info("[WaveMods] Filter result: 0 options passed");
    return false;
  }
  const std::int32_t index = MathUtils::GetRandomNumber(frame, 0, passed.Count() - 1);
  optionId = passed.Get(index).Id;
  lockstep::Log::Info("[WaveMods] Filter result: {0} passed. Selected index={1} -> optionId={2}", passed.Count(), index,
                      int{optionId});
  return true;
}

// Tries ever looser filters and takes the first that yields an option. After a passed level-up
// roll it looks for options above level 1, first with the opponent tag and then without. After a
// passed tag roll it asks for both tags, then for the opponent tag alone. If nothing is found, the
// manager's RandomOption is used.
void RecordMethods<AIBotWaveModifiers>::SelectWaveModifier(Frame& frame, EntityHandle playerEntity,
                                                           WaveModifierManager& manager) {
  lockstep::Log::Info("WAVE MODIFIER: SelectWaveModifier");
  const std::string opponentTag = Self().OpponentTag.ToString();
  const std::string defaultTag = Self().DefaultTag.ToString();
  const std::uint8_t randomOption = manager.CurrentWaveModifierOptions.RandomOption;
  std::uint8_t optionId = 0;
  // This flag tells whether a filter succeeded; optionId cannot, because a failed call sets it to
  // 0.
  bool found = false;

  const FixedPoint levelRoll = MathUtils::GetRandomNumber01(frame);
  lockstep::Log::Info("[WaveMods] LevelUpPriority roll={0} <= priority={1}?", levelRoll,
                      Self().LevelUpPriority);
  if (levelRoll <= Self().LevelUpPriority) {
    // Without an opponent tag this search would be the same as the one in the next branch, so it
    // is passed over.
    if (!opponentTag.empty() && SelectRandomWithFilter(frame, manager, opponentTag, defaultTag, Filter::PrevSelected, optionId)) {
      lockstep::Log::Info("[WaveMods] Selected prev-selected WITH opponentTag='{0}' -> optionId={1}", opponentTag,
                          int{optionId});
      found = true;
    } else if (SelectRandomWithFilter(frame, manager, "", defaultTag, Filter::PrevSelected, optionId)) {
      lockstep::Log::Info("[WaveMods] Selected prev-selected WITHOUT opponentTag -> optionId={0}", int{optionId});
      found = true;
    }
  }
  // With no tags at all there is no tag roll, and the choice goes straight to the fallback.
  if (!found && (!defaultTag.empty() || !opponentTag.empty())) {
    const FixedPoint tagRoll = MathUtils::GetRandomNumber01(frame);
    lockstep::Log::Info("[WaveMods] TagPriority roll={0} <= priority={1}? OpponentTag='{2}'", tagRoll,
                        Self().TagPriority, opponentTag);
    if (tagRoll <= Self().TagPriority) {
      if (!defaultTag.empty() &&
          SelectRandomWithFilter(frame, manager, opponentTag, defaultTag, Filter::WithSelectedTag, optionId)) {
        lockstep::Log::Info("[WaveMods] Selected WITH defaultTag='{0}' AND opponentTag='{1}' -> optionId={2}", defaultTag,
                            opponentTag, int{optionId});
        // When this branch is not taken, the next one drops the default tag. If the opponent tag
        // is empty as well, that search asks for no tag and takes any option the player can pay
        // for.
        found = true;
      } else if (SelectRandomWithFilter(frame, manager, opponentTag, "", Filter::WithSelectedTag, optionId)) {
        lockstep::Log::Info("[WaveMods] Selected WITH opponentTag='{0}' and NO defaultTag -> optionId={1}", opponentTag,
                            int{optionId});
        found = true;
      }
    }
  }
  if (!found) {
    lockstep::Log::Info("[WaveMods] No selection via priorities; falling back to RandomOption={0}", int{randomOption});
    // The fallback option has gone through none of the filters above, so its cost was not compared
    // with the gold here.
    manager.SelectModifier(frame, playerEntity, randomOption);
    return;
  }
  lockstep::Log::Info("[WaveMods] Final selection optionId={0}", int{optionId});
  manager.SelectModifier(frame, playerEntity, optionId);
}

void RecordMethods<AIBotWaveModifiers>::Deinitialize(Frame& frame) {
  AIBotWaveModifiers& self = Self();
  frame.Heap().Free(self.TempList);
  frame.Heap().Free(self.UtilityByOpponentTower);
  // Must come after the lists are freed: it forgets the handles without freeing anything, so
  // calling it first would leak both lists.
  ClearPointers();
}

void RecordMethods<AIBotWaveModifiers>::ClearPointers() {
  Self().TempList = {};
  Self().UtilityByOpponentTower = {};
}

// ------------------------------------------------------------------ actions

void SelectWaveModifierAction::Update(Frame& frame, EntityHandle entity, AIContext&) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || gameplay->State != EGameplayState::WaveModifierSelection) return;
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Bot == nullptr) return;
  const PlayerIndex owner = agent.Bot->Owner;
  // A read: the look-up that creates a missing player entity is not wanted here.
  const EntityHandle playerEntity = rules::FindPlayerEntity(frame, owner);
  if (!playerEntity.IsValid()) return;
  WaveModifierManager* manager = WaveModifierManager::Instance(frame, playerEntity);
  if (manager == nullptr || !manager->WaitingSelection()) return;
  // A delay still above zero means the bot waits; exactly zero lets it choose.
  if (agent.Bot->SelectWaveModifierDelay > FixedPoint::Zero()) return;
  auto& store = frame.Entities();
  // The component is created on first use. Its opponent tag is then empty for this selection,
  // because OnSelectionStart runs just for bots that already have the component.
  if (!store.Has<AIBotWaveModifiers>(entity)) {
    store.Set(entity, AIBotWaveModifiers{});
    // Fetched from the store so that Initialize fills the stored component and not the temporary
    // it was set from.
    store.Get<AIBotWaveModifiers>(entity).Initialize(frame, owner);
  }
  // Adding the component may have moved the manager.
  manager = WaveModifierManager::Instance(frame, playerEntity);
  if (manager == nullptr) return;
  store.Get<AIBotWaveModifiers>(entity).SelectWaveModifier(frame, playerEntity, *manager);
}

void SendEmoteAction::Update(Frame& frame, EntityHandle entity, AIContext&) {
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Bot == nullptr) return;
  const PlayerIndex owner = agent.Bot->Owner;
  EntityHandle playerEntity{};
  // This call also fills in playerEntity, which the emote look-up below needs.
  if (Player::Instance(frame, owner, &playerEntity) == nullptr) return;
  EmoteManager* emotes = frame.Entities().TryGet<EmoteManager>(playerEntity);
  if (emotes == nullptr) return;
  // Each emote slot can come up; the upper bound is the last index, one less than the number of
  // slots.
  const auto slot = static_cast<std::uint8_t>(MathUtils::GetRandomNumber(frame, 0, Constants::EmotesAvailable - 1));
  emotes->UseEmote(frame, playerEntity, owner, slot);
}

// Collects the bots first and calls them afterwards, so the component walk is over before
// OnSelectionStart changes tags and priority lists.
void AIBotSystem::OnWaveModifierSelectionStart(Frame& frame) {
  // One per bot player: a fixed list collects them without allocating.
  std::array<EntityHandle, Frame::PlayerCount> bots{};
  std::size_t count = 0;
  frame.Entities().ForEach<AIBotWaveModifiers>([&](EntityHandle entity, AIBotWaveModifiers&) {
    // The bound protects the fixed array: a bot beyond the player count is logged and gets no
    // selection start.
    if (count < bots.size()) {
      bots[count++] = entity;
    } else {
      lockstep::Log::Error("[WaveMods] More bots than players; the extra one is skipped");
    }
  });
  for (std::size_t i = 0; i < count; ++i) {
    const EntityHandle entity = bots[i];
    // Looked up again by handle, because the walk kept entities and not component pointers; a bot
    // without the component is passed over.
    if (AIBotWaveModifiers* modifiers = frame.Entities().TryGet<AIBotWaveModifiers>(entity)) {
      modifiers->OnSelectionStart(frame, entity);
    }
  }
}

}  // namespace sim
