// The bot's demand and supply per path, and the balance between them.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/bot/AIExtensions.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/core/VeyLog.h"
#include "simulation/bot/BotData.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FrameList;
using lockstep::ListPtr;
using lockstep::PlayerIndex;

namespace {

constexpr std::int32_t TowerCapacity = 4;
constexpr std::int32_t PowerCapacity = 3;
// Used for two lists: the modifiers of the set, and the waves held for each modifier.
constexpr std::int32_t ModifierCapacity = 8;

// The result starts from an empty record, so a field added to AIPathWaveData must also be added
// here and in ToPositive, or its value is lost at the next update.
AIPathWaveData Add(const AIPathWaveData& a, const AIPathWaveData& b) {
  AIPathWaveData r{};
  r.FlyingArmorValue = a.FlyingArmorValue + b.FlyingArmorValue;
  r.FlyingMagicResistanceValue = a.FlyingMagicResistanceValue + b.FlyingMagicResistanceValue;
  r.FlyingValue = a.FlyingValue + b.FlyingValue;
  r.GroundArmorValue = a.GroundArmorValue + b.GroundArmorValue;
  r.GroundMagicResistanceValue = a.GroundMagicResistanceValue + b.GroundMagicResistanceValue;
  r.GroundValue = a.GroundValue + b.GroundValue;
  r.Swarm = a.Swarm + b.Swarm;
  return r;
}

// a - b, each value floored at 0.
AIPathWaveData ToPositive(const AIPathWaveData& a, const AIPathWaveData& b) {
  // The floor works per value: a surplus against one kind of need does not cancel a shortage in
  // another. 3 - 5 gives 0, not -2.
  auto sub = [](FixedPoint x, FixedPoint y) { return std::max(x - y, FixedPoint::Zero()); };
  AIPathWaveData r{};
  r.FlyingArmorValue = sub(a.FlyingArmorValue, b.FlyingArmorValue);
  r.FlyingMagicResistanceValue = sub(a.FlyingMagicResistanceValue, b.FlyingMagicResistanceValue);
  r.FlyingValue = sub(a.FlyingValue, b.FlyingValue);
  r.GroundArmorValue = sub(a.GroundArmorValue, b.GroundArmorValue);
  r.GroundMagicResistanceValue = sub(a.GroundMagicResistanceValue, b.GroundMagicResistanceValue);
  r.GroundValue = sub(a.GroundValue, b.GroundValue);
  r.Swarm = sub(a.Swarm, b.Swarm);
  return r;
}

// The caller owns the new list; those made by Initialize are released in FreeLists. The list is
// allocated for at least one entry, but with zero paths it stays empty.
ListPtr<AIPathWaveData> PathList(Frame& frame, std::int32_t paths, const AIPathWaveData& value) {
  const auto list = frame.Heap().AllocateList<AIPathWaveData>(std::max(1, paths));
  FrameList<AIPathWaveData> view = frame.Heap().ResolveList(list);
  for (std::int32_t i = 0; i < paths; ++i) view.Add(value);
  return list;
}

void FreeWaveList(Frame& frame, ListPtr<AIWaveData>& waves) {
  auto& heap = frame.Heap();
  FrameList<AIWaveData> list;
  if (heap.TryResolve(waves, list)) {
    // The inner lists must go first, because their handles are reachable only through the outer
    // list.
    for (std::int32_t i = 0; i < list.Count(); ++i) heap.Free(list.Get(i).PathWaveData);
    heap.Free(waves);
  }
  // Clearing the caller's pointer keeps a second call from freeing the same list again.
  waves = ListPtr<AIWaveData>{};
}

template <typename T>
void FreeList(Frame& frame, ListPtr<T>& list) {
  // A handle of zero marks a list that was never allocated or has already been freed, which lets
  // FreeLists run before the first Initialize.
  if (list.Handle != 0) frame.Heap().Free(list);
  list = ListPtr<T>{};
}

// Expresses the hero in the same terms as path demand, with damage crossed over to the defense it
// gets past. The plain value takes the larger damage, not the sum: physical 2 and magic 3 give 2
// against magic resistance, 3 against armor and 3 for GroundValue.
AIPathWaveData HeroSupply(const AIHeroData& hero) {
  AIPathWaveData supply{};
  supply.FlyingArmorValue = hero.FlyingMagicDamage;
  supply.FlyingMagicResistanceValue = hero.FlyingPhysicalDamage;
  supply.FlyingValue = std::max(hero.FlyingPhysicalDamage, hero.FlyingMagicDamage);
  supply.GroundArmorValue = hero.GroundMagicDamage;
  supply.GroundMagicResistanceValue = hero.GroundPhysicalDamage;
  supply.GroundValue = std::max(hero.GroundPhysicalDamage, hero.GroundMagicDamage);
  supply.Swarm = hero.SwarmDefense;
  return supply;
}

// Falls back to the default hero when the reference, the asset or its "ai" branch is missing. Only
// the last case is logged, since there the asset exists but lacks its bot values.
AIHeroData ReadHero(Frame& frame, const HeroCardInfo& hero) {
  if (!hero.Settings.IsValid()) return AIUtilityManager::DefaultHeroSettings(FixedPoint::OneValue());
  const UnitSettings* settings = frame.Assets().Get<UnitSettings>(hero.Settings);
  if (settings == nullptr) return AIUtilityManager::DefaultHeroSettings(FixedPoint::OneValue());
  const ConfigurationValue* tree = GetConfigurationValue(*settings, frame.Assets());
  const IConfiguration* ai = nullptr;
  if (tree == nullptr || !tree->TryGetValue("ai", ai) || ai == nullptr) {
    VeyLog::AI("Hero AI settings missing on " + lockstep::AssetIdText(settings->Id) + " at " + settings->Path +
               ", using default");
    return AIUtilityManager::DefaultHeroSettings(FixedPoint::OneValue());
  }
  AIHeroData data{};
  auto read = [&](const char* key, FixedPoint& field) {
    FixedPoint value;
    // A missing key leaves the field at its initial value. A partly filled "ai" branch is
    // therefore not topped up from DefaultHeroSettings.
    if (ai->TryGetValue(key, hero.Level, value)) field = value;
  };
  read("groundPhysicalDamage", data.GroundPhysicalDamage);
  read("groundMagicDamage", data.GroundMagicDamage);
  read("flyingPhysicalDamage", data.FlyingPhysicalDamage);
  read("flyingMagicDamage", data.FlyingMagicDamage);
  read("swarmDefense", data.SwarmDefense);
  read("block", data.Block);
  return data;
}

// What a supply handler needs of a built tower: its holder's data and its card's bot data.
struct TowerSupplyContext {
  AIHolderData Holder{};
  AITowerData Card{};
  // A view of the list behind Holder.PathWeight, which stays owned by the holder data.
  FrameList<FixedPoint> PathWeight;
};

// Goes from the tower to its holder and from its owner to the card record. The caller passes the
// length of its supply list as pathCount, which makes indexing PathWeight up to that length valid.
// After false the context may be half filled and must not be used.
bool TryGetSupplyContext(Frame& frame, const AIUtilityManager& manager, EntityHandle towerEntity,
                         std::int32_t pathCount, TowerSupplyContext& context) {
  auto& store = frame.Entities();
  auto& heap = frame.Heap();
  const Tower* tower = store.TryGet<Tower>(towerEntity);
  const TowerHolder* holder = tower != nullptr ? store.TryGet<TowerHolder>(tower->Holder) : nullptr;
  const AIHolderManager* holders = store.TryGetSingleton<AIHolderManager>();
  FrameList<AIHolderData> holderData;
  if (holder == nullptr || holders == nullptr || !heap.TryResolve(holders->UtilityByHolder, holderData) ||
      holder->HolderIndex >= holderData.Count()) {
    return false;
  }
  context.Holder = holderData.Get(holder->HolderIndex);
  // A holder whose weights miss some paths would be read past its list.
  if (!heap.TryResolve(context.Holder.PathWeight, context.PathWeight) || context.PathWeight.Count() < pathCount) {
    return false;
  }
  const PlayerIndex owner = EntityExtensions::Owner(towerEntity, frame);
  if (owner.Index() < 0 || owner.Index() >= Frame::PlayerCount) return false;
  // The tower's deck position selects its record in UtilityByTower, which holds one entry per deck
  // slot.
  const std::int32_t index = frame.GetPlayerData(owner.Index()).GetTowerIndex(tower->TowerSettings);
  FrameList<AITowerData> cards;
  if (!heap.TryResolve(manager.UtilityByTower, cards) || index >= cards.Count()) return false;
  context.Card = cards.Get(index);
  return true;
}

}  // namespace

