/*
 * Turns the game's analytics calls into Telvarn records and runs the library's start, stop and
 * consent handling. StartAnalytics either sets the library up at once or, if consent is refused,
 * leaves the start pending until SetConsent allows it. Between matches and during them, the equip,
 * build and spell calls collect state that EventFinishStage joins with its argument into one match
 * record. MaySend guards the sending of every record, while the global parameters are kept up to
 * date even when nothing may be sent. These parameters exist only from StartAnalytics on, and
 * earlier updates are dropped.
 */
#include "client/analytics/telvarn/TelvarnService.h"

#include <exception>
#include <filesystem>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/publisher/events/MatchEvents.h"
#include "client/analytics/publisher/events/MetagameEvents.h"
#include "client/analytics/telvarn/TelvarnPauseRelay.h"
#include "client/backend/Analytics.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

using Tally = std::vector<std::pair<std::string, std::int32_t>>;

// Linear search by exact name. The pointer refers into the vector, so it must not be kept across
// an insertion, which can move the elements.
std::int32_t* Find(Tally& tally, const std::string& name) {
  for (auto& [key, count] : tally) {
    if (key == name) return &count;
  }
  return nullptr;
}
// A name that is not in the tally counts as 0, and looking it up adds no entry.
std::int32_t CountOf(const Tally& tally, const std::string& name) {
  for (const auto& [key, count] : tally) {
    if (key == name) return count;
  }
  return 0;
}
// Entries keep the order in which names were first seen: counting a, b, a gives a=2, b=1.
void AddOne(Tally& tally, const std::string& name) {
  if (std::int32_t* count = Find(tally, name)) {
    ++*count;
  } else {
    tally.emplace_back(name, 1);
  }
}
// An existing count is left alone, so the same card in two slots gives one entry.
void StartAtZero(Tally& tally, const std::string& name) {
  if (Find(tally, name) == nullptr) tally.emplace_back(name, 0);
}

// Replaces the first "{0}", whose three characters are what the second substr skips:
// "event_tutorial_win_stage{0}" with 3 becomes "event_tutorial_win_stage3". The pattern must
// contain the marker, as those passed in this file do.
std::string Formatted(const std::string& pattern, std::int32_t value) {
  const auto at = pattern.find("{0}");
  return pattern.substr(0, at) + std::to_string(value) + pattern.substr(at + 3);
}

std::shared_ptr<backend::UserData> CurrentUser() { return backend::LoginDataManager::GetUserData(); }

}  // namespace

// The library may be null here; Setup then asks ITelvarn for the installed instance.
TelvarnService::TelvarnService(telvarn::ITelvarn* library) : library_(library) {}
TelvarnService::~TelvarnService() {
  // The relay outlives no provider: it is detached at once and its object goes at frame end.
  if (TelvarnPauseRelay* relay = pauseRelay_.Get()) {
    // Detaching comes first because the object lives on until the end of the frame: a pause
    // arriving in that time finds no service and is dropped instead of calling a destroyed one.
    relay->Attach(nullptr);
    // At shutdown there may be no current engine; detaching alone is then enough to cut the link
    // to this service.
    if (engine::Engine* engine = engine::Engine::Current()) engine->Destroy(relay->Owner());
  }
}

TelvarnPauseRelay* TelvarnService::PauseRelay() const { return pauseRelay_.Get(); }

// Can be called repeatedly, since an existing relay is kept. Without a running engine it creates
// nothing, and a later Setup tries again.
void TelvarnService::CreatePauseRelay() {
  if (pauseRelay_) return;
  engine::Engine* engine = engine::Engine::Current();
  if (engine == nullptr) return;
  engine::SceneObject* object = engine->CreateObject("TelvarnAppEvents");
  // A scene change would otherwise take the object with it, and pause notifications would stop
  // reaching the business layer.
  engine->DontDestroyOnLoad(object);
  auto* relay = object->AddComponent<TelvarnPauseRelay>();
  // Until this call the relay has no service and ignores notifications.
  relay->Attach(this);
  pauseRelay_ = engine::Ref<TelvarnPauseRelay>(relay);
}

// A notification that cannot be passed on is dropped, not remembered for later.
void TelvarnService::OnApplicationPause(bool paused) {
  // A return would start the library again, which a withdrawn consent keeps stopped.
  if (!businessLayer_ || !MaySend() || stoppedForConsent_) return;
  businessLayer_->OnApplicationPause(paused);
}

