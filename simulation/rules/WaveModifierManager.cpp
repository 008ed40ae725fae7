// A player's wave-modifier offers: the draw of the candidates, the options with their levels and
// prices, the pick and the held modifiers' runs at a wave start.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MathUtils.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FrameList;
using lockstep::ListPtr;
using lockstep::PlayerIndex;

using ModifierRef = AssetRefWaveModifierSettings;

// Initial capacity of SelectedModifiers and the three scratch lists; the offer's own list takes
// its capacity from options.Count instead.
constexpr std::int32_t ListCapacity = 8;

// Gives null both for an invalid reference and for one that finds no asset, so callers can filter
// unusable pool entries with a single test.
const WaveModifierSettings* SettingsOf(Frame& frame, ModifierRef ref) {
  return ref.IsValid() ? frame.Assets().Get<WaveModifierSettings>(ref) : nullptr;
}

// A reference that does not resolve counts as not Defense, so it never uses up the single Defense
// place in a draw.
bool IsDefense(Frame& frame, ModifierRef ref) {
  const WaveModifierSettings* settings = SettingsOf(frame, ref);
  return settings != nullptr && settings->ModifierType == EWaveModifierType::Defense;
}

// An entity without a Player counts as having 0 gold, which leaves a priced upgrade affordable
// only when its GoldCost is 0.
std::uint16_t GoldOf(Frame& frame, EntityHandle playerEntity) {
  const Player* player = frame.Entities().TryGet<Player>(playerEntity);
  return player != nullptr ? player->Gold : std::uint16_t{0};
}

// The re-offer chance of a held modifier of `level` in wave `wave`: entry min(wave, n) - 1 of
// ChanceByWave, then entry min(level, m) - 1 of its repeatChanceByLevel. False when either index
// falls below the first entry (an empty table, wave 0, level 0).
bool TryGetRepeatChance(const WaveModifiersDefaultSettings& defaults, std::int32_t wave, std::int32_t level,
                        FixedPoint& chance) {
  const auto& byWave = defaults.ChanceByWave;
  // The size is clamped as a signed 64-bit value so that an empty table gives -1 rather than
  // wrapping round. With 5 wave entries, wave 3 reads index 2 and wave 9 reads index 4, so the
  // last entry serves all later waves.
  const std::int64_t waveIndex = std::min<std::int64_t>(wave, static_cast<std::int64_t>(byWave.size())) - 1;
  if (waveIndex < 0) return false;
  const auto& byLevel = byWave[static_cast<std::size_t>(waveIndex)].repeatChanceByLevel;
  const std::int64_t levelIndex = std::min<std::int64_t>(level, static_cast<std::int64_t>(byLevel.size())) - 1;
  if (levelIndex < 0) return false;
  chance = byLevel[static_cast<std::size_t>(levelIndex)];
  return true;
}

}  // namespace

WaveModifierManager* RecordMethods<WaveModifierManager>::Instance(Frame& frame, EntityHandle playerEntity) {
  return frame.Entities().TryGet<WaveModifierManager>(playerEntity);
}

bool RecordMethods<WaveModifierManager>::WaitingSelection() const {
  return Self().CurrentWaveModifierOptions.WaitingSelection;
}

// The stage is asked first, then the terrain. A stage override that is invalid or does not resolve
// falls through to the terrain's set. On null, GenerateOptions closes the selection instead of
// leaving the player waiting.
const WaveModifiersSettings* RecordMethods<WaveModifierManager>::GetWaveModifiersSettings(Frame& frame) {
  const auto& assets = frame.Assets();
  if (const StageSettings* stage = rules::StageSettingsOf(frame)) {
    // Returns ahead of the error log, because a stage that switches modifiers off is a valid setup
    // and not a missing configuration.
    if (stage->DisableWaveModifiers) return nullptr;
    if (stage->OverrideWaveModifiers && stage->WaveModifiers.IsValid()) {
      if (const auto* set = assets.Get<WaveModifiersSettings>(stage->WaveModifiers)) return set;
    }
  }
  if (const TerrainSettings* terrain = rules::TerrainSettingsOf(frame); terrain != nullptr && terrain->WaveModifiers.IsValid()) {
    if (const auto* set = assets.Get<WaveModifiersSettings>(terrain->WaveModifiers)) return set;
  }
  lockstep::Log::Error("Wave modifier settings not configured");
  return nullptr;
}

