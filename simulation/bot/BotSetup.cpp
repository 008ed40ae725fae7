// The bot's set-up: its part of a bot player's set-up, its entity, its units' reasoners, its creeps'
// tuning, and the AIBot state with the tutorial's switches.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/bot/Blackboard.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/bot/BotSystems.h"
#include "simulation/bot/Considerations.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MathUtils.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

namespace {

// A player without a Player component counts as not being a bot.
bool IsBotPlayer(Frame& frame, PlayerIndex player) {
  const Player* component = Player::Instance(frame, player);
  return component != nullptr && component->IsBot;
}

// Stops at 65535; a plain increment would wrap the emote counters back to 0.
std::uint16_t SaturatedIncrement(std::uint16_t value) {
  return value == std::numeric_limits<std::uint16_t>::max() ? value : static_cast<std::uint16_t>(value + 1);
}

// Null when the configuration has no "ai" section, which callers take as nothing to tune.
const IConfiguration* AISection(const IConfiguration& tree) {
  const IConfiguration* ai = nullptr;
  return tree.TryGetValue("ai", ai) ? ai : nullptr;
}

// Decides which entities are steered as one unit: a hero, a unit whose barrack still exists and
// that belongs to no squad, or a squad entity that can be selected. A barrack unit inside a squad
// fails the second test, so the squad is steered rather than its members.
bool Qualifies(Frame& frame, EntityHandle entity, const Unit& unit) {
  if (unit.IsHero()) return true;
  if (unit.TowerBarrack.IsValid() && frame.Entities().Exists(unit.TowerBarrack) && !unit.Squad.IsValid()) return true;
  return frame.Entities().Has<Squad>(entity) && frame.Entities().Has<Selectable>(entity);
}

}  // namespace

// ------------------------------------------------------------------ AIBot

void RecordMethods<AIBot>::Initialize(Frame& frame, PlayerIndex player) {
  // Zeroes the counters, cooldowns and emote timer. SelectWaveModifierDelay is not set here;
  // OnWaveModifierSelectionStart draws it when a selection begins.
  AIBot& self = Self();
  self.EmotesReceived = 0;
  self.EmotesSent = 0;
  self.Owner = player;
  self.BuyTowerCooldown = FixedPoint::Zero();
  self.BuyTowerSkillCooldown = FixedPoint::Zero();
  self.CastSpellCooldown = FixedPoint::Zero();
  self.LastEmoteReceivedTime = FixedPoint::Zero();
  self.UpgradeTowerCooldown = FixedPoint::Zero();
  // The ignore chance is also rolled once at set-up. When it hits, the bot starts as if it had
  // already sent one emote.
  if (CheckChanceToIgnoreEmoteReceived(frame)) self.EmotesSent = 1;
}

// Cooldowns run down by the tick's length and are not held at zero, so one that has run out keeps
// going negative; test it with "at or below zero", not for equality. LastEmoteReceivedTime runs
// the other way: it is the time passed since the last emote that was taken in.
void RecordMethods<AIBot>::Update(Frame& frame) {
  AIBot& self = Self();
  const FixedPoint delta = frame.DeltaTime();
  self.CastSpellCooldown = self.CastSpellCooldown - delta;
  self.BuyTowerCooldown = self.BuyTowerCooldown - delta;
  self.UpgradeTowerCooldown = self.UpgradeTowerCooldown - delta;
  self.BuyTowerSkillCooldown = self.BuyTowerSkillCooldown - delta;
  self.SelectWaveModifierDelay = self.SelectWaveModifierDelay - delta;
  self.LastEmoteReceivedTime = self.LastEmoteReceivedTime + delta;
}

void RecordMethods<AIBot>::OnEmoteSent(Frame& frame, PlayerIndex player) {
  AIBot& self = Self();
  // The bot's own emote only raises the sent count; it takes no roll and leaves the received timer
  // alone.
  if (player == self.Owner) {
    self.EmotesSent = SaturatedIncrement(self.EmotesSent);
    return;
  }
  // An ignored emote changes neither the timer nor the count, as if it had never arrived.
  if (CheckChanceToIgnoreEmoteReceived(frame)) return;
  self.LastEmoteReceivedTime = FixedPoint::Zero();
  self.EmotesReceived = SaturatedIncrement(self.EmotesReceived);
}