// Starts nothing: the library is first touched from StartAnalytics, which needs the opening
// balances.
void TelvarnService::Initialize(IServiceProvider&) { isInitialized_ = true; }

// Without a recorded consent choice sending is allowed; once there is one, its AnalyticsStorage
// flag decides.
bool TelvarnService::MaySend() const { return !consent_ || consent_->AnalyticsStorage; }

// The delegate and the global parameters are made before the consent check, so the setters already
// take effect while the start is pending and Setup finds both ready.
void TelvarnService::StartAnalytics(std::int32_t coins, std::int32_t gems) {
  delegate_ = std::make_unique<TelvarnBusinessLayerDelegate>(*this, coins, gems);
  // Created only once: a second start keeps the level, arena and wallets gathered so far.
  if (!globalParameters_) {
    globalParameters_ = std::make_shared<telvarn::CustomGlobalParameters>();
    globalParameters_->PlayerLevel = 1;
    globalParameters_->SessionCount = 1;
  }
  if (!MaySend()) {
    // SetConsent looks at this flag and runs Setup when consent is given.
    startPending_ = true;
    return;
  }
  Setup();
}

void TelvarnService::Setup() {
  // Cleared before the library is looked up, so if none is installed a later consent does not
  // retry; another StartAnalytics call does.
  startPending_ = false;
  if (library_ == nullptr) library_ = telvarn::ITelvarn::Instance();
  // The application installs the library with its addresses; without one nothing is reported.
  if (library_ == nullptr) {
    engine::Logger::LogWarning("TelvarnService: no analytics library installed, publisher analytics is off");
    return;
  }
  // Handed over before the business layer's Setup, so that the library has the parameters by the
  // time that call runs.
  library_->SetCustomGlobalParameters(globalParameters_);
  // The layer is kept on a repeated Setup; only its environment and delegate are given anew.
  if (!businessLayer_) businessLayer_ = std::make_unique<telvarn::TelvarnBusinessLayer>(*library_);
  CreatePauseRelay();
  const auto environment = telvarn::EnvironmentsDefinition::GetEnvironmentProperties("production");
  // If no environment is defined under "production", default-constructed properties are passed.
  // The delegate goes in as a raw pointer and stays owned by this service, so delegate_ has to
  // outlive the layer's use of it.
  businessLayer_->Setup(environment ? *environment : telvarn::Telvarn::EnvironmentProperties{}, delegate_.get(), "");
  if (pendingUserId_) {
    // The id is copied out because reset destroys the stored string, and a reference to it would
    // dangle in the call below.
    const std::string userId = *pendingUserId_;
    pendingUserId_.reset();
    businessLayer_->SetUserId(userId);
  }
}

// Acts on changes, not just on the new value. From no choice or allowed to refused, a running
// library is stopped; refused again does nothing; allowed after a refusal runs the pending start
// or restarts what was stopped.
void TelvarnService::SetConsent(const ConsentMode& consent) {
  // Must be read before consent_ is overwritten, since MaySend looks at that member; afterwards it
  // would give the new answer and a withdrawal would go unnoticed.
  const bool wasAllowed = MaySend();
  consent_ = consent;
  if (!consent.AnalyticsStorage) {
    if (wasAllowed && businessLayer_ && library_ != nullptr) {
      library_->Stop();
      stoppedForConsent_ = true;
    }
    return;
  }
  // A pending start comes first because it needs the full Setup, with parameters, delegate and
  // user id; Start alone serves a library that was already set up.
  if (startPending_) {
    Setup();
  } else if (stoppedForConsent_ && library_ != nullptr) {
    stoppedForConsent_ = false;
    library_->Start();
  }
}

// Meant to be called after StartAnalytics: before it there is neither a pending start nor a
// business layer, and the id is not kept. While a start is pending, a later id replaces an earlier
// one.
void TelvarnService::SetUserId(const std::string& userId) {
  if (startPending_) {
    pendingUserId_ = userId;  // handed over once consent lets the library start
    return;
  }
  if (businessLayer_) businessLayer_->SetUserId(userId);
}

// Sends no record; it only refreshes two global parameters.
void TelvarnService::EventAppOpen(const client::EventAppOpen& event) {
  SetSessionCount(event.session);
  SetArena(event.currentArena);
}

