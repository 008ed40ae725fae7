#pragma once

#include <memory>
#include <string>

#include "client/cards/MetagameCard.h"
#include "client/shell/Singleton.h"
#include "platform/lockstep/AssetId.h"

namespace backend {
struct CardsReferencesData;
}

namespace client {

// The card catalogue of the client: the authored cards joined with the backend catalogue, and
// the look-ups by simulation asset id and by backend catalogue id. A scene-object singleton;
// main thread.
class MetagameCardsDataProvider : public SingletonBehaviour<MetagameCardsDataProvider> {
 public:
  // The authored catalogue every provider copies at Init; installed by the application (or a
  // test) from the card catalogue document. None: no cards.
  static std::shared_ptr<const MetagameCardsData>& AuthoredCatalogue();

  // Copies the authored cards and joins each with the backend catalogue entry of its asset id (a
  // later entry of the same id wins), taking that entry's rarity. A catalogue cached later is
  // joined at the next look-up.
  void Init();

  // The first card whose asset id equals the id; none for an unknown or empty id.
  [[nodiscard]] const MetagameCard* GetMetagameCard(lockstep::AssetId assetId);
  // The card of the backend catalogue entry with that `_id`: none when there is no entry or its
  // reference is not an asset id.
  [[nodiscard]] const MetagameCard* GetMetagameCard(const std::string& referenceCardId);

  [[nodiscard]] const MetagameCardsData& GetMetagameCardsData() const { return metagameCardsData; }

 protected:
  void OnInit() override { Init(); }

 private:
  void JoinBackendCatalogue();

  MetagameCardsData metagameCardsData;
  // The catalogue record last joined, so that a newly cached one is joined again.
  std::shared_ptr<backend::CardsReferencesData> joined_;
};

}  // namespace client
