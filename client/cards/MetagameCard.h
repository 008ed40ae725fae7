#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/backend/CardRarity.h"
#include "client/backend/CardRecords.h"
#include "client/ui/RarityVisuals.h"
#include "platform/lockstep/AssetId.h"

namespace client {

// The client's view of one card: the simulation asset it puts into a match, its kind, its rarity
// and the icon the match loading view shows for it. Authored as an entry of the card catalogue
// document; joined at run time with its backend catalogue entry, whose rarity then wins.
class MetagameCard {
 public:
  using CardType = ::MetagameCard::CardType;
  using CardRarity = ::MetagameCard::CardRarity;

  // The simulation asset's name ("towers/archer") and its id.
  std::string asset;
  lockstep::AssetId assetId{};
  CardType _cardType = CardType::None;
  CardRarity _cardRarity = CardRarity::COMMON;
  // Content address of the sprite asset shown on the match loading view; empty for none.
  std::string matchLoadingIconRef;
  // The backend catalogue entry joined to the card; none until joined.
  std::optional<backend::CardReferenceData> cardReference;

  [[nodiscard]] lockstep::AssetId GetAssetID() const { return assetId; }
  [[nodiscard]] CardType cardType() const { return _cardType; }
  [[nodiscard]] CardRarity cardRarity() const { return _cardRarity; }
};

// The authored card catalogue: {"heroes": [entry...], "powers": [...], "towers": [...]}, each
// entry {"asset": name, "rarity": 0..3, "matchLoadingIconRef": address}. The list an entry
// stands in decides its kind.
struct MetagameCardsData {
  // Every card: the heroes, then the powers, then the towers, each in authored order.
  std::vector<MetagameCard> total;

  // Throws nlohmann::json errors for a malformed document.
  [[nodiscard]] static MetagameCardsData FromJson(const nlohmann::json& document);
};

}  // namespace client