// Opens a match: resets the use counts, takes over the deck, and sends a tutorial step where one
// is due. Equipped slots are kept, not cleared, because their cards are reported when the match
// ends. Calls equipping cards should come first so that those cards are seeded at zero.
void TelvarnService::EventStartStage(const std::string&, const std::string&, const std::string&, const std::string&,
                                     bool, float deckLvl, std::int32_t, std::int32_t,
                                     const std::vector<std::string>& cardsAvailable) {
  spellUses_.clear();
  for (const auto& slot : equippedSpells_) {
    if (slot) StartAtZero(spellUses_, slot->first);
  }
  towerUses_.clear();
  for (const auto& slot : equippedTowers_) {
    if (slot) StartAtZero(towerUses_, slot->first);
  }
  // A new list is made for each match instead of clearing the old one, because a record shares the
  // list it is given and an earlier match record may still hold the previous one.
  auto cards = std::make_shared<Json::List>();
  for (const std::string& card : cardsAvailable) cards->emplace_back(card);
  cardsAvailable_ = std::move(cards);
  deckLevel_ = deckLvl;
  currentArenaWins_ = attacksUsed_ = towerUpgrades_ = goldSpendInTowers_ = goldSpendInAttackPowers_ = 0;
  // Remembered for the end of the match: EventFinishStage has to judge by the state at the start,
  // which winning this match could change.
  trainingArenaCompleted_ = TrainingArenaCompleted();

  const std::shared_ptr<backend::UserData> user = CurrentUser();
  // Without user data the tallies above are already reset and the win count stays 0; only the
  // tutorial steps are skipped.
  if (!user) return;
  currentArenaWins_ = user->currentArenaWins;
  if (trainingArenaCompleted_) {
    // The saved flag limits this step to the first normal match, across restarts of the game too.
    if (!backend::SaveGameManager::GetPlayedFirstNormalMatch()) {
      EventFTUE("play_first_arena1_match");
      backend::SaveGameManager::SavePlayedFirstNormalMatch(true);
    }
  } else if (currentArenaWins_ > 0) {
    // The number is the stage being played, one above the wins so far: 2 wins give
    // "event_tutorial_play_stage3". With 0 wins no step is sent from here.
    EventFTUE(Formatted("event_tutorial_play_stage{0}", currentArenaWins_ + 1));
  }
}

// Without a hook the training arena counts as unfinished, so matches are treated as tutorial
// matches.
bool TelvarnService::TrainingArenaCompleted() const {
  return hooks.trainingArenaCompleted ? hooks.trainingArenaCompleted() : false;
}

void TelvarnService::EventEquippedPower(const std::string&, const std::string&, const std::string&, std::int32_t level,
                                        const std::string& name, std::int32_t index, bool localPlayer) {
  // The other player's cards must not overwrite the local slots. Checking for a negative index
  // before the cast matters, because -1 converted to size_t would become a huge position; an index
  // equal to the size is refused as well.
  if (!localPlayer || index < 0 || index >= static_cast<std::int32_t>(equippedSpells_.size())) return;
  // A later card in the same slot replaces the earlier one, name and level together.
  equippedSpells_[static_cast<std::size_t>(index)] = Card{name, level};
}

void TelvarnService::EventEquippedTower(const std::string&, const std::string&, const std::string&, std::int32_t level,
                                        const std::string& name, std::int32_t index, bool localPlayer) {
  // The same guard as for spells, measured against the tower slots, of which there are more.
  if (!localPlayer || index < 0 || index >= static_cast<std::int32_t>(equippedTowers_.size())) return;
  equippedTowers_[static_cast<std::size_t>(index)] = Card{name, level};
}

// There is one hero slot, so no index is involved and the latest local hero wins.
void TelvarnService::EventEquippedHero(const std::string&, const std::string&, const std::string&, std::int32_t level,
                                       const std::string& name, bool localPlayer) {
  if (localPlayer) equippedHero_ = Card{name, level};
}

// Only the name is counted. EventFinishStage sends that count as the entry's level, so a modifier
// selected twice appears with level 2.
void TelvarnService::EventSelectedModifier(const std::string&, const std::string&, std::int32_t,
                                           const std::string& name) {
  AddOne(usedModifiers_, name);
}