// AIWaveManager.

AIWaveManager* RecordMethods<AIWaveManager>::Instance(Frame& frame) {
  return frame.Entities().TryGetSingleton<AIWaveManager>();
}

// The output is reset first, so after false it holds an empty record and no leftovers. After true
// its PathWaveData still refers to the manager's list, so the caller must not free it.
bool RecordMethods<AIWaveManager>::TryGetAIWaveData(Frame& frame, std::int8_t waveIndex, AIWaveData& data) {
  data = AIWaveData{};
  const AIWaveManager* manager = Instance(frame);
  FrameList<AIWaveData> waves;
  if (manager == nullptr || !frame.Heap().TryResolve(manager->WaveData, waves) || waves.Count() == 0) return false;
  // The index is signed and can be negative, so the lower bound needs its own test.
  if (waveIndex < 0 || waveIndex >= waves.Count()) return false;
  data = waves.Get(waveIndex);
  return true;
}

void RecordMethods<AIWaveManager>::FreeWaveData(Frame& frame) { FreeWaveList(frame, Self().WaveData); }

// AIUtilityManager.

AIHeroData RecordMethods<AIUtilityManager>::DefaultHeroSettings(FixedPoint multiplier) {
  AIHeroData data{};
  // A multiplier of 1, as ReadHero passes, gives 2 for ground magic, ground physical and swarm
  // defense. Flying damage and block are left at their initial values.
  const FixedPoint two = FixedPoint::FromInt(2) * multiplier;
  data.GroundMagicDamage = two;
  data.GroundPhysicalDamage = two;
  data.SwarmDefense = two;
  return data;
}

