#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/CardRecords.h"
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
  entry.reference = lockstep::AssetIdHex(sim::authoring::AssetIdOfName(asset).Value);
  entry.rarity = static_cast<std::int32_t>(rarity);
  entry.startLevel = 1;
  entry.type = type;
  return entry;
}

inline sim::ConfigurationValue Fp(const char* key, std::vector<std::int64_t> raws) {
  sim::ConfigurationValue node;
  node.Key = key;
  node.Type = sim::ConfigurationValueType::FP;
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
  node.Dict.Values = std::move(values);
  return node;
}

}  // namespace cardtest
