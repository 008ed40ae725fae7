/*
 * Keeps a player's hand of powers and, in the COINFARM event, a second hand of mercenary powers
 * paid for with gold. Initialize fills both as frame-heap lists, Update counts their cooldowns
 * down, and UseCard and UseMercenaryCard check a cast, create the power and then restart the
 * cooldown. The cooldown percentage methods scale an entry's multiplier, which later casts apply
 * to its base cooldown. The lists belong to the manager: Deinitialize frees them, and Initialize
 * calls it first. Creating a power can change the store, so the cast methods look the manager up
 * again afterwards.
 */
#include <algorithm>
#include <cstring>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/Powers.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

// Percentages come in and go out on a scale where 100 is the whole; dividing by this gives the
// factor used in the arithmetic.
const FixedPoint Hundred = FixedPoint::FromInt(100);
// The cap when there are no gameplay settings.
const FixedPoint DefaultMaxSpellCooldownReduction = FixedPoint::FromInt(90);

// False when there is no Gameplay, which switches off the mercenary parts of Initialize, Update
// and UseMercenaryCard together.
bool IsCoinFarm(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  return gameplay != nullptr && gameplay->IsInGameEvent(EInGameEvent::COINFARM);
}

PowerState ReadyEntry(const lockstep::AssetDatabase& assets, AssetRefPowerSettings reference, std::uint8_t level) {
  PowerState entry;
  // Zeroing the entry leaves CooldownRemaining at 0 and Depleted false, so a new card can be cast
  // at once. If the settings do not resolve, the base and total cooldown stay 0 too.
  std::memset(static_cast<void*>(&entry), 0, sizeof entry);
  entry.Level = level;
  entry.PowerSettings = reference;
  entry.CooldownMultiplier = FixedPoint::OneValue();
  if (const auto* settings = assets.Get<PowerSettings>(reference)) {
    entry.CooldownBase = PowerSettingsExtensions::GetCooldown(*settings, assets, level);
  }
  entry.CooldownTotal = entry.CooldownBase;
  return entry;
}

MercenaryPowerConfig MercenaryConfigurationOf(const lockstep::AssetDatabase& assets, AssetRefPowerSettings reference,
                                              std::int32_t level) {
  if (const auto* settings = assets.Get<PowerSettings>(reference)) {
    return PowerSettingsExtensions::GetMercenaryConfiguration(*settings, assets, level);
  }
  // A reference without an asset gives a zeroed configuration. Initialize still lists it, so the
  // positions match the settings' order, and UseMercenaryCard refuses it because its settings do
  // not resolve.
  MercenaryPowerConfig config;
  std::memset(static_cast<void*>(&config), 0, sizeof config);
  return config;
}

// The mean level of the deck's cards that have a level: powers, towers and the hero.
FixedPoint AverageCardLevel(const RuntimePlayer& data) {
  std::int64_t sum = 0;
  std::int64_t count = 0;
  const auto add = [&](std::uint8_t level) {
    // Level 0 counts as no card: levels 4, 0 and 2 give a mean of 3, not 2.
    if (level == 0) return;
    sum += level;
    ++count;
  };
  for (const PowerCardInfo& card : data.Powers) add(card.Level);
  for (const TowerCardInfo& card : data.Towers) add(card.Level);
  add(data.Hero.Level);
  // An empty deck gives zero without dividing; MercenaryLevel uses that to leave the player out.
  return count == 0 ? FixedPoint::Zero() : FixedPoint::FromInt(sum) / FixedPoint::FromInt(count);
}