// Counts by card name. A card that sits in no equipped slot is counted too but does not reach the
// match record, which looks up only the equipped names.
void TelvarnService::EventBuildTower(const std::string& cardName, const std::string&, std::int32_t, std::int32_t) {
  AddOne(towerUses_, cardName);
}

void TelvarnService::EventUseSpell(const std::string& cardName, const std::string&, std::int32_t, std::int32_t) {
  AddOne(spellUses_, cardName);
}

// Sends a tutorial step only if the installed library has already started. A step that comes too
// early is dropped, not stored, so callers cannot count on it appearing later. It asks for the
// installed instance directly and does not use library_.
void TelvarnService::EventFTUE(const std::string& stepName) {
  telvarn::ITelvarn* library = telvarn::ITelvarn::Instance();
  if (library == nullptr || !library->Started() || !MaySend()) return;
  telvarn::TutorialFunnel event;
  event.SetStep(stepName);
  event.SetComplementary(false);
  event.Queue();
}

// Closes a match: merges the argument with the slots, tallies and deck kept since EventStartStage.
// Without consent the record is built but not sent, and the steps after it still run, so the
// parameters stay current.
void TelvarnService::EventFinishStage(const EventMatchEnd& record) {
  using Match = telvarn::TelvarnMatchEvent;
  auto event = std::make_shared<Match>();
  event->SetMatchId(record.matchId);
  event->SetTerrain(record.terrainName);
  event->SetStage(record.stageName);
  event->SetArena(record.arena);
  event->SetWaveBalance(record.waveBalance);
  event->SetEndWave(record.endWave);
  event->SetLives(record.lives);
  event->SetDuration(record.matchDuration);
  event->SetIsBot(record.vsBot);
  event->SetBossDefeated(record.bossDefeated);
  event->SetBotDifficulty(record.botDifficulty);
  // An empty slot reports 0 uses. Two slots holding the same card report the same count, since
  // uses are tallied by name.
  const auto uses = [](const std::optional<Card>& slot, const Tally& tally) -> std::int64_t {
    return slot ? CountOf(tally, slot->first) : 0;
  };
  event->SetSpell1Uses(uses(equippedSpells_[0], spellUses_));
  event->SetSpell2Uses(uses(equippedSpells_[1], spellUses_));
  event->SetSpell3Uses(uses(equippedSpells_[2], spellUses_));
  event->SetTower1Uses(uses(equippedTowers_[0], towerUses_));
  event->SetTower2Uses(uses(equippedTowers_[1], towerUses_));
  event->SetTower3Uses(uses(equippedTowers_[2], towerUses_));
  event->SetTower4Uses(uses(equippedTowers_[3], towerUses_));
  // Only the exact text "Win" counts as a victory; any other reason, or different capitals, is
  // reported as false.
  const bool won = record.reason == "Win";
  event->SetResult(won);
  event->SetStars(record.stars);
  event->SetCoins(record.coins);
  event->SetPlayerLevel(record.playerLevel);
  event->SetAvgDeckLevel(deckLevel_);
  // A hero stored without a name is treated like no hero at all, so level 1 and "None" always go
  // together.
  const bool hasHero = equippedHero_ && !equippedHero_->first.empty();
  event->SetHeroLevel(hasHero ? equippedHero_->second : 1);
  // Level 1 for an empty slot is a filler; the name "None" beside it tells it from a real level 1
  // card.
  const auto level = [](const std::optional<Card>& slot) -> std::int64_t { return slot ? slot->second : 1; };
  event->SetSpell1Level(level(equippedSpells_[0]));
  event->SetSpell2Level(level(equippedSpells_[1]));
  event->SetSpell3Level(level(equippedSpells_[2]));
  event->SetTower1Level(level(equippedTowers_[0]));
  event->SetTower2Level(level(equippedTowers_[1]));
  event->SetTower3Level(level(equippedTowers_[2]));
  event->SetTower4Level(level(equippedTowers_[3]));
  event->SetHero(hasHero ? equippedHero_->first : std::string("None"));
  const auto name = [](const std::optional<Card>& slot) { return slot ? slot->first : std::string("None"); };
  event->SetSpell1(name(equippedSpells_[0]));
  event->SetSpell2(name(equippedSpells_[1]));
  event->SetSpell3(name(equippedSpells_[2]));
  event->SetTower1(name(equippedTowers_[0]));
  event->SetTower2(name(equippedTowers_[1]));
  event->SetTower3(name(equippedTowers_[2]));
  event->SetTower4(name(equippedTowers_[3]));
  // Shared with the record, not copied, so the list must not be changed after this.
  event->SetCardsAvailable(cardsAvailable_);
  event->SetEndReason(record.endReason);
  auto modifiers = std::make_shared<Json::List>();
  for (const auto& [modifier, count] : usedModifiers_) {
    modifiers->push_back(telvarn::ModifierEntry(modifier, count, record.terrainName, record.stageName));
  }
  // The list sent is not left empty: with no modifiers it holds a single entry of level 0 that
  // still carries the terrain and stage.
  if (modifiers->empty()) modifiers->push_back(telvarn::ModifierEntry("", 0, record.terrainName, record.stageName));
  event->SetModifiers(std::move(modifiers));
  // Set only for a match that ended on wave 6. For an end on wave 5 or 7 the optional field stays
  // unset, which differs from 0, the value used when there is no collector.
  if (record.endWave == 6) {
    const AnalyticsDataCollector* collector = AnalyticsDataCollector::Find();
    event->SetHeartsWave6(collector != nullptr ? collector->LivesAtSixthWave() : 0);
  }
  event->SetTowerUpgrades(towerUpgrades_);
  event->SetAttacksUsed(attacksUsed_);
  event->SetGoldRemaining(record.goldRemaining);
  event->SetGoldSpentTowers(goldSpendInTowers_);
  event->SetGoldSpentAttack(goldSpendInAttackPowers_);
  event->SetIsEvent(record.isEvent);
  event->SetEventName(record.eventName);
  event->SetIsPrivate(record.isPrivate);
  event->SetStreakZone(record.streakZone);
  // The match and session records are transmitted directly, without a response handler; the other
  // kinds go through Queue.
  if (MaySend()) event->TransmitWithResponse(nullptr);

  if (!trainingArenaCompleted_ && won) {
    // With 0 earlier wins the step is "event_tutorial_stage_win". With 2 it is
    // "event_tutorial_win_stage3", the same number that EventStartStage used for playing that
    // stage.
    EventFTUE(currentArenaWins_ != 0 ? Formatted("event_tutorial_win_stage{0}", currentArenaWins_ + 1)
                                     : std::string("event_tutorial_stage_win"));
  }
  // Updated only after the record has been handed over, so the new arena and level are meant for
  // what follows.
  SetArena(record.arena);
  SetPlayerLevel(record.playerLevel);
}

