/*
 * Connects the home view and the trophy road to the match, stage, deck and user data of the
 * client. Install hands one object to the home view and fills the trophy road's look-up functions.
 * The home view first loads a deck, which stays in deck_, and then starts a match that reads it
 * from there or from an event setting. Services are looked up at each call, so a missing one gives
 * a neutral answer or no action.
 */
#include "client/app/MenuMatchServices.h"

#include "client/app/Game.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/match/GameMessageView.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/cards/MatchDeck.h"
#include "client/localization/Localization.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {
// Null while the services do not exist. The start methods then return without a match, and the
// callbacks passed to them are not run.
MatchManager* Matches() {
  Services* services = Game::Services();
  return services != nullptr ? services->MatchManager : nullptr;
}
const StagesManager* Stages() {
  Services* services = Game::Services();
  return services != nullptr ? services->StagesManager : nullptr;
}
MatchManager::MatchStarted Started(std::function<void()> onStarted) {
  // An empty callback stays empty for the match manager. Wrapping it would yield a function that
  // looks set but throws std::bad_function_call when called.
  if (!onStarted) return nullptr;
  return [onStarted = std::move(onStarted)](::Services::Match*) { onStarted(); };
}
std::string ArenaName(const Arena* arena) {
  return arena != nullptr && !arena->name.empty() ? Localization::GetLocalizedString(arena->name) : std::string{};
}

// The trophy road's view of a client arena.
std::optional<metagame::RoadClientArena> ClientArena(const std::string& arenaId) {
  const StagesManager* stages = Stages();
  if (stages == nullptr || !stages->Arenas) return std::nullopt;
  const MetagameArenas& menu = stages->Arenas->Metagame;
  const MetagameArena* found = menu.GetArenaById(arenaId);
  if (found == nullptr) return std::nullopt;
  metagame::RoadClientArena arena;
  arena.name = found->GetName();
  // The number is carried over unchanged, so both enumerations must give the same number to the
  // same kind of arena.
  arena.type = static_cast<metagame::RoadClientArena::Type>(found->arenaType);
  arena.isTraining = found->isTraining;
  arena.clipAsset = found->clipAsset;
  arena.skipUnlockAnimation = found->skipUnlockAnimation;
  // Compared by address: both look-ups ask the same arena collection, so the last arena is
  // recognised by being the same object.
  arena.isLast = found == menu.GetLastMetagameArena();
  return arena;
}

// The stored functions fetch the stages when they run, not when they are installed, so this may be
// called before the services exist. Until then the arena amount is 0 and a client arena look-up
// finds nothing.
void InstallRoadLookUps() {
  metagame::TrophyRoadView::ArenasAmount() = [] {
    const StagesManager* stages = Stages();
    return stages != nullptr ? stages->GetArenasAmount() : 0;
  };
  metagame::TrophyRoadArenaContainer::ClientArenas() = ClientArena;
  metagame::TrophyRoadBasicInfoView::BlockInfo() = [](metagame::TrophyRoadArenaContainer* block) -> std::optional<metagame::TrophyRoadArenaInfo> {
    if (block == nullptr || block->GetArenaData() == nullptr) return std::nullopt;
    metagame::TrophyRoadArenaInfo info;
    info.arena = block->GetArenaData();
    info.name = block->GetArenaName();
    info.displayNumber = block->GetArenaNumber();
    const StagesManager* stages = Stages();
    // The description alone needs the stages. Without them, or without an arena of this id, it
    // keeps its initial value while the block still supplies the rest.
    if (const MetagameArena* arena = stages != nullptr && stages->Arenas ? stages->Arenas->Metagame.GetArenaById(block->GetArenaID()) : nullptr) {
      info.description = arena->GetDescription();
    }
    info.creepsToUnlock = block->GetUnlockedCreepsIDs();
    info.modifiersToUnlock = block->GetUnlockedModifiersIDs();
    info.isArenaUnlocked = block->GetArenaUnlocked();
    return info;
  };
}

}  // namespace

void MenuMatchServices::Install() {
  // A static object, so the pointer given to the home view stays valid after this returns; a
  // second call installs the same object again.
  static MenuMatchServices services;
  metagame::HomeMatchServices::Set(&services);
  InstallRoadLookUps();
}