// Rebuilds all lists for a player's deck, freeing the old ones first so that a repeated call does
// not leak them. It does not request a balance update: the balance stays empty until UpdateDemand
// or a tower event sets the flag.
void RecordMethods<AIUtilityManager>::Initialize(Frame& frame, const RuntimePlayer& runtimePlayer) {
  AIUtilityManager& m = Self();
  auto& heap = frame.Heap();
  FreeLists(frame);
  const PathManager* pathManager = PathManager::Instance(frame);
  // Without a path manager the path lists are created empty, and the loops over them do nothing.
  const std::int32_t paths = pathManager != nullptr ? pathManager->GetPathCount(frame) : 0;
  m.UtilityDemand.UtilityByPath = PathList(frame, paths, AIPathWaveData{});
  m.UtilityBalance.UtilityByPath = PathList(frame, paths, AIPathWaveData{});

  const FixedPoint dps = FixedPoint::FromRaw(TowerDamageMultiplierRaw);
  m.UtilityByTower = heap.AllocateList<AITowerData>(TowerCapacity);
  for (const TowerCardInfo& card : runtimePlayer.Towers) {
    const TowerSettings* settings = card.Settings.IsValid() ? frame.Assets().Get<TowerSettings>(card.Settings) : nullptr;
    // An empty slot keeps its place, so deck indexes still name the right record.
    heap.ResolveList(m.UtilityByTower)
        .Add(settings != nullptr ? TowerSettingsExtensions::GetAISettings(frame, *settings, dps) : AIDefaults::Tower());
  }
  m.UtilityByPower = heap.AllocateList<AIPowerData>(PowerCapacity);
  for (const PowerCardInfo& card : runtimePlayer.Powers) {
    const PowerSettings* settings = card.Settings.IsValid() ? frame.Assets().Get<PowerSettings>(card.Settings) : nullptr;
    heap.ResolveList(m.UtilityByPower)
        .Add(settings != nullptr ? PowerSettingsExtensions::GetAISettings(frame, *settings) : AIDefaults::Power());
  }
  m.UtilityByWaveModifier = heap.AllocateList<AIWaveModifierData>(ModifierCapacity);
  if (const WaveModifiersSettings* set = WaveModifierManager::GetWaveModifiersSettings(frame)) {
    for (const AssetRefWaveModifierSettings ref : set->AttackWaveModifiers) {
      AIWaveModifierData entry{};
      // Allocated before the asset is looked up, so an entry without an asset still has a valid,
      // empty list. AddWaveModifierDemand then finds fewer waves than the level and skips it.
      entry.WaveData = heap.AllocateList<AIWaveData>(ModifierCapacity);
      // A missing asset keeps its place with no data, so set indexes still line up.
      if (const auto* settings = ref.IsValid() ? frame.Assets().Get<WaveModifierSettings>(ref) : nullptr) {
        std::vector<std::string> tags;
        WaveModifierSettingsExtensions::LoadAIConfiguration(frame, *settings, entry.WaveData, tags);
      }
      heap.ResolveList(m.UtilityByWaveModifier).Add(entry);
    }
  }
  m.HeroUtility = ReadHero(frame, runtimePlayer.Hero);
  // Has to follow ReadHero, whose result it is built from. The hero's full supply is credited to
  // each path and not divided among them.
  m.UtilitySupply.UtilityByPath = PathList(frame, paths, HeroSupply(m.HeroUtility));
}