// From the mean deck level of the players with cards and the creep level step.
std::uint8_t MercenaryLevel(Frame& frame, const GameplaySettings& settings) {
  FixedPoint sum;
  std::int64_t players = 0;
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) {
    const int index = player.PlayerRef.Index();
    // The index is checked before it is used to fetch the player's data.
    if (index < 0 || index >= Frame::PlayerCount) return;
    const FixedPoint average = AverageCardLevel(frame.GetPlayerData(index));
    if (average <= FixedPoint::Zero()) return;
    sum += average;
    ++players;
  });
  const FixedPoint average = players == 0 ? FixedPoint::Zero() : sum / FixedPoint::FromInt(players);

  const auto* multipliers = settings.CreepLevelMultipliers.IsValid()
                                ? frame.Assets().Get<ConfigurationSettings>(settings.CreepLevelMultipliers.Id)
                                : nullptr;
  // Without a multiplier table the level is 1, whatever the decks hold.
  if (multipliers == nullptr) return 1;
  FixedPoint step = FixedPoint::OneValue();
  // The step stays 1 when the table has no such value.
  if (FixedPoint value; multipliers->Value.TryGetValue("step", 1, value)) step = value;
  const FixedPoint ratio = FixedPoint::OneValue() / step;
  // Rounds the mean to the nearest multiple of the step, then counts the steps above level 1. With
  // a mean of 3.3 and a step of 0.5, ratio is 2, n is 7 (that is 3.5) and m is (3.5 - 1) / 0.5 =
  // 5, so the level is 6. With a step of 1 the same mean gives n = 3, m = 2 and level 3.
  const FixedPoint n = (average * ratio).Round();
  const std::int64_t m = (((n / ratio) - FixedPoint::OneValue()) / step).RoundToInt();
  // A mean below 1 can make m negative, so it is raised to 0 first. The result stays within 1 to
  // 255 and fits the byte.
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::max<std::int64_t>(0, m) + 1, 1, 255));
}

// The half of the board a position lies on: y below 0 is player 0's, above 0 player 1's; the
// dividing line belongs to both.
bool OnHalfOf(FixedVector2 position, int player) {
  if (position.Y.Raw == 0) return true;
  return player == 0 ? position.Y.Raw < 0 : position.Y.Raw > 0;
}

// A cast must land on a half the power may be dropped on (TargetPlayerSide, LocalPlayer when none
// is given) and, where the board has a grid, on one of its tiles. A stage without a grid has no
// board edge to check against.
bool CheckCastPosition(Frame& frame, const PowerSettings& settings, PlayerIndex caster, std::uint8_t index,
                       FixedVector2 position) {
  const GridManager* grid = GridManager::Instance(frame);
  // A grid manager with no columns or no rows counts as no grid. The tile found below is not used
  // further; what matters is whether there is one.
  const bool hasGrid = grid != nullptr && grid->ColumnCount > 0 && grid->RowCount > 0;
  std::uint16_t tile = 0;
  if (hasGrid && !grid->TryGetClosestTile(position, tile)) {
    lockstep::Log::Error("Power cast outside the board. Index: {0} Position: {1}, {2}", static_cast<int>(index),
                         position.X.ToString(), position.Y.ToString());
    return false;
  }
  auto sides = static_cast<std::int32_t>(settings.TargetPlayerSide);
  if (sides == 0) sides = static_cast<std::int32_t>(TargetPlayerSide::LocalPlayer);
  const int self = caster.Index();
  // For player 0 a position with y = -2 passes under LocalPlayer and y = 2 under Enemy. With both
  // flags set either half will do, and y = 0 passes with either flag.
  const bool own = (sides & static_cast<std::int32_t>(TargetPlayerSide::LocalPlayer)) != 0 && OnHalfOf(position, self);
  const bool enemy = (sides & static_cast<std::int32_t>(TargetPlayerSide::Enemy)) != 0 && OnHalfOf(position, 1 - self);
  if (!own && !enemy) {
    lockstep::Log::Error("Power cast outside the player's side of the board. Index: {0} Position: {1}, {2}",
                         static_cast<int>(index), position.X.ToString(), position.Y.ToString());
    return false;
  }
  return true;
}

FixedPoint FullCooldown(const PowerState& entry) { return entry.CooldownBase * entry.CooldownMultiplier; }

}  // namespace

