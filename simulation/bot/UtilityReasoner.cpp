/*
 * Runs one decision tick of a utility reasoner: cooldowns are counted down, one consideration is
 * selected and updated, then momentum is aged. Selection keeps the candidates of the highest rank
 * and takes the best score among them. Momentum stands in for the rank of a consideration chosen
 * earlier, while a cooldown takes it out of the running. Both live in frame-heap lists reached
 * through handles in the reasoner, so a copy of the reasoner still works on the same lists. The
 * previous choice for each depth is remembered, so that enter and exit hooks run just when the
 * choice changes.
 */
#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/Considerations.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace {

constexpr std::int32_t InitialCapacity = 8;
// The best score starts below every score the curves can give: raw -2^31.
constexpr std::int64_t LowestScore = -(std::int64_t{1} << 31);

const Consideration* Load(Frame& frame, AssetRefConsideration reference) {
  return frame.Assets().Get<Consideration>(reference);
}

// The handles are zeroed after the lists are freed, so that no field goes on naming freed memory.
void FreeLists(Frame& frame, UtilityReasoner& reasoner) {
  auto& heap = frame.Heap();
  heap.Free(reasoner.Considerations);
  heap.Free(reasoner.CooldownsDict);
  heap.Free(reasoner.PreviousExecution);
  heap.Free(reasoner.MomentumList);
  heap.Free(reasoner.HighRankConsiderations);
  reasoner.Considerations.Handle = 0;
  reasoner.CooldownsDict.Handle = 0;
  reasoner.PreviousExecution.Handle = 0;
  reasoner.MomentumList.Handle = 0;
  reasoner.HighRankConsiderations.Handle = 0;
}

}  // namespace

void RecordMethods<UtilityReasoner>::Initialize(Frame& frame, AssetRefUTRoot root, EntityHandle) {
  UtilityReasoner& self = Self();
  // An invalid root leaves the root already stored in the reasoner in place, and its
  // considerations are the ones loaded below.
  if (root.IsValid()) self.UTRoot = root;
  // An authored reasoner arrives with materialised lists; they would leak under the fresh ones.
  FreeLists(frame, self);

  auto& heap = frame.Heap();
  self.Considerations = heap.AllocateList<AssetRefConsideration>(InitialCapacity);
  // Without a root asset the list stays empty, and each later selection ends with nothing chosen.
  if (const auto* rootAsset = frame.Assets().Get<UTRoot>(self.UTRoot)) {
    auto list = heap.ResolveList(self.Considerations);
    for (const auto& reference : rootAsset->ConsiderationsRefs) list.Add(reference);
  }
  self.HighRankConsiderations = heap.AllocateList<AssetRefConsideration>(InitialCapacity);
  self.CooldownsDict = heap.AllocateDictionary<AssetRefConsideration, FixedPoint>(InitialCapacity);
  self.PreviousExecution = heap.AllocateList<AssetRefConsideration>(InitialCapacity);
  auto slots = heap.ResolveList(self.PreviousExecution);
  // The slots are filled with empty references up front, because OnConsiderationChosen reads and
  // writes them by index and never adds one.
  for (std::int32_t i = 0; i < DepthSlots; ++i) slots.Add(AssetRefConsideration{});
  self.MomentumList = heap.AllocateList<UTMomentumPack>(InitialCapacity);
  // One full unit of time passes before the first momentum decay; TickMomentum counts it down.
  self.TimeToTick = FixedPoint::OneValue();
}

void RecordMethods<UtilityReasoner>::Update(Frame& frame, UtilityReasoner& reasoner, EntityHandle entity,
                                            AIContext& context) {
  // Actions may add components and so move the agent's UTAgent; the handles never change, so the
  // tick works on a copy and writes TimeToTick back to wherever the reasoner lives at the end.
  const UTAgent* agent = entity.IsValid() ? frame.Entities().TryGet<UTAgent>(entity) : nullptr;
  // Compares addresses: a reasoner that is not the one inside the entity's UTAgent is written back
  // through the reference the caller passed.
  const bool ownedByAgent = agent != nullptr && &agent->UtilityReasoner == &reasoner;
  UtilityReasoner state = reasoner;

  // Cooldowns go first, so a consideration whose cooldown ends in this tick can be chosen in it.
  // Momentum goes last, so an entry inserted by this tick's selection already faces its commitment
  // test and any decay due now.
  state.TickCooldowns(frame);
  const RootConsiderations roots(state.Considerations);
  if (const Consideration* chosen = SelectBestConsideration(frame, roots, 1, state, entity, context)) {
    ConsiderationExtensions::OnUpdate(frame, *chosen, state, entity, context);
  }
  state.TickMomentum(frame, entity, context);

  UTAgent* now = ownedByAgent ? frame.Entities().TryGet<UTAgent>(entity) : nullptr;
  UtilityReasoner& target = ownedByAgent ? now->UtilityReasoner : reasoner;
  // TimeToTick is the one plain field the tick changes; the list changes were made through the
  // shared handles and need no copying back.
  if (!ownedByAgent || now != nullptr) target.TimeToTick = state.TimeToTick;
}