void RecordMethods<WaveModifierManager>::Initialize(Frame& frame, EntityHandle) {
  WaveModifierManager& self = Self();
  auto& heap = frame.Heap();
  self.SelectedModifiers = heap.AllocateList<EntityHandle>(ListCapacity);
  self.TempList = heap.AllocateList<ModifierRef>(ListCapacity);
  self.TempResult = heap.AllocateList<ModifierRef>(ListCapacity);
  self.PriorityList = heap.AllocateList<ModifierRef>(ListCapacity);
  WaveModifierOptions& options = self.CurrentWaveModifierOptions;
  // Count is set before the list below is allocated, since it is that list's capacity, and it is
  // also the number of options GenerateOptions asks for.
  options.Count = static_cast<std::uint8_t>(Constants::WaveModifiersOptionCount);
  options.List = heap.AllocateList<WaveModifierInfo>(options.Count);
  options.WaitingSelection = false;
  options.RandomOption = 0;
  options.Selected = WaveModifierInfo{};
}

// Frees the lists only; the modifier entities that SelectedModifiers refers to are not destroyed
// here. Each handle is zeroed after its list is freed so that the record keeps no reference to
// released heap memory.
void RecordMethods<WaveModifierManager>::Deinitialize(Frame& frame) {
  WaveModifierManager& self = Self();
  auto& heap = frame.Heap();
  const auto release = [&](auto& list) {
    if (!list.IsNone()) heap.Free(list);
    list.Handle = 0;
  };
  release(self.SelectedModifiers);
  release(self.CurrentWaveModifierOptions.List);
  release(self.TempList);
  release(self.TempResult);
  release(self.PriorityList);
}

bool RecordMethods<WaveModifierManager>::Contains(Frame& frame, ListPtr<EntityHandle> held, ModifierRef settings) {
  EntityHandle entity;
  return TryGetWaveModifier(frame, held, settings, entity);
}

// Searches in held order and returns the first entity whose Settings match. The out parameter is
// reset to None before anything else, so it never keeps a caller's old value on failure. A missing
// list or an entity without a WaveModifier counts as no match.
bool RecordMethods<WaveModifierManager>::TryGetWaveModifier(Frame& frame, ListPtr<EntityHandle> held,
                                                           ModifierRef settings, EntityHandle& entity) {
  entity = EntityHandle::None;
  FrameList<EntityHandle> list;
  if (!frame.Heap().TryResolve(held, list)) return false;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const EntityHandle candidate = list.Get(i);
    const WaveModifier* modifier = frame.Entities().TryGet<WaveModifier>(candidate);
    if (modifier != nullptr && modifier->Settings == settings) {
      entity = candidate;
      return true;
    }
  }
  return false;
}

// Only the step that reaches GoldLevel costs gold. With GoldLevel 4, a level 2 modifier passes for
// free (3 < 4), a level 3 one passes only when gold covers its GoldCost, and a level 4 one is
// finished and fails.
bool RecordMethods<WaveModifierManager>::ModifierNotMaxxedAndCanAffordModifier(const WaveModifier& modifier,
                                                                              std::uint16_t gold,
                                                                              const WaveModifiersDefaultSettings& defaults) {
  const std::int32_t level = modifier.Level;
  const std::int32_t goldLevel = defaults.GoldLevel;
  if (level >= goldLevel) return false;
  if (level + 1 < goldLevel) return true;
  return gold >= modifier.GoldCost;
}