void RecordMethods<AIBot>::OnWaveModifierSelectionStart(Frame& frame) {
  if (Gameplay::Instance(frame) == nullptr) return;
  // Draws a wait between 1 and 3, which Update then counts down with the cooldowns.
  Self().SelectWaveModifierDelay = MathUtils::GetRandomNumber(frame, FixedPoint::FromInt(1), FixedPoint::FromInt(3));
}

bool RecordMethods<AIBot>::CheckChanceToIgnoreEmoteReceived(Frame& frame) {
  const AISettings* settings = bot::AISettingsOf(frame);
  if (settings == nullptr) return false;
  const FixedPoint chance = settings->CustomConfig.Emotes.ChanceToIgnoreEmoteReceived;
  // A chance of zero or less leaves before the roll, so it uses up no number of the frame's
  // generator.
  if (chance <= FixedPoint::Zero()) return false;
  // Ignored when the draw falls below the chance, so a chance of 0.3 ignores about 30 percent.
  return MathUtils::GetRandomNumber01(frame) < chance;
}

// The three multipliers go back to one before the lookups, so configuring a creep again starts
// from neutral values and not from those of the previous call.
void RecordMethods<AICreepData>::Configure(const IConfiguration& ai, std::int32_t level) {
  AICreepData& self = Self();
  self.WeightMultiplier = FixedPoint::OneValue();
  self.BlockWeightMultiplier = FixedPoint::OneValue();
  self.StoppingWeightMultiplier = FixedPoint::OneValue();
  ai.TryGetValue("weightMultiplier", level, self.WeightMultiplier);
  ai.TryGetValue("blockweightmultiplier", level, self.BlockWeightMultiplier);
  ai.TryGetValue("stoppingweightmultiplier", level, self.StoppingWeightMultiplier);
}

// ------------------------------------------------------------------ AISetupSystem

bool AISetupSystem::IsAIEnabled(Frame& frame) {
  // The AI runs only in matches against a bot. A stage can switch it off, but having no stage
  // settings leaves it on.
  if (!frame.Config().PlayVersusBot) return false;
  const StageSettings* stage = rules::StageSettingsOf(frame);
  return stage == nullptr || !stage->DisableBotAI;
}

void AISetupSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || !gameplay->IsActive()) return;
  // The handles are gathered first so that no agent is updated while the store is being walked.
  agents_.clear();
  frame.Entities().ForEach<UTAgent>([&](EntityHandle entity, UTAgent&) { agents_.push_back(entity); });
  for (const EntityHandle entity : agents_) {
    // Updating an earlier agent may have removed this one's component or entity, so each handle is
    // checked again before use.
    if (!frame.Entities().Has<UTAgent>(entity)) continue;
    UTManager::Update(frame, nullptr, entity);
  }
}