void RecordMethods<AIUtilityManager>::FreeLists(Frame& frame) {
  AIUtilityManager& m = Self();
  auto& heap = frame.Heap();
  FrameList<AIWaveModifierData> modifiers;
  if (heap.TryResolve(m.UtilityByWaveModifier, modifiers)) {
    for (std::int32_t i = 0; i < modifiers.Count(); ++i) {
      // This is a copy, so FreeWaveList clears only the copy's pointer. That is enough, because
      // the list holding the original is freed right after the loop.
      AIWaveModifierData entry = modifiers.Get(i);
      FreeWaveList(frame, entry.WaveData);
    }
  }
  FreeList(frame, m.UtilityByWaveModifier);
  FreeList(frame, m.UtilityByTower);
  FreeList(frame, m.UtilityByPower);
  FreeList(frame, m.UtilityBalance.UtilityByPath);
  FreeList(frame, m.UtilityDemand.UtilityByPath);
  FreeList(frame, m.UtilitySupply.UtilityByPath);
}

void RecordMethods<AIUtilityManager>::UpdateDemand(Frame& frame, PlayerIndex player) {
  AIUtilityManager& m = Self();
  const WaveManager* waves = WaveManager::Instance(frame);
  // Before the first wave there is nothing to demand, and the present demand and flag stay
  // untouched.
  if (waves == nullptr || waves->CurrentWaveIndex < 0) return;
  AIWaveData wave{};
  if (!AIWaveManager::TryGetAIWaveData(frame, waves->CurrentWaveIndex, wave)) return;
  auto& heap = frame.Heap();
  FrameList<AIPathWaveData> demand;
  FrameList<AIPathWaveData> paths;
  if (!heap.TryResolve(m.UtilityDemand.UtilityByPath, demand)) return;
  // Paths beyond the wave's data keep their previous demand.
  if (heap.TryResolve(wave.PathWaveData, paths)) {
    for (std::int32_t i = 0; i < demand.Count() && i < paths.Count(); ++i) {
      AIPathWaveData copy{};
      FixedPoint maximum;
      AIExtensions::Prepare(paths.Get(i), copy, maximum);
      // Set replaces the value, so calling this again for the same wave does not pile up demand on
      // the paths it covers.
      demand.Set(i, copy);
    }
  }
  // Must come after the loop, which would otherwise overwrite what the modifiers add.
  AddWaveModifierDemand(frame, player, m.UtilityDemand.UtilityByPath);
  m.UtilityDemand.UtilitySaveGold = FixedPoint::FromRaw(SaveGoldDemandRaw);
  // Only marks the work; the balance is recomputed on the next Update, so several changes in
  // between cost one pass.
  m.HasPendingBalanceUpdate = true;
}