void TelvarnService::EventFinishWave(const client::EventFinishWave& record) {
  if (!MaySend()) return;
  // The record can live on the stack because this kind has no late defaults that would answer
  // after the function has returned.
  telvarn::TelvarnWaveEvent event;
  event.SetMatchId(record.matchId);
  event.SetWaveNumber(record.wave);
  event.SetGoldSpent(record.goldSpent);
  // When no creep escaped, the record still gets a list, just an empty one.
  auto creeps = std::make_shared<Json::List>();
  for (const CreepEscaped& creep : record.creepsEscaped) {
    creeps->push_back(telvarn::CreepEscapedEntry(creep.creep_name, creep.creep_amount));
  }
  event.SetCreepsEscaped(std::move(creeps));
  event.SetBoosterLevel(record.boosterLevel);
  event.SetBoosterName(record.boosterName);
  event.Queue();
}

// The balances serve twice: coins and gems go into the record, then all four go into the global
// parameters. That second step lies outside the consent check, so the wallets are right once
// sending is allowed again.
void TelvarnService::EventXpEarned(const std::string& refId, std::int32_t pointsEarned, std::int32_t pointsTotal,
                                   std::int32_t pointsToLevelUp, const std::string& context,
                                   std::int32_t levelPostMovement, const std::string& xpId,
                                   const AnalyticsBalances& balances) {
  if (MaySend()) {
    telvarn::XpPointsFlow event;
    event.SetRefId(refId);
    event.SetPointsEarned(pointsEarned);
    event.SetPointsTotal(pointsTotal);
    event.SetPointsToLevelUp(pointsToLevelUp);
    event.SetContext(context);
    event.SetXpFlowId(xpId);
    event.SetWalletCoin(balances.coins);
    event.SetWalletGem(balances.gems);
    event.SetLevelPostMovement(levelPostMovement);
    event.Queue();
  }
  SetWallets(balances);
}