// Fills in what a bot player's data lacks and sets drawn as soon as bot settings exist, even if
// the deck then turns out to be missing. Cards take the opponent's rounded average level, held
// within 1 to 255 so that it fits the byte: an average of 7.4 gives 7, 0 gives 1, and 300 would
// give 255 instead of wrapping to 44.
void AISetupSystem::DrawBotPlayer(Frame& frame, PlayerIndex player, bool* drawn) {
  const BotSettings* settings = bot::BotSettingsOf(frame);
  if (settings == nullptr) return;
  *drawn = true;
  RuntimePlayer& data = frame.GetPlayerData(player.Index());
  // Works for exactly two players: index 0 gives 1 and index 1 gives 0.
  const RuntimePlayer& opponent = frame.GetPlayerData(1 - player.Index());
  // Only unset values are taken over from the opponent; a booster level or arena that is already
  // given stays.
  if (data.BoosterLevel == 0) data.BoosterLevel = opponent.BoosterLevel;
  if (data.CurrentArenaIndex < 1) data.CurrentArenaIndex = opponent.CurrentArenaIndex;

  // A valid hero means the player came with a deck, which is then kept whole. When the deck is
  // drawn the name is drawn too, replacing one already set; otherwise only a blank name is filled.
  const bool drawsDeck = !data.Hero.Settings.IsValid();
  if (drawsDeck || data.PlayerName.ByteCount == 0) {
    const std::string name = BotSettingsExtensions::GetRandomPlayerName(frame, *settings);
    // The size is counted in bytes, not characters. A name that does not fit is reported and
    // leaves the previous name in place, though its random number has been used.
    if (name.size() <= static_cast<std::size_t>(Utf8String24::MaxByteCount)) {
      data.PlayerName = Utf8String24::FromString(name);
    } else {
      lockstep::Log::Error("Bot asset {0} is misconfigured: the name {1} is too long", settings->Path, name);
    }
  }
  if (!drawsDeck) return;
  // Under bot against bot the first player is set up before its opponent has cards (average 0):
  // cards of level 0 would be empty slots.
  const auto level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(opponent.GetAvgCardLevel().RoundToInt(), 1, 255));
  const BotDeckSettings* deck = settings->Deck.IsValid() ? frame.Assets().Get<BotDeckSettings>(settings->Deck) : nullptr;
  if (deck == nullptr) {
    lockstep::Log::Error("Bot asset {0} is misconfigured: no deck", settings->Path);
    return;
  }
  // Hero, towers and powers draw from the same generator after the name, so changing this order
  // changes the cards a given random state produces.
  data.Hero = BotDeckSettingsExtensions::GetRandomHero(frame, *deck, level);
  data.Towers = BotDeckSettingsExtensions::GetRandomTowers(frame, *deck, level);
  data.Powers = BotDeckSettingsExtensions::GetRandomPowers(frame, *deck, level);
}

// Each manager is added if missing and then fetched again by handle for its initialisation.
// AIUtilityManager is initialised from the player's data, so the hero, towers and powers that
// DrawBotPlayer fills in must be there before this runs.
void AISetupSystem::SetUpBotReasoning(Frame& frame, PlayerIndex player, EntityHandle entity) {
  frame.Entities().AddOrGet<AIManager>(entity);
  frame.Entities().Get<AIManager>(entity).Initialize(frame, player, entity);
  frame.Entities().AddOrGet<AIUtilityManager>(entity);
  frame.Entities().Get<AIUtilityManager>(entity).Initialize(frame, frame.GetPlayerData(player.Index()));
}

// Creates the bot's own entity and prepares it in steps: the AIBot state, then the blackboard,
// then the reasoner. The reasoner comes last so that the blackboard is filled by the time it is
// initialised. A prototype lacking one of these components ends the set-up at that step.
void AISetupSystem::OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle) {
  // Only verified frames create the entity; a predicted frame can be rolled back and simulated
  // again.
  if (!frame.IsVerified()) return;
  if (!IsBotPlayer(frame, player) || !IsAIEnabled(frame)) return;
  const lockstep::EntityPrototypeRef prototype = bot::AIBotEntity(frame);
  if (!prototype.IsValid()) return;
  auto& store = frame.Entities();
  const EntityHandle bot = definitions::CreateEntity(frame, prototype, {});
  AIBot* state = store.TryGet<AIBot>(bot);
  if (state == nullptr) return;
  state->Initialize(frame, player);
  AIBlackboardComponent* blackboard = store.TryGet<AIBlackboardComponent>(bot);
  if (blackboard == nullptr) return;
  // Missing settings or a missing initializer skip only the filling of the blackboard; the
  // reasoner is still initialised.
  if (const AISettings* settings = bot::AISettingsOf(frame)) {
    if (const auto* initializer = frame.Assets().Get<AIBlackboardInitializer>(settings->BotBlackboardInitializer)) {
      AIBlackboardInitializerExtensions::InitializeBlackboard(frame, *blackboard, *initializer, bot);
    }
  }
  UTAgent* agent = store.TryGet<UTAgent>(bot);
  if (agent == nullptr) return;
  // The root comes from the prototype's own agent here, whereas units get theirs from AISettings.
  UTManager::Init(frame, agent->UtilityReasoner, agent->UtilityReasoner.UTRoot, bot);
}