// Works in two passes. Ranks 2, 5, 5, 3 first fill the list with the 2, replace it with the first
// 5, add the second 5 and ignore the 3; the two fives are then compared by score. The depth is
// used just when nothing is chosen, to tell which slots to leave.
const Consideration* RecordMethods<UtilityReasoner>::SelectBestConsideration(Frame& frame,
                                                                           const IConsiderationProvider& provider,
                                                                           std::uint8_t depth,
                                                                           const UtilityReasoner& reasoner,
                                                                           EntityHandle entity, AIContext& context) {
  auto highRank = frame.Heap().ResolveList(reasoner.HighRankConsiderations);
  const auto cooldowns = frame.Heap().ResolveDictionary(reasoner.CooldownsDict);
  // This scratch list belongs to the reasoner and is reused, so its content lasts until the next
  // selection on the same reasoner.
  highRank.Clear();

  std::int32_t bestRank = -1;
  const std::int32_t count = provider.Count(frame);
  for (std::int32_t i = 0; i < count; ++i) {
    const AssetRefConsideration reference = provider.GetConsideration(frame, i);
    // An invalid or unloadable reference ends the scan, and candidates after it are not
    // considered. One on cooldown is merely passed over, even when it has momentum.
    if (!reference.IsValid()) break;
    if (cooldowns.ContainsKey(reference)) continue;
    const Consideration* candidate = Load(frame, reference);
    if (candidate == nullptr) break;
    UTMomentumData momentum{};
    // Running momentum replaces the computed rank, and GetRank is not called. As the momentum
    // decays, other candidates can overtake it.
    const std::int32_t rank = IsInMomentum(frame, reasoner.MomentumList, *candidate, momentum)
                                  ? momentum.Value
                                  : ConsiderationExtensions::GetRank(frame, *candidate, entity, context);
    if (rank > bestRank) {
      highRank.Clear();
      highRank.Add(reference);
      bestRank = rank;
    } else if (rank == bestRank) {
      highRank.Add(reference);
    }
  }

  const Consideration* best = nullptr;
  std::int64_t bestScore = LowestScore;
  for (std::int32_t i = 0; i < highRank.Count(); ++i) {
    const Consideration* candidate = Load(frame, highRank.Get(i));
    if (candidate == nullptr) continue;
    const std::int64_t score = ConsiderationExtensions::Score(frame, *candidate, entity, context).Raw;
    // The comparison is strict, so on equal scores the candidate listed first wins.
    if (score > bestScore) {
      bestScore = score;
      best = candidate;
    }
  }
  if (best == nullptr) {
    OnNoConsiderationChosen(frame, reasoner, depth, entity, context);
    return nullptr;
  }

  UTMomentumData momentum{};
  const bool authoredMomentum = best->MomentumData.Value >= 1;
  // Momentum already running is left alone. Inserting again on each tick would reset it to its
  // full value, and it would never decay away.
  if (authoredMomentum && !IsInMomentum(frame, reasoner.MomentumList, *best, momentum)) {
    InsertMomentum(frame, reasoner.MomentumList, *best);
  }
  const AssetRefConsideration bestRef{best->Id};
  auto cooling = frame.Heap().ResolveDictionary(reasoner.CooldownsDict);
  // The cooldown starts at once if there is no momentum or if it is meant to cut momentum short.
  // Otherwise it waits until TickMomentum removes the momentum entry; starting it here would bar
  // the choice while its momentum still runs.
  if (best->Cooldown.Raw >= 1 && !cooling.ContainsKey(bestRef) &&
      (best->MomentumData.Value == 0 || best->CooldownCancelsMomentum)) {
    cooling.Add(bestRef, best->Cooldown);
  }
  // Exit and enter hooks run here, before the caller gets the choice, so OnUpdate follows OnEnter.
  OnConsiderationChosen(frame, reasoner, *best, entity, context);
  return best;
}