// The manager sits on the player's own entity, so the player is found first. Null means that there
// is no such player or that its entity has no CardManager.
CardManager* RecordMethods<CardManager>::Instance(Frame& frame, PlayerIndex player) {
  EntityHandle entity = EntityHandle::None;
  if (Player::Instance(frame, player, &entity) == nullptr) return nullptr;
  return frame.Entities().TryGet<CardManager>(entity);
}

const CardManager* RecordMethods<CardManager>::Instance(const Frame& frame, PlayerIndex player) {
  EntityHandle entity = EntityHandle::None;
  if (Player::Instance(frame, player, &entity) == nullptr) return nullptr;
  return frame.Entities().TryGet<CardManager>(entity);
}

// ---------------------------------------------------------------- the hands

void RecordMethods<CardManager>::Initialize(Frame& frame, EntityHandle, PlayerIndex,
                                            const std::vector<PowerCardInfo>& powers, const GameplaySettings& settings) {
  // Frees the lists of an earlier set-up before new ones replace their handles; otherwise those
  // lists would be lost on the heap.
  Deinitialize(frame);
  CardManager& self = Self();
  auto& heap = frame.Heap();
  const lockstep::AssetDatabase& assets = frame.Assets();

  // The count is kept in a byte, so a hand stops at 255 cards; of 300 powers the first 255 are
  // taken.
  const auto cards = static_cast<std::int32_t>(std::min<std::size_t>(powers.size(), 255));
  self.AvailablePowers = heap.AllocateList<PowerState>(cards);
  auto hand = heap.ResolveList(self.AvailablePowers);
  for (std::int32_t i = 0; i < cards; ++i) {
    const PowerCardInfo& card = powers[static_cast<std::size_t>(i)];
    hand.Add(ReadyEntry(assets, card.Settings, card.Level));
  }
  self.AvailablePowersCount = static_cast<std::uint8_t>(hand.Count());

  // Outside the event the mercenary handles stay 0, as Deinitialize left them, and Update and
  // GetMercenaryPower take that as no mercenary hand.
  if (!IsCoinFarm(frame)) return;
  self.AvailableMercenaryPowers = heap.AllocateList<PowerState>(Constants::MercenarySpellsAvailable);
  const std::uint8_t level = MercenaryLevel(frame, settings);
  // Both mercenary lists are allocated before either is resolved, so neither view is held across
  // an allocation.
  self.AllMercenaryPowers = heap.AllocateList<MercenaryPowerConfig>(8);
  auto configs = heap.ResolveList(self.AllMercenaryPowers);
  auto mercenaries = heap.ResolveList(self.AvailableMercenaryPowers);
  for (std::size_t i = 0; i < settings.AllMercenaryPowers.size(); ++i) {
    const AssetRefPowerSettings reference = settings.AllMercenaryPowers[i];
    MercenaryPowerConfig config = MercenaryConfigurationOf(assets, reference, level);
    // The configuration and the hand entry for the same power share position i, and this index
    // records it.
    config.index = static_cast<std::uint8_t>(i);
    config.PowerSettings = reference;
    configs.Add(config);
    PowerState entry = ReadyEntry(assets, reference, level);
    // ReadyEntry leaves the cost at 0; the price that UseMercenaryCard charges is copied from the
    // configuration here.
    entry.Cost = config.Cost;
    mercenaries.Add(entry);
  }
  std::memset(static_cast<void*>(&self.MercenaryPowersState), 0, sizeof self.MercenaryPowersState);
  // This configuration is read at level 1, not at the level worked out from the decks.
  self.MercenaryPowersState.MercenaryPowersConfig = MercenaryConfigurationOf(assets, settings.MercenaryPowerSettings, 1);
}

