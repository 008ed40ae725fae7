/*
 * Fixes the number of each card rarity and, through the WireEnum specialisation, the name that
 * goes with it; a rarity added to the enum needs its entry in Names too.
 */
#pragma once

#include <cstdint>

#include "client/backend/Wire.h"

namespace MetagameCard {
// Backend card records carry it as its number.
enum class CardRarity : std::int32_t { COMMON = 0, RARE = 1, EPIC = 2, LEGENDARY = 3 };
}  // namespace MetagameCard

template <>
struct backend::WireEnum<MetagameCard::CardRarity> {
  static constexpr std::pair<const char*, MetagameCard::CardRarity> Names[] = {
      {"COMMON", MetagameCard::CardRarity::COMMON},
      {"RARE", MetagameCard::CardRarity::RARE},
      {"EPIC", MetagameCard::CardRarity::EPIC},
      {"LEGENDARY", MetagameCard::CardRarity::LEGENDARY}};
};
