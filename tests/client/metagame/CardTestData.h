/*
 * Builds the data that card tests feed to the client. Entry makes one backend row, and
 * InstallThreeCards pairs three such rows with authored JSON naming the same assets, puts both
 * into shared state and then has the provider load them. Fp, Int and Text return typed leaves
 * under a key, and Dict wraps finished nodes, so per-level data is built from the inside out.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/CardRecords.h"
#include "client/backend/CardsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/MetagameCard.h"
#include "platform/lockstep/AssetId.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/units/ConfigurationValue.h"

// Catalogue entries and per-level configuration nodes the card screens' tests build.
namespace cardtest {

// The backend's catalogue entry of a content asset, at start level 1.
inline backend::CardReferenceData Entry(const std::string& id, const std::string& asset, client::MetagameCard::CardRarity rarity,
                                        const std::string& type) {
  backend::CardReferenceData entry;
  entry._id = id;
  // The id is computed from the asset's name, so this string must be spelled exactly as in the
  // authored JSON for the two halves to meet.
  entry.reference = lockstep::AssetIdHex(sim::authoring::AssetIdOfName(asset).Value);
  entry.rarity = static_cast<std::int32_t>(rarity);
  entry.startLevel = 1;
  entry.type = type;
  return entry;
}

// The catalogue of three cards, authored and referenced: a common knight (hero, starting at
// `knightStartLevel`), a rare archer (tower) and an epic fireball (power).
inline void InstallThreeCards(std::int32_t knightStartLevel = 1) {
  using client::MetagameCardsDataProvider;
  using Rarity = client::MetagameCard::CardRarity;
  // Replaces the shared authored catalogue. It has to be set, like the references below, before
  // OnCardsLoaded runs at the end.
  MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson(
      {{"heroes", {{{"asset", "heroes/knight"}, {"cardSprite", "Knight"}}}},
       {"powers", {{{"asset", "powers/fireball"}, {"cardSprite", "Fireball"}}}},
       {"towers", {{{"asset", "towers/archer"}, {"cardSprite", "Archer"}}}}}));
  auto references = std::make_shared<backend::CardsReferencesData>();
  auto knight = Entry("card-knight", "heroes/knight", Rarity::COMMON, "Hero");
  // Entry fixes the start level at 1, so the knight is adjusted as a local before the list copies
  // it.
  knight.startLevel = knightStartLevel;
  references->cardReference = {knight, Entry("card-archer", "towers/archer", Rarity::RARE, "Tower"),
                               Entry("card-fireball", "powers/fireball", Rarity::EPIC, "Power")};
  backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
  MetagameCardsDataProvider::Instance()->OnCardsLoaded();
}

inline sim::ConfigurationValue Fp(const char* key, std::vector<std::int64_t> raws) {
  sim::ConfigurationValue node;
  node.Key = key;
  node.Type = sim::ConfigurationValueType::FP;
  // FromRaw takes the number as the fixed-point representation itself, so callers pass values that
  // are already scaled.
  for (auto raw : raws) node.FP.Values.push_back(lockstep::FixedPoint::FromRaw(raw));
  return node;
}
inline sim::ConfigurationValue Int(const char* key, std::vector<std::int16_t> values) {
  sim::ConfigurationValue node;
  node.Key = key;
  node.Type = sim::ConfigurationValueType::Int;
  node.Int.Values = std::move(values);
  return node;
}
inline sim::ConfigurationValue Text(const char* key, std::vector<std::string> values) {
  sim::ConfigurationValue node;
  node.Key = key;
  node.Type = sim::ConfigurationValueType::String;
  node.StringType.Values = std::move(values);
  return node;
}
// A per-level entry: a dictionary of its values.
inline sim::ConfigurationValue Dict(std::vector<sim::ConfigurationValue> values) {
  sim::ConfigurationValue node;
  // Only the nested list is filled; Key and Type keep their defaults.
  node.Dict.Values = std::move(values);
  return node;
}

}  // namespace cardtest