void RecordMethods<AIUtilityManager>::AddWaveModifierDemand(Frame& frame, PlayerIndex player,
                                                            ListPtr<AIPathWaveData> demandPtr) const {
  auto& heap = frame.Heap();
  FrameList<AIPathWaveData> demand;
  FrameList<AIWaveModifierData> modifierData;
  // The method is const for the manager, but it does change the demand list, which lives on the
  // frame's heap.
  if (!heap.TryResolve(demandPtr, demand) || !heap.TryResolve(Self().UtilityByWaveModifier, modifierData)) return;
  frame.Entities().ForEach<WaveModifier>([&](EntityHandle, WaveModifier& modifier) {
    // Only the opponent's modifiers strengthen the waves against the bot.
    if (modifier.Player == player || modifier.Level == 0) return;
    const auto* settings =
        modifier.Settings.IsValid() ? frame.Assets().Get<WaveModifierSettings>(modifier.Settings) : nullptr;
    std::uint8_t index = 0;
    // The index comes from the modifier's place in the set, the same order in which Initialize
    // filled UtilityByWaveModifier.
    if (settings == nullptr || !Gameplay::TryGetWaveModifierIndex(frame, settings, index) ||
        index >= modifierData.Count()) {
      return;
    }
    FrameList<AIWaveData> waves;
    // Levels count from 1 and the list from 0, so level 3 reads entry 2. A modifier with only two
    // entries is skipped at level 3 and not read past its end.
    if (!heap.TryResolve(modifierData.Get(index).WaveData, waves) || waves.Count() < modifier.Level) return;
    FrameList<AIPathWaveData> paths;
    if (!heap.TryResolve(waves.Get(modifier.Level - 1).PathWaveData, paths)) return;
    for (std::int32_t i = 0; i < paths.Count() && i < demand.Count(); ++i) demand.Set(i, Add(demand.Get(i), paths.Get(i)));
  });
}

// Turns demand and supply into the open need that the purchase scores read. Without a pending
// change it returns at once, so calling it often is cheap.
void RecordMethods<AIUtilityManager>::Update(Frame& frame, EntityHandle, PlayerIndex) {
  AIUtilityManager& m = Self();
  if (!m.HasPendingBalanceUpdate) return;
  auto& heap = frame.Heap();
  FrameList<AIPathWaveData> balance;
  FrameList<AIPathWaveData> demand;
  FrameList<AIPathWaveData> supply;
  if (heap.TryResolve(m.UtilityBalance.UtilityByPath, balance) && heap.TryResolve(m.UtilityDemand.UtilityByPath, demand) &&
      heap.TryResolve(m.UtilitySupply.UtilityByPath, supply)) {
    FixedPoint largest = FixedPoint::Zero();
    for (std::int32_t i = 0; i < balance.Count() && i < demand.Count() && i < supply.Count(); ++i) {
      // Oversupply on one path ends at zero here and does not lower the need of another path.
      const AIPathWaveData missing = ToPositive(demand.Get(i), supply.Get(i));
      balance.Set(i, missing);
      largest = std::max(largest, AIExtensions::GetMaximum(missing));
    }
    // One divisor serves all paths, which keeps their proportions. Including the save-gold demand
    // keeps its share at 1 or below: a largest need of 4 and a save-gold demand of 1 give 1 / 4 =
    // 0.25, while with no open need it becomes 1.
    const FixedPoint divisor = std::max(largest, m.UtilityDemand.UtilitySaveGold);
    // With a divisor of zero there is no need to scale, and the previous save-gold balance stays
    // in place.
    if (divisor > FixedPoint::Zero()) {
      for (std::int32_t i = 0; i < balance.Count(); ++i) balance.Set(i, AIExtensions::Normalize(balance.Get(i), divisor));
      m.UtilityBalance.UtilitySaveGold = m.UtilityDemand.UtilitySaveGold / divisor;
    }
  }
  // Cleared even if a list did not resolve, so the attempt is not repeated until something sets
  // the flag again.
  m.HasPendingBalanceUpdate = false;
}

void RecordMethods<AIUtilityManager>::OnTowerBought(Frame& frame, EntityHandle tower, PlayerIndex) {
  // The explicit return type matters: without it the lambda would return a copy and would not
  // convert to the function pointer that AddLevelSupply takes.
  AddLevelSupply(frame, tower, [](const AITowerData& card) -> const AITowerLevelData& { return card.Level1; });
}