void RecordMethods<CardManager>::Update(Frame& frame, EntityHandle) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  // Cooldowns stand still while the tutorial is paused. A missing Gameplay does not stop them.
  if (gameplay != nullptr && gameplay->State == EGameplayState::TutorialPhasePaused) return;
  const FixedPoint dt = frame.DeltaTime();
  CardManager& self = Self();
  auto& heap = frame.Heap();

  // Nothing here grows or frees the lists, so their entries are written in place.
  if (heap.Holds(self.AvailablePowers)) {
    for (PowerState& entry : heap.ResolveElements(self.AvailablePowers)) {
      // Held at zero, because UseCard takes a remaining cooldown above zero as not ready.
      entry.CooldownRemaining = lockstep::Max(FixedPoint::Zero(), entry.CooldownRemaining - dt);
    }
  }

  if (!IsCoinFarm(frame) || !heap.Holds(self.AvailableMercenaryPowers)) return;
  for (PowerState& entry : heap.ResolveElements(self.AvailableMercenaryPowers)) {
    FixedPoint remaining = entry.CooldownRemaining - dt;
    // Depleted is what blocks a mercenary cast, and it is cleared here once the countdown passes
    // zero. An entry that lands exactly on zero keeps it for one more tick: with a tick of 0.5, a
    // remaining 0.5 becomes 0 first, and the next tick takes it below zero.
    if (remaining < FixedPoint::Zero()) {
      remaining = FixedPoint::Zero();
      entry.Depleted = false;
    }
    entry.CooldownRemaining = remaining;
  }
}

void RecordMethods<CardManager>::Deinitialize(Frame& frame) {
  CardManager& self = Self();
  auto& heap = frame.Heap();
  heap.Free(self.AllMercenaryPowers);
  heap.Free(self.AvailableMercenaryPowers);
  heap.Free(self.AvailablePowers);
  // The handles are reset after the frees, so a later lookup sees no list instead of one already
  // given back. Update may still run on such a manager and then finds nothing to count down.
  self.AllMercenaryPowers.Handle = 0;
  self.AvailableMercenaryPowers.Handle = 0;
  self.AvailablePowers.Handle = 0;
}

// ---------------------------------------------------------------- casting

void RecordMethods<CardManager>::UseCard(Frame& frame, EntityHandle entity, PlayerIndex owner, std::uint8_t cardIndex,
                                         FixedVector2 position) {
  const int index = cardIndex;
  lockstep::FrameList<PowerState> hand;
  if (!frame.Heap().TryResolve(Self().AvailablePowers, hand) || index >= hand.Count()) {
    lockstep::Log::Error("Out of range card use request Index: {0}", index);
    return;
  }
  // A copy, because the entry is still needed for the final signal after the cast may have changed
  // the hand.
  const PowerState entry = hand[index];
  const auto* settings = frame.Assets().Get<PowerSettings>(entry.PowerSettings);
  if (settings == nullptr) {
    lockstep::Log::Error("Invalid spell use request. Index: {0}", index);
    return;
  }
  if (entry.CooldownRemaining > FixedPoint::Zero()) {
    lockstep::Log::Error("Trying to use spell with cooldown remaining. Index: {0} Cooldown: {1} Current: {2}", index,
                         entry.CooldownTotal.ToString(), entry.CooldownRemaining.ToString());
    return;
  }
  // The last check before anything changes: a refused cast creates no power and starts no
  // cooldown.
  if (!CheckCastPosition(frame, *settings, owner, cardIndex, position)) return;

  PowerSettingsExtensions::CreatePower(frame, *settings, owner, FixedVector3{position.X, position.Y, FixedPoint::Zero()},
                                       entry.Level);

  // The cast's signals may have touched the store: the manager and its hand are reached afresh.
  CardManager* self = frame.Entities().TryGet<CardManager>(entity);
  if (self == nullptr || !frame.Heap().TryResolve(self->AvailablePowers, hand)) return;
  for (std::int32_t i = 0; i < hand.Count(); ++i) {
    // Normally just the cast card restarts. With SingleCast set the whole hand does, each card
    // with its own cooldown, including cards that were still cooling down.
    if (i != index && !self->SingleCast) continue;
    PowerState restarted = hand[i];
    // The total is worked out anew from base and multiplier, so it takes in percentage changes
    // made since the last cast.
    restarted.CooldownTotal = FullCooldown(restarted);
    restarted.CooldownRemaining = restarted.CooldownTotal;
    hand.Set(i, restarted);
  }
  // Sent after the cooldowns are written, so its handlers see the hand as the cast leaves it. If
  // the manager vanished during the cast, the method has already returned and no signal goes out.
  frame.Signals().OnSpellCasted(entry.PowerSettings, owner);
}