// Fills TempResult in stages: upgrades or re-offers of held modifiers, then pool and priority
// entries, then held modifiers again if still short. The returned pointer is that shared scratch
// list, so its content lasts only until the next call of this method or of
// GetNonRandomModifierList.
ListPtr<ModifierRef> RecordMethods<WaveModifierManager>::GetRandomModifierList(
    Frame& frame, const WaveModifiersDefaultSettings& defaults, const std::vector<ModifierRef>& pool,
    ListPtr<EntityHandle> held, std::int32_t total, EntityHandle playerEntity) {
  WaveModifierManager& self = Self();
  auto& heap = frame.Heap();
  auto& store = frame.Entities();
  FrameList<ModifierRef> result = heap.ResolveList(self.TempResult);
  FrameList<ModifierRef> candidates = heap.ResolveList(self.TempList);
  FrameList<ModifierRef> priority = heap.ResolveList(self.PriorityList);
  const FrameList<EntityHandle> heldList = heap.ResolveList(held);
  const std::uint16_t gold = GoldOf(frame, playerEntity);
  result.Clear();

  // The held modifiers' settings and state, in held order; an entity without a WaveModifier is
  // passed over.
  struct Held {
    ModifierRef Settings;
    std::int32_t Level;
    bool Affordable;
  };
  InlineList<Held, 16> holding;
  for (std::int32_t i = 0; i < heldList.Count(); ++i) {
    const WaveModifier* modifier = store.TryGet<WaveModifier>(heldList.Get(i));
    if (modifier == nullptr) continue;
    // Affordability is judged for each modifier alone against the full gold, not against what
    // would remain after buying another, because only one option is picked per offer.
    holding.push_back({modifier->Settings, modifier->Level, ModifierNotMaxxedAndCanAffordModifier(*modifier, gold, defaults)});
  }
  // Counts only entities that still have a WaveModifier, so it can be lower than the held list's
  // count. With total 3, a count of 3 takes the upgrade path, 1 or 2 the re-offer path, and 0 goes
  // straight to the pool.
  const auto heldCount = static_cast<std::int32_t>(holding.size());

  std::int32_t added = 0;
  bool defense = false;
  bool reofferHeld = true;

  // With a full hand, the upgrades of the held modifiers; when one cannot be upgraded, the others
  // stay and the pool fills the rest (no re-offers).
  if (heldCount == total) {
    std::int32_t upgrades = 0;
    for (const Held& modifier : holding) {
      if (!modifier.Affordable) continue;
      result.Add(modifier.Settings);
      ++upgrades;
    }
    // When every held modifier can be upgraded, the offer is complete and this path consumes no
    // random numbers.
    if (upgrades == heldCount) return self.TempResult;
    reofferHeld = false;
  }

  candidates.Clear();
  const WaveManager* waves = WaveManager::Instance(frame);
  // Without a WaveManager the wave is 0, for which TryGetRepeatChance finds no entry; held
  // modifiers then still draw below, but none is re-offered.
  const std::int32_t wave = waves != nullptr ? waves->CurrentWave() : 0;

  // Re-offers: each held modifier that passes the priority and defense checks draws, also when a
  // later check rejects it.
  if (reofferHeld && heldCount >= 1 && heldCount < total) {
    for (const Held& modifier : holding) {
      // A filled priority list restricts re-offers to its own entries; an empty one restricts
      // nothing.
      if (priority.Count() > 0 && !priority.Contains(modifier.Settings)) continue;
      const bool isDefense = IsDefense(frame, modifier.Settings);
      if (isDefense && defense) continue;
      // Drawing ahead of the level, chance and gold checks keeps their outcome from changing how
      // many random numbers are consumed. Moving this line below any of them would alter the
      // sequence.
      const FixedPoint r = MathUtils::GetRandomNumber01(frame);
      if (modifier.Level >= defaults.GoldLevel) continue;
      FixedPoint chance;
      // The comparison includes equality: with a chance of 0.25, a draw of 0.25 is accepted and
      // 0.26 is rejected.
      if (!TryGetRepeatChance(defaults, wave, modifier.Level, chance) || r > chance) continue;
      if (!modifier.Affordable) continue;
      result.Add(modifier.Settings);
      ++added;
      if (!defense) defense = isDefense;
    }
  }

  // The pool entries not held, shuffled, after them the shuffled priority list; taken from the
  // end, at most one Defense modifier in all.
  if (result.Count() < total) {
    for (const ModifierRef entry : pool) {
      // Entries without an asset are dropped here because SelectModifier refuses an option that is
      // neither held nor backed by an asset.
      if (SettingsOf(frame, entry) == nullptr) continue;
      if (!Contains(frame, held, entry)) candidates.Add(entry);
    }
    FrameListExtensions::Shuffle(candidates, frame.Globals().RngSession);
    if (priority.Count() > 0) {
      FrameListExtensions::Shuffle(priority, frame.Globals().RngSession);
      for (std::int32_t i = 0; i < priority.Count(); ++i) {
        const ModifierRef entry = priority.Get(i);
        if (SettingsOf(frame, entry) != nullptr) candidates.Add(entry);
      }
    }
    // Going backwards makes the priority entries, appended last, come first. With candidates A, B,
    // P where P is a priority entry, and two places left, P and then B are taken. An entry present
    // in both groups is taken once, since the second meeting finds it in result.
    for (std::int32_t i = candidates.Count() - 1; i >= 0 && added < total; --i) {
      const ModifierRef entry = candidates.Get(i);
      if (result.Contains(entry)) continue;
      if (IsDefense(frame, entry)) {
        if (defense) continue;
        defense = true;
      }
      result.Add(entry);
      ++added;
    }
  }

  // The held modifiers below GoldLevel fill what is missing, unchecked.
  if (result.Count() < total) {
    // Affordable is not consulted here, so an upgrade the player cannot pay for may be offered;
    // SelectModifier checks the gold when it is picked.
    std::int32_t missing = total - result.Count();
    for (const Held& modifier : holding) {
      if (missing <= 0) break;
      if (modifier.Level >= defaults.GoldLevel) continue;
      result.Add(modifier.Settings);
      --missing;
    }
    if (result.Count() < total) lockstep::Log::Error("Not enough wave modifiers to generate {0} options", total);
  }
  return self.TempResult;
}

