/*
 * Checks how the card provider joins two sources: the authored cards, held in a static catalogue,
 * and the reference entries cached in the backend's data manager. The link between them is the hex
 * text in an entry's reference, which has to parse to the asset id of an authored card. The
 * fixture sets the authored side before each test and clears it afterwards, while each test caches
 * its own entries and then looks cards up by asset id or by entry id. One test caches before it
 * takes the provider, the other after its first look-ups, so both orders are covered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/Utils.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using Rarity = MetagameCard::CardRarity;
using Type = MetagameCard::CardType;

lockstep::AssetId Id(const char* name) { return sim::authoring::AssetIdOfName(name); }

// The reference is stored as plain text with no check, so a test can also pass one that does not
// parse, such as "not-hex".
backend::CardReferenceData Entry(const std::string& id, const std::string& reference, std::int32_t rarity) {
  backend::CardReferenceData entry;
  entry._id = id;
  entry.reference = reference;
  entry.rarity = rarity;
  return entry;
}
// Goes from name to id to text, the form in which a catalogue entry refers to an asset.
std::string Hex(const char* name) { return backend::AssetIdUtils::ToString(Id(name).Value); }

// Three authored cards, and a catalogue that names two of them (the tower twice) plus a spell the
// client has no card for and an entry whose reference is no asset id.
class MetagameCardsDataProviderTest : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    // The knight's authored rarity of 2 reads as EPIC until a catalogue entry replaces it; the
    // second test relies on that starting value.
    MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson({
        {"heroes", {{{"asset", "heroes/knight"}, {"rarity", 2}, {"matchLoadingIconRef", "icons/cards/knight"}}}},
        {"powers", {{{"asset", "powers/fireball"}, {"rarity", 0}, {"matchLoadingIconRef", "icons/cards/fireball"}}}},
        {"towers", {{{"asset", "towers/archer"}, {"rarity", 0}, {"matchLoadingIconRef", "icons/cards/archer"}}}},
    }));
  }
  // The authored catalogue is static and would outlive the fixture, so it is emptied before the
  // next test.
  void TearDown() override { MetagameCardsDataProvider::AuthoredCatalogue() = nullptr; }
  static void CacheCatalogue(std::vector<backend::CardReferenceData> entries) {
    auto references = std::make_shared<backend::CardsReferencesData>();
    references->cardReference = std::move(entries);
    backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
  }
};

TEST_F(MetagameCardsDataProviderTest, LooksCardsUpByAssetIdAndByCatalogueId) {
  // The order of the entries matters: both archer entries join the same card, and the last one,
  // with rarity 3, has to win over the first, with rarity 1.
  CacheCatalogue({Entry("card-archer", Hex("towers/archer"), 1), Entry("card-knight", Hex("heroes/knight"), 2),
                  Entry("card-archer-again", Hex("towers/archer"), 3), Entry("card-hex", Hex("powers/hex"), 1),
                  Entry("card-broken", "not-hex", 0)});
  auto* provider = MetagameCardsDataProvider::Instance();
  struct Case {
    const char* why;
    const MetagameCard* found;
    const char* asset;  // none: no card
  };
  // The look-ups run while the table is being built, so a pointer from an early row must still be
  // valid after the later look-ups.
  const Case cases[] = {
      {"an authored tower by asset id", provider->GetMetagameCard(Id("towers/archer")), "towers/archer"},
      {"the empty asset id", provider->GetMetagameCard(lockstep::AssetId{}), nullptr},
      {"an asset with no authored card", provider->GetMetagameCard(Id("powers/hex")), nullptr},
      {"a catalogue id", provider->GetMetagameCard(std::string("card-knight")), "heroes/knight"},
      {"an unknown catalogue id", provider->GetMetagameCard(std::string("card-none")), nullptr},
      {"a catalogue entry without an authored card", provider->GetMetagameCard(std::string("card-hex")), nullptr},
      {"a reference that is no asset id", provider->GetMetagameCard(std::string("card-broken")), nullptr},
  };
  for (const Case& c : cases) {
    if (c.asset == nullptr) {
      EXPECT_EQ(c.found, nullptr) << c.why;
    } else {
      ASSERT_NE(c.found, nullptr) << c.why;
      EXPECT_EQ(c.found->asset, c.asset) << c.why;
      EXPECT_EQ(c.found->GetAssetID(), Id(c.asset)) << c.why;
    }
  }
  const MetagameCard* archer = provider->GetMetagameCard(Id("towers/archer"));
  // The authored entries carry no type field; the card still has to come out as a tower.
  EXPECT_EQ(archer->cardType(), Type::Tower);
  EXPECT_EQ(archer->cardRarity(), Rarity::LEGENDARY) << "the later of two entries for one asset joins";
  EXPECT_EQ(*archer->cardReference->_id, "card-archer-again");
  EXPECT_EQ(archer->matchLoadingIconRef, "icons/cards/archer");
  EXPECT_EQ(provider->GetMetagameCard(Id("powers/fireball"))->cardType(), Type::Power);
  EXPECT_FALSE(provider->GetMetagameCard(Id("powers/fireball"))->cardReference) << "no entry: nothing joined";
}

// The provider may be made before the log-in caches the catalogue: a catalogue cached later is
// joined at the next look-up, and the backend's rarity replaces the authored one.
TEST_F(MetagameCardsDataProviderTest, ACatalogueCachedAfterInitIsJoinedAtTheNextLookUp) {
  auto* provider = MetagameCardsDataProvider::Instance();
  EXPECT_EQ(provider->GetMetagameCard(Id("heroes/knight"))->cardRarity(), Rarity::EPIC);
  // The asset look-up above already finds the knight, but its entry id is unknown until a
  // catalogue is cached.
  EXPECT_EQ(provider->GetMetagameCard(std::string("card-knight")), nullptr);
  CacheCatalogue({Entry("card-knight", Hex("heroes/knight"), 0)});
  // The entry id is the first thing asked for after caching, so this call itself has to do the
  // join. The entry's rarity 0 then reads as COMMON in place of EPIC.
  const MetagameCard* knight = provider->GetMetagameCard(std::string("card-knight"));
  ASSERT_NE(knight, nullptr);
  EXPECT_EQ(knight->cardType(), Type::Hero);
  EXPECT_EQ(knight->cardRarity(), Rarity::COMMON);
}

}  // namespace