metagame::DeckCheck MenuMatchServices::LoadSelectedDeck() {
  // Cleared first so that nothing of an earlier selection remains. The result is what
  // StartVersusBot and StartOnline send, so this has to run before them and again after the
  // selected deck changes.
  deck_ = DeckInfo{};
  ReadMatchDeck(backend::CardsDataManager::Instance()->GetSelectedDeckSlot(), deck_);
  return {deck_.HasMinimumCards(), deck_.IsValid()};
}

bool MenuMatchServices::Autofill() { return backend::SaveGameManager::AutofillDeck(); }

bool MenuMatchServices::TutorialCompleted() {
  const StagesManager* stages = Stages();
  // Missing stages count as a tutorial not yet completed.
  return stages != nullptr && stages->IsTutorialCompleted();
}

bool MenuMatchServices::VersusBotArena() {
  const StagesManager* stages = Stages();
  const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
  return arena != nullptr && arena->versusBot;
}

void MenuMatchServices::ShowToast(const std::string& key) {
  const std::string text = Localization::GetLocalizedString(key);
  metagame::MetagameUI* menu = metagame::MetagameUI::Instance();
  if (GameMessageView* toast = menu != nullptr ? menu->toastMessageView.Get() : nullptr) {
    toast->ShowMessage(text, MessageSize::Small, nullptr, false);
  } else {
    engine::Logger::Log(text);
  }
}

std::string MenuMatchServices::UserName() { return backend::SettingsDataManager::Instance()->GetUserName(); }

std::int32_t MenuMatchServices::Trophies() {
  const auto user = backend::DataManagerBase::GetUserData();
  // -1 means that no user data is installed, which keeps it apart from a player with 0 trophies.
  return user != nullptr ? user->trophies : -1;
}

void MenuMatchServices::StartTutorial(std::function<void()> onStarted) {
  if (MatchManager* matches = Matches()) matches->StartTutorialMatch(nullptr, true, Started(std::move(onStarted)));
}

void MenuMatchServices::StartVersusBot(std::function<void()> onStarted) {
  if (MatchManager* matches = Matches()) matches->StartMatchOffline(deck_, Started(std::move(onStarted)));
}

void MenuMatchServices::StartOnline(std::function<void()> onStarted, std::function<void()> onTimeout) {
  if (MatchManager* matches = Matches()) matches->StartMatch(deck_, Started(std::move(onStarted)), std::move(onTimeout));
}

void MenuMatchServices::Cancel() {
  if (MatchManager* matches = Matches()) matches->CancelMatch();
}

metagame::EventDeckCheck MenuMatchServices::LoadEventDeck(GameMatchSetting& setting) {
  metagame::EventDeckCheck check;
  check.deck = LoadSelectedDeck();
  check.isValidDebug = deck_.IsValidDebug();
  // The setting receives its own copy of the deck, whatever the checks found. The caller has to
  // decide by the returned check whether to go on to StartEvent.
  setting.playerDeck = deck_;
  return check;
}

std::string MenuMatchServices::EventArenaName(const GameMatchSetting& setting) {
  const StagesManager* stages = Stages();
  if (stages == nullptr) return {};
  const std::vector<const Stage*> maps = stages->GetArenaMapsByEvent(setting.eventType);
  // The arena of the event's first map names the whole event; with no map, or a null first one,
  // the name is empty.
  return maps.empty() || maps.front() == nullptr ? std::string{} : ArenaName(maps.front()->arena);
}

std::string MenuMatchServices::CurrentArenaName() {
  const StagesManager* stages = Stages();
  return stages != nullptr ? ArenaName(stages->GetCurrentArena()) : std::string{};
}

void MenuMatchServices::StartEvent(GameMatchSetting& setting, std::function<void()> onStarted, std::function<void()> onTimeout,
                                   std::function<void()> onCancel) {
  setting.onMatchStarted = Started(std::move(onStarted));
  setting.onMatchTimeout = std::move(onTimeout);
  // The started and timeout callbacks replace those in the setting, but cancelling keeps the
  // setting's own callback and runs it before the caller's. The own callback is moved into the new
  // function before the assignment overwrites its place.
  setting.onMatchCancel = [own = std::move(setting.onMatchCancel), onCancel = std::move(onCancel)] {
    if (own) own();
    if (onCancel) onCancel();
  };
  if (MatchManager* matches = Matches()) matches->StartMatchEventOnline(setting);
}

}  // namespace client
