#pragma once

#include <vector>

#include "client/backend/SaveGameManager.h"
#include "client/cards/MetagameCard.h"
#include "client/shell/Singleton.h"

namespace client {

// The owner of the local per-card save (save-game key "Cards": each card's asset id and whether
// the player has seen it). A scene-object singleton; main thread.
class CardSaveHelper : public SingletonBehaviour<CardSaveHelper> {
 public:
  // The stored list; when it cannot be read, one acknowledged entry (level 1) per given card,
  // written back.
  backend::CardsSave& LoadCardsLocalSave(const std::vector<MetagameCard*>& cards);
  // One entry per given card with its asset id and acknowledged flag, written.
  void SaveCardsLocalSave(const std::vector<MetagameCard*>& cards);

  [[nodiscard]] const backend::CardsSave& GetCardsSave() const { return cardsSave_; }

 private:
  backend::CardsSave cardsSave_;
};

}  // namespace client
