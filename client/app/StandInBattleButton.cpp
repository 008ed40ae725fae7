/*
 * Awake wires the two buttons to Battle and Cancel; both go through the registry's MatchManager
 * and do nothing while it is missing. Battle picks one of three kinds of match from the player's
 * stage progress.
 */
#include "client/app/StandInBattleButton.h"

#include "client/app/Game.h"
#include "client/backend/CardsDataManager.h"
#include "client/cards/MatchDeck.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"

namespace client {

void StandInBattleButton::Awake() {
  if (auto* button = battleButton.Get()) button->onClick.AddListener([this] { Battle(); });
  if (auto* button = cancelButton.Get()) button->onClick.AddListener([this] { Cancel(); });
}

void StandInBattleButton::Battle() {
  Services* services = Game::Services();
  if (services == nullptr || services->MatchManager == nullptr) return;
  MatchManager& matches = *services->MatchManager;
  const StagesManager* stages = services->StagesManager;
  // One request at a time: a pending one is abandoned first.
  matches.CancelMatch();
  // A missing StagesManager also leads to the tutorial, so stages is non-null below this block.
  if (stages == nullptr || !stages->IsTutorialCompleted()) {
    matches.StartTutorialMatch(nullptr, true, nullptr);
    return;
  }
  DeckInfo deck;
  ReadMatchDeck(backend::CardsDataManager::Instance()->GetSelectedDeck().slot, deck);
  const Arena* arena = stages->GetCurrentArena();
  // Having no current arena counts as not versus-bot and gives a player match.
  if (arena != nullptr && arena->versusBot) {
    matches.StartMatchOffline(deck, nullptr);
  } else {
    matches.StartMatch(deck, nullptr, nullptr);
  }
}

void StandInBattleButton::Cancel() {
  Services* services = Game::Services();
  if (services != nullptr && services->MatchManager != nullptr) services->MatchManager->CancelMatch();
}

}  // namespace client
