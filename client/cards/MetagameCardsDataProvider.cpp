#include "client/cards/MetagameCardsDataProvider.h"

#include "client/backend/CardsDataManager.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {

MetagameCardsData MetagameCardsData::FromJson(const nlohmann::json& document) {
  MetagameCardsData data;
  const auto read = [&](const char* list, MetagameCard::CardType type) {
    if (!document.contains(list)) return;
    for (const auto& entry : document.at(list)) {
      MetagameCard card;
      card.asset = entry.at("asset").get<std::string>();
      card.assetId = sim::authoring::AssetIdOfName(card.asset);
      card._cardType = type;
      card._cardRarity = static_cast<MetagameCard::CardRarity>(entry.value("rarity", 0));
      card.matchLoadingIconRef = entry.value("matchLoadingIconRef", "");
      data.total.push_back(std::move(card));
    }
  };
  read("heroes", MetagameCard::CardType::Hero);
  read("powers", MetagameCard::CardType::Power);
  read("towers", MetagameCard::CardType::Tower);
  return data;
}

std::shared_ptr<const MetagameCardsData>& MetagameCardsDataProvider::AuthoredCatalogue() {
  static std::shared_ptr<const MetagameCardsData> catalogue;
  return catalogue;
}

void MetagameCardsDataProvider::Init() {
  metagameCardsData = AuthoredCatalogue() ? *AuthoredCatalogue() : MetagameCardsData{};
  joined_ = nullptr;
  JoinBackendCatalogue();
}

void MetagameCardsDataProvider::JoinBackendCatalogue() {
  auto references = backend::CardsDataManager::Instance()->GetCardReferencesData();
  if (references == joined_) return;
  joined_ = references;
  if (!references || !references->cardReference) return;
  for (const auto& entry : *references->cardReference) {
    const lockstep::AssetId id{entry.GetAssetId()};
    if (!id.IsValid()) continue;
    for (auto& card : metagameCardsData.total) {
      if (card.assetId != id) continue;
      card.cardReference = entry;
      card._cardRarity = static_cast<MetagameCard::CardRarity>(entry.rarity);
      break;
    }
  }
}

const MetagameCard* MetagameCardsDataProvider::GetMetagameCard(lockstep::AssetId assetId) {
  if (!assetId.IsValid()) return nullptr;
  JoinBackendCatalogue();
  for (const auto& card : metagameCardsData.total) {
    if (card.assetId == assetId) return &card;
  }
  return nullptr;
}

const MetagameCard* MetagameCardsDataProvider::GetMetagameCard(const std::string& referenceCardId) {
  const auto references = backend::CardsDataManager::Instance()->GetCardReferencesData();
  if (!references) return nullptr;
  const auto entry = references->GetCardReference(referenceCardId);
  if (!entry) return nullptr;
  return GetMetagameCard(lockstep::AssetId{entry->GetAssetId()});
}

}  // namespace client