void RecordMethods<CardManager>::UseMercenaryCard(Frame& frame, EntityHandle entity, PlayerIndex owner,
                                                  std::uint8_t cardIndex, FixedVector2 position) {
  if (!IsCoinFarm(frame)) return;
  const int index = cardIndex;
  lockstep::FrameList<PowerState> mercenaries;
  // The index must lie below the fixed number of mercenary slots and within the list as it was
  // filled.
  if (index >= Constants::MercenarySpellsAvailable || !frame.Heap().TryResolve(Self().AvailableMercenaryPowers, mercenaries) ||
      index >= mercenaries.Count()) {
    lockstep::Log::Error("Out of range card use request Index: {0}", index);
    return;
  }
  const PowerState entry = mercenaries[index];
  const auto* settings = frame.Assets().Get<PowerSettings>(entry.PowerSettings);
  if (settings == nullptr) {
    lockstep::Log::Error("Invalid spell use request. Index: {0}", index);
    return;
  }
  // Readiness is read from Depleted and not from the remaining cooldown, as Update clears the flag
  // when the countdown has run out.
  if (entry.Depleted) {
    lockstep::Log::Error("Trying to use spell with cooldown remaining. Index: {0} Cooldown: {1} Current: {2}", index,
                         entry.CooldownTotal.ToString(), entry.CooldownRemaining.ToString());
    return;
  }
  const Player* payer = Player::Instance(frame, owner);
  if (payer == nullptr) {
    lockstep::Log::Error("Player {0} doesn't exist.", owner.Index());
    return;
  }
  // Gold is checked before the power is created but taken afterwards, so a cast refused below for
  // its position costs nothing.
  if (payer->Gold < entry.Cost) {
    lockstep::Log::Error("Not enough gold to use mercenary power. Index: {0}", index);
    return;
  }
  const bool mirrored = payer->PlayerRef.Index() == 1;
  // Player 1's y is flipped: a request at (3, -2) becomes (3, 2), on the upper half. The side
  // check and the power both use the flipped position, whereas UseCard takes its position as
  // given.
  const FixedVector2 target{position.X, mirrored ? -position.Y : position.Y};
  if (!CheckCastPosition(frame, *settings, owner, cardIndex, target)) return;

  PowerSettingsExtensions::CreatePower(frame, *settings, owner, FixedVector3{target.X, target.Y, FixedPoint::Zero()},
                                       entry.Level);
  lockstep::Log::Info("Use Mercenary power cd: {0}/{1}", entry.CooldownRemaining.ToString(),
                      entry.CooldownTotal.ToString());

  CardManager* self = frame.Entities().TryGet<CardManager>(entity);
  if (self == nullptr || !frame.Heap().TryResolve(self->AvailableMercenaryPowers, mercenaries)) return;
  PowerState used = mercenaries[index];
  used.CooldownTotal = FullCooldown(used);
  used.CooldownRemaining = used.CooldownTotal;
  // Set together with the new cooldown; the entry stays blocked until Update has counted that
  // cooldown down.
  used.Depleted = true;
  // The player is looked up again, as the earlier pointer dates from before the cast. The cost is
  // widened to 64 bits before its sign is changed.
  if (Player* player = Player::Instance(frame, owner)) player->AddGold(-std::int64_t{entry.Cost});
  mercenaries.Set(index, used);
  lockstep::Log::Info("Use Mercenary power index: {0}", index);
  events::EventMercenaryPowerUsed(frame.Events(), frame.IsVerified(), frame.Number(), owner);
}

// ---------------------------------------------------------------- cooldown changes