// Updates the player level as well as the wallets, both after the record is queued and regardless
// of consent. The record carries the level as given, whereas the global parameter is raised to at
// least 1.
void TelvarnService::EventTrophyProgression(const std::string& refId, std::int32_t currentStage,
                                            const std::string& reward, std::int32_t rewardAmount,
                                            std::int32_t totalTrophies, std::int32_t trophiesEarned,
                                            const std::string& trophyId, std::int32_t playerLevel,
                                            const AnalyticsBalances& balances) {
  if (MaySend()) {
    telvarn::TrophyProgression event;
    event.SetRefId(refId);
    event.SetCurrentStage(currentStage);
    event.SetReward(reward);
    event.SetRewardAmount(rewardAmount);
    event.SetTotalTrophies(totalTrophies);
    event.SetTrophiesEarned(trophiesEarned);
    event.SetTrophyId(trophyId);
    event.SetWalletCoin(balances.coins);
    event.SetWalletGem(balances.gems);
    event.SetPlayerLevel(playerLevel);
    event.Queue();
  }
  SetWallets(balances);
  SetPlayerLevel(playerLevel);
}

// The reference, flow id, movement and context come from the caller unchanged; nothing here checks
// that the amount fits the direction of the movement.
void TelvarnService::EventItemFlow(const std::string& refId, const std::string& movement, const std::string& family,
                                   const std::string& subfamily, const std::string& name, std::int32_t amount,
                                   const std::string& context, const std::string& itemId,
                                   const AnalyticsBalances& balances) {
  if (MaySend()) {
    telvarn::ItemFlow event;
    event.SetRefId(refId);
    event.SetItemMovement(movement);
    event.SetItemFamily(family);
    event.SetItemSubFamily(subfamily);
    event.SetItemName(name);
    event.SetItemAmount(amount);
    event.SetContext(context);
    event.SetItemFlowId(itemId);
    event.SetWalletCoin(balances.coins);
    event.SetWalletGem(balances.gems);
    event.Queue();
  }
  SetWallets(balances);
}

void TelvarnService::EventItemUpgrade(const std::string& family, const std::string& name,
                                      std::int32_t levelPostUpgrade, std::int32_t playerLevel, std::int32_t trophies) {
  if (MaySend()) {
    telvarn::ItemUpgrade event;
    // The caller supplies no id for an upgrade, so one is generated per record; reporting the same
    // upgrade twice gives two different ids.
    event.SetUpgradeId(backend::AnalyticsUtils::GenerateId());
    event.SetItemFamily(family);
    event.SetItemName(name);
    event.SetLevelPostUpgrade(levelPostUpgrade);
    event.SetPlayerLevel(playerLevel);
    event.SetTrophies(trophies);
    event.Queue();
  }
  // There are no balances in this call, so the level is the only global parameter to refresh.
  SetPlayerLevel(playerLevel);
}

void TelvarnService::EventCurrencyFlow(const std::string& refId, const std::string& movement, const std::string& name,
                                       std::int32_t amount, std::int32_t wallet, const std::string& context,
                                       const std::string& currencyId, const AnalyticsBalances& balances) {
  if (MaySend()) {
    telvarn::CurrencyFlow event;
    event.SetRefId(refId);
    event.SetCurrencyMovement(movement);
    event.SetCurrencyName(name);
    event.SetCurrencyAmount(amount);
    // The wallet of the currency that moved, which need not be coins or gems; those two are always
    // sent beside it from the balances.
    event.SetCurrencyWallet(wallet);
    event.SetContext(context);
    event.SetCurrencyFlowId(currencyId);
    event.SetWalletCoin(balances.coins);
    event.SetWalletGem(balances.gems);
    event.Queue();
  }
  SetWallets(balances);
}

void TelvarnService::EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t userPoints,
                                      std::int32_t totalPoints, const std::string& refId) {
  // Returning early is fine here because no global parameter depends on this call. The methods
  // that take balances or a level must not do so.
  if (!MaySend()) return;
  telvarn::Leaderboard event;
  event.SetLeagueId(leagueId);
  event.SetUserRank(userRank);
  event.SetUserPoints(userPoints);
  event.SetTotalPoints(totalPoints);
  event.SetRefId(refId);
  event.Queue();
}