// Takes the first usable entries in the pool's own order and draws no random numbers, so the same
// pool and held modifiers give the same offer. The list can come out shorter than count.
ListPtr<ModifierRef> RecordMethods<WaveModifierManager>::GetNonRandomModifierList(Frame& frame,
                                                                                 const std::vector<ModifierRef>& pool,
                                                                                 ListPtr<EntityHandle> held,
                                                                                 std::int32_t count) {
  WaveModifierManager& self = Self();
  FrameList<ModifierRef> result = frame.Heap().ResolveList(self.TempResult);
  result.Clear();
  for (const ModifierRef entry : pool) {
    if (result.Count() >= count) break;
    if (SettingsOf(frame, entry) == nullptr || Contains(frame, held, entry)) continue;
    result.Add(entry);
  }
  return self.TempResult;
}

// Picks the option used when the player makes no valid choice, preferring one that costs nothing.
// An empty or missing list gives 0.
std::uint8_t RecordMethods<WaveModifierManager>::GetRandomOption(Frame& frame, ListPtr<WaveModifierInfo> options) {
  FrameList<WaveModifierInfo> list;
  if (!frame.Heap().TryResolve(options, list) || list.Count() == 0) return 0;
  const std::int32_t k = list.Count();
  std::int32_t i = frame.Globals().RngSession.Next(0, k);
  // Walks on from the drawn index, wrapping round, until an option is free. With costs 50, 0, 30
  // and a draw of 2, it passes 2 and 0 and stops at 1. If every option has a price, k steps lead
  // back to the drawn index, which is then used.
  for (std::int32_t step = 0; step < k && list.Get(i).GoldCost != 0; ++step) i = (i + 1) % k;
  return static_cast<std::uint8_t>(std::min(i, k - 1));
}