FixedPoint RecordMethods<CardManager>::AddSpellCooldownPercentage(Frame& frame, std::int32_t powerIndex,
                                                                  FixedPoint percentage, std::optional<bool> showFeedback) {
  // A negative percentage shortens the cooldown, a positive one lengthens it. The return value is
  // the percentage really applied, which can be smaller than the one asked for; 0 means that
  // nothing was changed.
  lockstep::FrameList<PowerState> hand;
  if (!frame.Heap().TryResolve(Self().AvailablePowers, hand) || powerIndex < 0 || powerIndex >= hand.Count()) {
    return FixedPoint::Zero();
  }
  if (percentage == FixedPoint::Zero()) return FixedPoint::Zero();
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  const FixedPoint cap = settings != nullptr ? settings->MaxSpellCooldownReduction : DefaultMaxSpellCooldownReduction;
  // The lowest multiplier allowed: a cap of 75 gives 0.25, the default cap of 90 gives 0.1.
  const FixedPoint floor = (Hundred - cap) / Hundred;

  PowerState entry = hand[powerIndex];
  const FixedPoint step = percentage / Hundred;
  const FixedPoint old = entry.CooldownMultiplier;
  // With a floor of 0.25 and a multiplier of 0.5, a request of -50 would reach 0, so the change is
  // cut to -0.25 and -25 is returned. Increases have no upper limit here.
  const FixedPoint change = old + step > floor ? step : floor - old;
  const FixedPoint multiplier = old + change;
  entry.CooldownMultiplier = multiplier;
  // Dividing by the old multiplier and applying the new one keeps the share of the cooldown
  // already served. Going from 0.5 to 0.25 turns 4 of 10 seconds left into 2 of 5.
  entry.CooldownRemaining = lockstep::Max(FixedPoint::Zero(), (entry.CooldownRemaining / old) * multiplier);
  entry.CooldownTotal = multiplier * (entry.CooldownTotal / old);
  // Without a value the entry keeps the feedback setting it had.
  if (showFeedback) entry.ShowMultiplierFeedback = *showFeedback;
  hand.Set(powerIndex, entry);
  return change * Hundred;
}

void RecordMethods<CardManager>::RemoveSpellCooldownPercentage(Frame& frame, std::int32_t powerIndex,
                                                               FixedPoint percentage, std::optional<bool> showFeedback) {
  // Adds the opposite percentage under the same floor. To undo a change that was cut short, pass
  // what the add returned: after -25, this adds 25 and brings 0.25 back to 0.5, while passing the
  // requested -50 would overshoot to 0.75.
  static_cast<void>(AddSpellCooldownPercentage(frame, powerIndex, -percentage, showFeedback));
}

// Read by UseCard at the next cast; setting it does not touch cooldowns already running.
void RecordMethods<CardManager>::SetSingleCast(bool value) { Self().SingleCast = value; }

PowerState RecordMethods<CardManager>::GetMercenaryPower(Frame& frame) const {
  lockstep::FrameList<PowerState> mercenaries;
  // Gives a copy of the first mercenary entry, so changes to it do not reach the hand. Without a
  // mercenary hand the result is a zeroed entry, which a caller can't tell from a real one by a
  // flag.
  if (frame.Heap().TryResolve(Self().AvailableMercenaryPowers, mercenaries) && mercenaries.Count() > 0) {
    return mercenaries[0];
  }
  PowerState none;
  std::memset(static_cast<void*>(&none), 0, sizeof none);
  return none;
}

bool RecordMethods<CardManager>::TryGetRandomAvailablePowerIndex(Frame& frame, std::int32_t& index) const {
  // Set before the lookup, so index is -1 whenever the method returns false.
  index = -1;
  lockstep::FrameList<PowerState> hand;
  if (!frame.Heap().TryResolve(Self().AvailablePowers, hand)) return false;
  for (std::int32_t i = 0; i < hand.Count(); ++i) {
    // The scan stops at the first card off cooldown, so the lowest ready index wins: with cards 1
    // and 3 ready it gives 1 for as long as both stay ready. No random number is drawn.
    if (hand[i].CooldownRemaining <= FixedPoint::Zero()) {
      index = i;
      return true;
    }
  }
  return false;
}

}  // namespace sim