void RecordMethods<UtilityReasoner>::Free(Frame& frame) {
  UtilityReasoner& self = Self();
  self.UTRoot = AssetRefUTRoot{};
  FreeLists(frame, self);
}

// Can be const because the times live in the heap dictionary, not in the reasoner itself.
void RecordMethods<UtilityReasoner>::TickCooldowns(Frame& frame) const {
  auto cooldowns = frame.Heap().ResolveDictionary(Self().CooldownsDict);
  const FixedPoint delta = frame.DeltaTime();
  // Counted down in place first; the expired entries are removed after that pass, not while it walks.
  for (std::int32_t i = 0; i < cooldowns.Count(); ++i) {
    const auto entry = cooldowns.EntryAt(i);
    cooldowns.Set(entry.Key, entry.Value - delta);
  }
  std::int32_t i = 0;
  while (i < cooldowns.Count()) {
    const auto entry = cooldowns.EntryAt(i);
    // Raw >= 1 means strictly above zero. An entry of 0.5 with a delta of 0.25 stays at 0.25 after
    // one tick and is removed at 0 after the next.
    if (entry.Value.Raw >= 1) {
      ++i;
    } else {
      cooldowns.Remove(entry.Key);
    }
  }
}

void RecordMethods<UtilityReasoner>::TickMomentum(Frame& frame, EntityHandle entity, AIContext& context) {
  UtilityReasoner& self = Self();
  const FixedPoint left = self.TimeToTick - frame.DeltaTime();
  // The timer restarts at one and drops any overshoot. With a delta of 0.25 it goes 0.75, 0.5,
  // 0.25, and the fourth tick reaches 0 and decays.
  const bool decayStep = left.Raw < 1;
  self.TimeToTick = decayStep ? FixedPoint::OneValue() : left;

  auto momentum = frame.Heap().ResolveList(self.MomentumList);
  std::int32_t i = 0;
  while (i < momentum.Count()) {
    UTMomentumPack entry = momentum.Get(i);
    const Consideration* consideration = Load(frame, entry.ConsiderationRef);
    // An entry whose asset does not load is not decayed, so it stays as long as its value is at
    // least 1.
    if (consideration != nullptr && entry.MomentumData.Value >= 1 && decayStep &&
        consideration->MomentumData.DecayAmount != 0) {
      entry.MomentumData.Value -= consideration->MomentumData.DecayAmount;
    }
    bool ends = false;
    if (consideration != nullptr) {
      // The commitment function is asked on each tick, not just on decay steps, and a true result
      // ends the momentum whatever value is left.
      if (const auto* commitment = frame.Assets().Get<AIFunction>(consideration->CommitmentRef)) {
        ends = AIFunctionExtensions::ExecuteBool(frame, *commitment, entity, context);
      }
    }
    if (!ends && entry.MomentumData.Value >= 1) {
      momentum.Set(i, entry);
      ++i;
      continue;
    }
    // The next entry moves into this index, so the walk does not advance.
    momentum.RemoveAt(i);
    // The cooldown held back at selection starts now. A cooldown of zero does no harm: the next
    // TickCooldowns drops it before selection looks.
    if (consideration != nullptr && consideration->MomentumData.Value >= 1 && !consideration->CooldownCancelsMomentum) {
      frame.Heap().ResolveDictionary(self.CooldownsDict).Set(entry.ConsiderationRef, consideration->Cooldown);
    }
  }
}

// The output is reset first, so a caller gets zero data when this returns false.
bool RecordMethods<UtilityReasoner>::IsInMomentum(Frame& frame, lockstep::ListPtr<UTMomentumPack> momentumList,
                                                  const Consideration& consideration, UTMomentumData& momentumData) {
  momentumData = UTMomentumData{};
  lockstep::FrameList<UTMomentumPack> list;
  if (!frame.Heap().TryResolve(momentumList, list)) return false;
  const AssetRefConsideration reference{consideration.Id};
  std::int32_t position = 0;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const UTMomentumPack entry = list.Get(i);
    if (entry.ConsiderationRef == reference) {
      momentumData = entry.MomentumData;
      position = i;
      break;
    }
  }
  // Nested momentum takes the highest value from the own entry to the end of the list. With values
  // 4, 7, 2 an own entry at index 0 gives 7, and one at index 2 gives 2. Without an own entry the
  // position is still 0 and the whole list is searched.
  if (consideration.UseNestedMomentum) {
    for (std::int32_t i = position; i < list.Count(); ++i) {
      const UTMomentumPack entry = list.Get(i);
      if (entry.MomentumData.Value > momentumData.Value) momentumData = entry.MomentumData;
    }
  }
  return momentumData.Value != 0;
}