// Replaces the player's offer: finds the modifier set, draws candidates, turns each into an option
// with its next level and price, then chooses the time-out option. WaitingSelection stays true
// only when at least one option exists.
void RecordMethods<WaveModifierManager>::GenerateOptions(Frame& frame, EntityHandle playerEntity) {
  WaveModifierManager& self = Self();
  WaveModifierOptions& options = self.CurrentWaveModifierOptions;
  const WaveModifiersSettings* set = GetWaveModifiersSettings(frame);
  const GameplaySettings* gameplay = rules::GameplaySettingsOf(frame);
  // Cleared before the early return, so an earlier pick is not left standing when nothing can be
  // offered.
  options.Selected = WaveModifierInfo{};
  if (set == nullptr || gameplay == nullptr) {
    // Nothing can be offered: the player does not hold up the selection.
    options.WaitingSelection = false;
    return;
  }
  const WaveModifiersDefaultSettings& defaults = gameplay->WaveModifiersSettings;
  options.WaitingSelection = true;

  // The draw always runs, so its random numbers are consumed even when the first set replaces it.
  ListPtr<ModifierRef> drawn =
      GetRandomModifierList(frame, defaults, set->AttackWaveModifiers, self.SelectedModifiers, options.Count, playerEntity);
  const WaveManager* waves = WaveManager::Instance(frame);
  if (set->firstSetNonRandom && (waves == nullptr || waves->CurrentWave() == 0)) {
    // Both methods write to TempResult, so this call clears the random draw and refills the same
    // list in pool order.
    drawn = GetNonRandomModifierList(frame, set->AttackWaveModifiers, self.SelectedModifiers, options.Count);
  }

  auto& heap = frame.Heap();
  const FrameList<ModifierRef> candidates = heap.ResolveList(drawn);
  // Allocates again if the record has no list; the capacity is kept at 1 or more even when Count
  // is 0.
  if (options.List.IsNone()) options.List = heap.AllocateList<WaveModifierInfo>(std::max<std::int32_t>(1, options.Count));
  FrameList<WaveModifierInfo> list = heap.ResolveList(options.List);
  // A short draw offers what it found, never more.
  const std::int32_t count = std::min<std::int32_t>(options.Count, candidates.Count());
  for (std::int32_t i = 0; i < count; ++i) {
    const ModifierRef settings = candidates.Get(i);
    WaveModifierInfo option{};
    option.Id = static_cast<std::uint8_t>(i);
    option.Settings = settings;
    EntityHandle heldEntity;
    if (TryGetWaveModifier(frame, self.SelectedModifiers, settings, heldEntity)) {
      const WaveModifier& modifier = frame.Entities().Get<WaveModifier>(heldEntity);
      // A held modifier is offered at its next level, capped at 255 to fit the byte. With
      // GoldLevel 4, a held level 3 gives option level 4 at the modifier's GoldCost, while a held
      // level 2 gives level 3 at cost 0.
      option.Level = static_cast<std::uint8_t>(std::min(modifier.Level + 1, 255));
      option.GoldCost = option.Level >= defaults.GoldLevel ? modifier.GoldCost : std::uint16_t{0};
    } else {
      const WaveModifierSettings* asset = SettingsOf(frame, settings);
      option.Level = 1;
      // A new modifier starts at level 1, so it has a price only when GoldLevel is 1 or lower.
      // That price comes from the asset, as there is no entity yet to read it from.
      option.GoldCost = defaults.GoldLevel <= 1 && asset != nullptr ? asset->GoldCost : std::uint16_t{0};
    }
    // Reuses the entries of the previous offer. Going from three options to two, indices 0 and 1
    // are overwritten and the loop below removes index 2.
    if (i < list.Count()) {
      list.Set(i, option);
    } else {
      list.Add(option);
    }
  }
  while (list.Count() > count) list.RemoveAt(list.Count() - 1);

  if (count == 0) {
    options.WaitingSelection = false;
    options.RandomOption = 0;
    return;
  }
  // Must come after the list is filled and trimmed, because the choice depends on the final costs
  // and count.
  options.RandomOption = GetRandomOption(frame, options.List);
}