// When the match begins, this goes over the selectable entities that already exist, catching those
// that did not qualify when they were added. Entities handled before are passed over by the
// IsInitialized check in TryAddAIToUnit.
void AISetupSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::Match) return;
  selectables_.clear();
  // Handles are collected first because TryAddAIToUnit adds components, which should not happen
  // during the walk.
  frame.Entities().ForEach<Selectable>([&](EntityHandle entity, Selectable&) { selectables_.push_back(entity); });
  for (const EntityHandle entity : selectables_) TryAddAIToUnit(frame, entity);
}

void AISetupSystem::OnAdded(Frame& frame, EntityHandle entity, Selectable*) { TryAddAIToUnit(frame, entity); }

// A second chance for a squad: it may fail Qualifies while its components are still being put
// together and pass once it is configured.
void AISetupSystem::OnSquadConfigured(Frame& frame, EntityHandle entity) { TryAddAIToUnit(frame, entity); }

void AISetupSystem::OnWaveCreepSpawned(Frame& frame, EntityHandle entity) { TryAddAICreepData(frame, entity); }

// Gives a bot's unit its AIBotUnit, blackboard and reasoner, in that order. Several events lead
// here for the same entity, so the checks come first and an initialised AIBotUnit ends the call.
// Units of human players and entities without a Unit component are left untouched.
void AISetupSystem::TryAddAIToUnit(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (!frame.IsVerified() || !entity.IsValid() || !store.Exists(entity)) return;
  const Unit* unit = store.TryGet<Unit>(entity);
  if (unit == nullptr) return;
  const PlayerIndex owner = EntityExtensions::Owner(entity, frame);
  if (!IsBotPlayer(frame, owner) || !IsAIEnabled(frame)) return;
  const AISettings* settings = bot::AISettingsOf(frame);
  if (settings == nullptr || !Qualifies(frame, entity, *unit)) return;
  // Copied out, like the range and centre below, so that nothing reads through the unit pointer
  // after components have been added to the store.
  const bool isHero = unit->IsHero();
  const AssetRefUnitSettings unitSettings = unit->Settings;

  FixedPoint range = FixedPoint::Zero();
  FixedVector2 centre{};
  if (const MovementRange* movementRange = store.TryGet<MovementRange>(entity)) {
    range = movementRange->Range;
    centre = movementRange->RangeCenter;
  }
  AIBotUnit& botUnit = store.AddOrGet<AIBotUnit>(entity);
  // Keeps a repeated event from resetting a unit that is already at work.
  if (botUnit.IsInitialized()) return;
  const AITileManager* tiles = AITileManager::Instance(frame);
  // Without a tile manager the component stays on the entity uninitialised, so a later call gets
  // past the check above and tries again.
  if (tiles == nullptr) return;
  // Range and centre are passed together or not at all: a range of zero, or no MovementRange
  // component, gives two empty optionals instead of a circle of radius 0.
  const bool hasRange = range > FixedPoint::Zero();
  botUnit.Initialize(frame, owner, hasRange ? std::optional(centre) : std::nullopt,
                     hasRange ? std::optional(range) : std::nullopt, tiles->TileData);

  if (isHero && unitSettings.IsValid()) {
    const UnitSettings* heroSettings = frame.Assets().Get<UnitSettings>(unitSettings);
    const ConfigurationValue* configuration =
        heroSettings != nullptr ? GetConfigurationValue(*heroSettings, frame.Assets()) : nullptr;
    if (configuration == nullptr) return;
    if (const IConfiguration* ai = AISection(*configuration)) {
      AIBotUnit& heroUnit = store.Get<AIBotUnit>(entity);
      ai->TryGetValue("block", 1, heroUnit.Block);
      FixedPoint physical = FixedPoint::Zero();
      FixedPoint magic = FixedPoint::Zero();
      ai->TryGetValue("flyingPhysicalDamage", 1, physical);
      ai->TryGetValue("flyingMagicDamage", 1, magic);
      // Either kind of flying damage is enough: physical 0 and magic 12 count as a ranged attack,
      // 0 and 0 do not.
      heroUnit.HasRangedAttack = physical > FixedPoint::Zero() || magic > FixedPoint::Zero();
    }
  }

  const auto* initializer = frame.Assets().Get<AIBlackboardInitializer>(settings->BotUnitBlackboardInitializer);
  if (initializer == nullptr) return;
  // An existing blackboard component is kept; a blank one is added only where there is none, for
  // the initializer to fill.
  if (!store.Has<AIBlackboardComponent>(entity)) store.Set(entity, AIBlackboardComponent{});
  AIBlackboardInitializerExtensions::InitializeBlackboard(frame, store.Get<AIBlackboardComponent>(entity), *initializer,
                                                          entity);
  UTAgent& agent = store.AddOrGet<UTAgent>(entity);
  // The root is stored on the agent as well as passed to Init, so the component and its
  // initialised state name the same root.
  agent.UtilityReasoner.UTRoot = settings->BotUnitUTRoot;
  UTManager::Init(frame, store.Get<UTAgent>(entity).UtilityReasoner, settings->BotUnitUTRoot, entity);
}