void TelvarnService::EventOpenPopup(const EventOpenPopUp& record) {
  if (!MaySend()) return;
  telvarn::Popup event;
  event.SetPopupId(record.id);
  event.SetPopupName(record.name);
  event.SetPlacement(record.placement);
  event.SetAction(record.action);
  event.SetRefId(record.ref_id);
  event.Queue();
}

void TelvarnService::EventChestOpen(const client::EventChestOpen& record) {
  if (!MaySend()) return;
  telvarn::Chest event;
  event.SetChestId(record.id);
  event.SetChestName(record.name);
  event.SetRefId(record.ref_id);
  event.SetChestType(record.type);
  // Taken from the record, whereas the session record asks AnalyticsDataCollector for the next
  // chest.
  event.SetNextChest(record.next_chest);
  event.Queue();
}

// The store receipts stay out of analytics: neither Receipt nor SignedReceipt is copied.
void TelvarnService::EventInAppPurchase(const client::EventInAppPurchase& record) {
  if (!MaySend()) return;
  telvarn::InAppPurchase event;
  event.SetInAppPurchaseEventId(record.inAppPurchaseEventId);
  // The numeric value and the local price text are copied independently, with no conversion
  // between them.
  event.SetPurchaseValue(record.purchaseValue);
  event.SetProductId(record.productId);
  event.SetProductName(record.productName);
  event.SetProductContent(record.productContent);
  event.SetProductFamily(record.productFamily);
  event.SetProductSubFamily(record.productSubFamily);
  event.SetStoreId(record.storeId);
  event.SetLocalCurrency(record.localCurrency);
  event.SetLocalPrice(record.localPrice);
  event.SetTransactionId(record.transactionId);
  event.SetPlacement(record.placement);
  event.Queue();
}

void TelvarnService::EventMetagameTutorial(const client::EventMetagameTutorial& record) {
  if (!MaySend()) return;
  telvarn::TelvarnMetagameTutorialEvent event;
  event.SetStep(record.step);
  event.SetType(record.type);
  event.SetMatchesPlayed(record.matchesPlayed);
  event.SetMatchesWon(record.matchesWon);
  event.Queue();
}

void TelvarnService::EventMissions(const client::EventMissions& record) {
  if (!MaySend()) return;
  telvarn::Missions event;
  event.SetMissionId(record.id);
  event.SetMissionType(record.type);
  event.SetNumberOfMatches(record.numberOfMatches);
  event.SetRefId(record.refId);
  event.SetMissionDay(record.day);
  event.Queue();
}

void TelvarnService::EventMissionsClaimed(const client::EventMissionsClaimed& record) {
  if (!MaySend()) return;
  telvarn::MissionsClaimed event;
  event.SetMissionId(record.id);
  event.SetMissionType(record.type);
  event.SetPointsEarned(record.pointsEarned);
  event.SetPointsTotal(record.pointsTotal);
  event.SetPointsToNextReward(record.pointsToNextReward);
  event.SetRefId(record.refId);
  event.SetMissionDay(record.day);
  event.Queue();
}

// No mission id is copied, because the record kind has no field for one.
void TelvarnService::EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed& record) {
  if (!MaySend()) return;
  telvarn::MissionsRewardsClaimed event;
  event.SetMissionType(record.type);
  event.SetPointsTotal(record.pointsTotal);
  event.SetPointsToNextReward(record.pointsToNextReward);
  event.SetRefId(record.refId);
  event.SetMissionDay(record.day);
  event.Queue();
}

void TelvarnService::EventUaTracker(const client::EventUaTracker& record) {
  // Attribution needs more than the other records: once a consent choice exists, ad storage and ad
  // user data must be granted too. With analytics allowed but ad storage refused, nothing is sent;
  // with no choice recorded, it is.
  if (!MaySend() || (consent_ && (!consent_->AdStorage || !consent_->AdUserData))) return;
  // Shared ownership is required because DeviceId is a late default: its answer can come after
  // this function has returned, when a record on the stack would be gone.
  auto event = std::make_shared<telvarn::UaTracker>();
  event->SetNetwork(record.network);
  event->SetAdGroup(record.adGroup);
  event->SetAdId(record.adId);
  event->SetCampaign(record.campaign);
  event->SetClickLabel(record.clickLabel);
  event->SetCreative(record.creative);
  event->SetTrackerName(record.trackerName);
  event->Queue();
}