// Applies a pick, either from the player or from the time-out. Every refusal returns before the
// first change, so it leaves gold, held modifiers and offer as they were, with the selection still
// open.
void RecordMethods<WaveModifierManager>::SelectModifier(Frame& frame, EntityHandle playerEntity, std::uint8_t optionId) {
  WaveModifierManager& self = Self();
  WaveModifierOptions& options = self.CurrentWaveModifierOptions;
  if (!options.WaitingSelection) {
    lockstep::Log::Error("Timeout for wave modifier selection");
    return;
  }
  const GameplaySettings* gameplay = rules::GameplaySettingsOf(frame);
  auto& heap = frame.Heap();
  FrameList<WaveModifierInfo> list;
  if (gameplay == nullptr || !heap.TryResolve(options.List, list) || list.Count() == 0) {
    lockstep::Log::Error("Wave modifier selection refused: there is no offer");
    return;
  }

  // An id past the offer (peer input) takes the time-out option, which is always in the offer.
  const bool validId = optionId < list.Count();
  const std::int32_t index = validId ? optionId : options.RandomOption;
  // Guards the fallback index as well, since RandomOption is stored apart from the list and is not
  // checked against it until here.
  if (index < 0 || index >= list.Count()) {
    lockstep::Log::Error("Wave modifier selection refused: option {0} is not in the offer", index);
    return;
  }
  const WaveModifierInfo option = list.Get(index);

  EntityHandle entity;
  const bool isHeld = TryGetWaveModifier(frame, self.SelectedModifiers, option.Settings, entity);
  const WaveModifierSettings* asset = SettingsOf(frame, option.Settings);
  // The asset is needed only to create a new modifier; an upgrade works on the existing entity and
  // goes ahead without it.
  if (!isHeld && asset == nullptr) {
    lockstep::Log::Error("Wave modifier settings {0} not found", option.Settings.ToString());
    return;
  }

  Player* player = frame.Entities().TryGet<Player>(playerEntity);
  // Options below GoldLevel skip the gold check and also work without a Player. The check comes
  // before the deduction so that gold cannot fall below zero: 120 gold and a cost of 80 leave 40,
  // while 60 gold is refused.
  if (option.Level >= gameplay->WaveModifiersSettings.GoldLevel) {
    if (player == nullptr || player->Gold < option.GoldCost) {
      lockstep::Log::Error(validId ? "Not enough gold to select wave modifier" : "Can't select a free wave modifier");
      return;
    }
    player->AddGold(-std::int64_t{option.GoldCost});
  }

  // Closing the selection before the modifier is created and announced means a further
  // SelectModifier call for this offer is refused, and OnSelectionEnd does nothing.
  options.WaitingSelection = false;
  options.Selected = option;
  const PlayerIndex playerRef = player != nullptr ? player->PlayerRef : PlayerIndex::None;
  // Only a modifier not yet held gets a new entity. An upgrade reuses the one found above, which
  // keeps each Settings value to a single entry among the held modifiers.
  if (!isHeld) {
    entity = WaveModifier::Create(frame, *asset, playerRef);
    heap.ResolveList(self.SelectedModifiers).Add(entity);
  }
  WaveModifier& modifier = frame.Entities().Get<WaveModifier>(entity);
  // Configure is not passed a level, so the new one has to be stored on the modifier first.
  modifier.Level = option.Level;
  modifier.Configure(frame, entity);

  WaveModifierSelectedData data{};
  data.player = playerRef;
  // Here Id is the number of modifiers held after the pick, not the option's index in the offer:
  // the first modifier ever taken reports 1, and an upgrade leaves the number unchanged.
  data.modifierInfo.Id = static_cast<std::uint8_t>(heap.ResolveList(self.SelectedModifiers).Count());
  data.modifierInfo.Level = option.Level;
  data.modifierInfo.GoldCost = option.GoldCost;
  data.modifierInfo.Settings = option.Settings;
  frame.Signals().OnWaveModifierSelected(data);
  events::OnWaveModifierSelected(frame.Events(), frame.IsVerified(), frame.Number(), data);
}

// Does nothing when the player has already picked or there was no offer, so ending the selection
// cannot apply a second modifier.
void RecordMethods<WaveModifierManager>::OnSelectionEnd(Frame& frame, EntityHandle playerEntity) {
  if (Self().CurrentWaveModifierOptions.WaitingSelection) SelectRandomModifier(frame, playerEntity);
}

void RecordMethods<WaveModifierManager>::SelectRandomModifier(Frame& frame, EntityHandle playerEntity) {
  SelectModifier(frame, playerEntity, Self().CurrentWaveModifierOptions.RandomOption);
}

void RecordMethods<WaveModifierManager>::OnApplyEffect(Frame& frame, EntityHandle) {
  FrameList<EntityHandle> held;
  if (!frame.Heap().TryResolve(Self().SelectedModifiers, held)) return;
  // The list index is passed on as the order, which spaces out effects such as the booster waves:
  // the third held modifier runs with 2. An entity without a WaveModifier is skipped but still
  // uses up its index. Indices above 255 are not run.
  for (std::int32_t i = 0; i < held.Count() && i <= 255; ++i) {
    const EntityHandle entity = held.Get(i);
    if (WaveModifier* modifier = frame.Entities().TryGet<WaveModifier>(entity)) modifier->Run(frame, entity, i);
  }
}

}  // namespace sim