// Swaps the old level's supply for the new one's. It expects the unit's UpgradeLevel to be raised
// already, unlike GetUpgradeTowerUtility, which reads it before the upgrade.
void RecordMethods<AIUtilityManager>::OnTowerUpgraded(Frame& frame, EntityHandle tower, PlayerIndex) {
  AIUtilityManager& m = Self();
  FrameList<AIPathWaveData> supply;
  TowerSupplyContext context;
  const Unit* unit = frame.Entities().TryGet<Unit>(tower);
  if (unit == nullptr || !frame.Heap().TryResolve(m.UtilitySupply.UtilityByPath, supply) ||
      !TryGetSupplyContext(frame, m, tower, supply.Count(), context)) {
    return;
  }
  const std::uint8_t u = unit->UpgradeLevel;
  const AITowerLevelData& next = context.Card.GetLevelData(u);
  const AITowerLevelData& previous = context.Card.GetLevelData(static_cast<std::uint8_t>(u - 1));
  // The old level's share is taken with the new level's coverage factor.
  const FixedPoint c = AIUtils::GetCoverageMultiplier(next.CoverageMultiplier, context.Holder.Coverage);
  for (std::int32_t i = 0; i < supply.Count(); ++i) {
    const FixedPoint weight = context.PathWeight.Get(i);
    // With a supply of 5, an old share of 2 and a new share of 3, kept is 3 and the result 6. If
    // the share taken out exceeds what is there, the floor keeps the supply from going negative.
    const AIPathWaveData kept = ToPositive(supply.Get(i), previous.ToSupplyAtPath(weight, c));
    supply.Set(i, Add(kept, next.ToSupplyAtPath(weight, c)));
  }
  m.HasPendingBalanceUpdate = true;
}

// The skill's supply is added on top of the level's, and nothing is taken out.
void RecordMethods<AIUtilityManager>::OnTowerSkillPurchased(Frame& frame, EntityHandle tower, PlayerIndex,
                                                            bool isFirstSkill) {
  using Pick = const AITowerLevelData& (*)(const AITowerData&);
  // Naming the pointer type gives both lambdas a common type; each lambda has a type of its own,
  // and the conditional below could not choose between them directly.
  const Pick first = [](const AITowerData& card) -> const AITowerLevelData& { return card.Skill1; };
  const Pick second = [](const AITowerData& card) -> const AITowerLevelData& { return card.Skill2; };
  AddLevelSupply(frame, tower, isFirstSkill ? first : second);
}

void RecordMethods<AIUtilityManager>::AddLevelSupply(Frame& frame, EntityHandle tower,
                                                     const AITowerLevelData& (*level)(const AITowerData&)) {
  AIUtilityManager& m = Self();
  FrameList<AIPathWaveData> supply;
  TowerSupplyContext context;
  // The supply list has to resolve first, because its count is the number of path weights the
  // context must provide.
  if (!frame.Heap().TryResolve(m.UtilitySupply.UtilityByPath, supply) ||
      !TryGetSupplyContext(frame, m, tower, supply.Count(), context)) {
    return;
  }
  // Refers into context.Card, so it is valid only as long as the context lives.
  const AITowerLevelData& added = level(context.Card);
  const FixedPoint c = AIUtils::GetCoverageMultiplier(added.CoverageMultiplier, context.Holder.Coverage);
  for (std::int32_t i = 0; i < supply.Count(); ++i) {
    // Each path receives the level's supply according to the holder's weight for that path, so a
    // tower counts mostly where its holder reaches.
    supply.Set(i, Add(supply.Get(i), added.ToSupplyAtPath(context.PathWeight.Get(i), c)));
  }
  m.HasPendingBalanceUpdate = true;
}

// An index past the list gives an empty record and no error, so the caller cannot tell it from a
// power whose values are all at their defaults.
AIPowerData RecordMethods<AIUtilityManager>::GetPowerUtility(Frame& frame, std::uint8_t powerIndex) const {
  FrameList<AIPowerData> powers;
  if (!frame.Heap().TryResolve(Self().UtilityByPower, powers) || powerIndex >= powers.Count()) return AIPowerData{};
  return powers.Get(powerIndex);
}

}  // namespace sim