// Keeps the list in order of growing depth. The new pack takes the place of the first entry of the
// same or a greater depth, and everything behind it is dropped: depths 1, 2, 3 with a new 2 become
// 1, 2. Momentum below a replaced choice therefore ends with it.
void RecordMethods<UtilityReasoner>::InsertMomentum(Frame& frame, lockstep::ListPtr<UTMomentumPack> momentumList,
                                                    const Consideration& consideration) {
  auto list = frame.Heap().ResolveList(momentumList);
  UTMomentumPack pack{};
  pack.ConsiderationRef = AssetRefConsideration{consideration.Id};
  pack.MomentumData.Value = consideration.MomentumData.Value;
  pack.MomentumData.DecayAmount = consideration.MomentumData.DecayAmount;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const Consideration* held = Load(frame, list.Get(i).ConsiderationRef);
    if (held != nullptr && held->Depth >= consideration.Depth) {
      list.Set(i, pack);
      while (list.Count() > i + 1) list.RemoveAt(list.Count() - 1);
      return;
    }
  }
  list.Add(pack);
}

void RecordMethods<UtilityReasoner>::OnConsiderationChosen(Frame& frame, const UtilityReasoner& reasoner,
                                                           const Consideration& chosen, EntityHandle entity,
                                                           AIContext& context) {
  const std::int32_t slot = chosen.Depth - 1;
  // Depths start at 1 and slots at 0. A depth without a slot gets no enter or exit calls.
  if (slot < 0 || slot >= DepthSlots) return;
  auto slots = frame.Heap().ResolveList(reasoner.PreviousExecution);
  const AssetRefConsideration chosenRef{chosen.Id};
  const AssetRefConsideration previous = slots.Get(slot);
  // Choosing the same consideration again changes nothing, and the deeper slots keep their state
  // too.
  if (previous == chosenRef) return;
  if (const Consideration* old = Load(frame, previous)) ConsiderationExtensions::OnExit(frame, *old, entity, context);
  // Depth + 1 starts at the slot just below this one: for depth 1 the old choice in slot 0 has
  // left above, and clearing begins at slot 1. All exits come before the new OnEnter.
  OnNoConsiderationChosen(frame, reasoner, static_cast<std::uint8_t>(chosen.Depth + 1), entity, context);
  slots.Set(slot, chosenRef);
  ConsiderationExtensions::OnEnter(frame, chosen, entity, context);
}

// Leaves the held choices from the given depth downwards and stops at the first empty slot, so
// filled slots must follow each other without gaps.
void RecordMethods<UtilityReasoner>::OnNoConsiderationChosen(Frame& frame, const UtilityReasoner& reasoner,
                                                             std::uint8_t depth, EntityHandle entity,
                                                             AIContext& context) {
  auto slots = frame.Heap().ResolveList(reasoner.PreviousExecution);
  for (std::int32_t slot = depth - 1; slot >= 0 && slot < slots.Count(); ++slot) {
    const AssetRefConsideration held = slots.Get(slot);
    if (!held.IsValid()) break;
    if (const Consideration* old = Load(frame, held)) ConsiderationExtensions::OnExit(frame, *old, entity, context);
    slots.Set(slot, AssetRefConsideration{});
  }
}

void UTManager::Init(Frame& frame, UtilityReasoner& reasoner, AssetRefUTRoot root, EntityHandle entity) {
  reasoner.Initialize(frame, root, entity);
}

void UTManager::Update(Frame& frame, UtilityReasoner* reasoner, EntityHandle entity) {
  AIContext context;
  Update(frame, reasoner, context, entity);
}

void UTManager::Update(Frame& frame, UtilityReasoner* reasoner, AIContext& context, EntityHandle entity) {
  // Passing the address of the agent's own reasoner lets the tick recognise it as owned and find
  // it again if the component moves. The entity needs a UTAgent on this path.
  if (reasoner == nullptr && entity.IsValid()) reasoner = &frame.Entities().Get<UTAgent>(entity).UtilityReasoner;
  if (reasoner == nullptr) return;
  UtilityReasoner::Update(frame, *reasoner, entity, context);
}

}  // namespace sim