// The balances come in as arguments and are not stored in the global parameters here.
void TelvarnService::ReportInitEvent(std::int32_t coins, std::int32_t gems) {
  if (!MaySend()) return;
  telvarn::Init event;
  event.SetWalletCoin(coins);
  event.SetWalletGem(gems);
  event.Queue();
}

void TelvarnService::ReportClientInitEvent() {
  if (!MaySend()) return;
  // Held by a shared_ptr for the late defaults, the device id and the tracking flag. The setters
  // below cover exactly the five fields that have no default.
  auto event = std::make_shared<telvarn::ClientInit>();
  // Each hook is optional, and calling an empty std::function would throw, so every one is tested
  // first and has a fallback. For the required OsName that is "android".
  event->SetNotificationEnabled(hooks.notificationsEnabled ? hooks.notificationsEnabled() : false);
  event->SetNotificationId(hooks.notificationId ? hooks.notificationId() : std::string());
  event->SetNotificationType(hooks.notificationType ? hooks.notificationType() : std::string());
  event->SetOsName(hooks.osName ? hooks.osName() : std::string("android"));
  event->SetNotificationNo(backend::SaveGameManager::GetNotificationCount());
  event->Queue();
}

// Sends the summary of a finished stretch of use. A standard exception raised on the way is logged
// through AnalyticsBridge and does not reach the caller; an exception of another type would pass
// through.
void TelvarnService::ReportSessionEvent(std::int64_t seconds) {
  try {
    if (!MaySend()) return;
    const std::shared_ptr<backend::UserData> user = CurrentUser();
    // The game counts come from the user data, so without it no session record is sent, not even
    // one with the length alone.
    if (!user) return;
    const std::int32_t total = user->winGames + user->lostGames;
    telvarn::Session event;
    event.SetSessionLength(seconds);
    event.SetGamesPlayed(total);
    event.SetWins(user->winGames);
    // 3 wins and 1 loss give 3 / 4 = 0.75. The check on total avoids dividing by zero for a player
    // without games. The casts come before the division, as integers would cut 3 / 4 down to 0.
    event.SetWinRate(total > 0 ? static_cast<double>(static_cast<float>(user->winGames) / static_cast<float>(total)) : 0.0);
    const AnalyticsDataCollector* collector = AnalyticsDataCollector::Find();
    event.SetChestsOpened(collector != nullptr ? collector->NumberOfChestsOpened() : 0);
    event.SetNextChest(AnalyticsDataCollector::NextChestOnCycleChest());
    event.TransmitWithResponse(nullptr);
  } catch (const std::exception& error) {
    AnalyticsBridge::LogException(AnalyticsException{"std::exception", error.what(), ""});
  }
}

// Scrolls and tickets have no field in the records sent here; they travel only as global
// parameters.
void TelvarnService::SetWallets(const AnalyticsBalances& balances) {
  SetWalletCoin(balances.coins);
  SetWalletGem(balances.gems);
  SetWalletScrolls(balances.scrolls);
  SetWalletTickets(balances.tickets);
}

// Levels below 2 are stored as 1, so 0 and -3 become 1 while 2 stays 2. Like the setters below, it
// does nothing until StartAnalytics has created the parameters.
void TelvarnService::SetPlayerLevel(std::int32_t level) {
  if (globalParameters_) globalParameters_->PlayerLevel = level < 2 ? 1 : level;
}
void TelvarnService::SetArena(const std::string& arena) {
  if (globalParameters_) globalParameters_->Arena = arena;
}
void TelvarnService::SetWalletCoin(std::int32_t coins) {
  if (globalParameters_) globalParameters_->WalletCoin = coins;
}
void TelvarnService::SetWalletGem(std::int32_t gems) {
  if (globalParameters_) globalParameters_->WalletGem = gems;
}
void TelvarnService::SetWalletScrolls(std::int32_t scrolls) {
  if (globalParameters_) globalParameters_->WalletScrolls = scrolls;
}
void TelvarnService::SetWalletTickets(std::int32_t tickets) {
  if (globalParameters_) globalParameters_->WalletTickets = tickets;
}
// Stored as given, without the lower bound that the player level has; it replaces the initial
// count of 1.
void TelvarnService::SetSessionCount(std::int32_t count) {
  if (globalParameters_) globalParameters_->SessionCount = count;
}

}  // namespace client