// Unlike units, creeps need no bot owner here: an "ai" section in their configuration is enough.
// Its values are read at level 1, and without that section no AICreepData is added.
void AISetupSystem::TryAddAICreepData(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (!frame.IsVerified() || !entity.IsValid() || !store.Exists(entity) || !IsAIEnabled(frame)) return;
  const ConfigurationValue* configuration = GetConfigurationValue(frame, frame.Assets(), entity);
  if (configuration == nullptr) return;
  const IConfiguration* ai = AISection(*configuration);
  if (ai == nullptr) return;
  store.AddOrGet<AICreepData>(entity).Configure(*ai, 1);
}

// ------------------------------------------------------------------ AIBotSystem

void AIBotSystem::Update(Frame& frame) {
  frame.Entities().ForEach<AIBot>([&](EntityHandle, AIBot& bot) { bot.Update(frame); });
}

// Reaches every AIBot, including the sender's own; each one compares the player with its Owner to
// tell a sent emote from a received one.
void AIBotSystem::EmoteSent(Frame& frame, EntityHandle, PlayerIndex player, std::uint8_t) {
  frame.Entities().ForEach<AIBot>([&](EntityHandle, AIBot& bot) { bot.OnEmoteSent(frame, player); });
}

void AIBotSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::WaveModifierSelection) return;
  frame.Entities().ForEach<AIBot>([&](EntityHandle, AIBot& bot) { bot.OnWaveModifierSelectionStart(frame); });
}

// Applies to all bots in the frame, not to those of one player. Towers and Spells are flags on the
// AIBot alone, while Units is also copied to every AIBotUnit that exists at the time of the call.
void AIBotSystem::SetBotDisabled(Frame& frame, BotSwitch which, lockstep::FrameBool disabled) {
  frame.Entities().ForEach<AIBot>([&](EntityHandle, AIBot& bot) {
    switch (which) {
      case BotSwitch::Towers: bot.TowersDisabled = disabled; break;
      case BotSwitch::Spells: bot.SpellsDisabled = disabled; break;
      case BotSwitch::Units: bot.UnitsDisabled = disabled; break;
    }
  });
  if (which != BotSwitch::Units) return;
  frame.Entities().ForEach<AIBotUnit>([&](EntityHandle, AIBotUnit& unit) { unit.IsDisabled = disabled; });
}

void AIBotSystem::OnRemoved(Frame& frame, EntityHandle, AIBotWaveModifiers* component) {
  component->Deinitialize(frame);
}

}  // namespace sim
