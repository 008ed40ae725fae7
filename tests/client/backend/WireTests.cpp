/*
 * Pins down how backend records are read and written and what their small helper methods answer.
 * JSON is matched loosely by key but strictly by type, and written with fixed keys in a fixed
 * order; MessagePack stores a record as an array by position, and malformed bytes must end in a
 * WireError. The later tests cover rules that live on the records themselves, such as rarities,
 * win rates and asset ids. No state is shared: each test builds its records from literals.
 */
#include <gtest/gtest.h>

#include "client/backend/LoginData.h"
#include "client/backend/Results.h"
#include "client/backend/Utils.h"
#include "client/backend/Wire.h"

namespace backend {
namespace {

TEST(Wire, ReadingMatchesKeysExactlyThenWithoutCaseAndIgnoresUnknownOnes) {
  const auto reward = FromJsonText<CardsRewards>(R"({"amount": 4, "code": "X", "_id": "r1", "extra": [1]})");
  EXPECT_EQ(reward.Amount, 4) << "lower-case key fills the capitalised member";
  EXPECT_EQ(reward._Id, "r1");
  const auto arena = FromJsonText<ArenaData>(R"({"_id": "a1", "minTrophis": 10})");
  EXPECT_EQ(arena._Id, "a1");
  EXPECT_EQ(arena.MinTrophis, 10);
  // Both spellings fit the one member. NAME stands first in the text and still loses, so the exact
  // match decides and not the position.
  const auto both = FromJsonText<CardData>(R"({"NAME": "wrong", "name": "right"})");
  EXPECT_EQ(both.name, "right") << "an exact key wins over a case-insensitive one";
  const auto admin = FromJsonText<AdminSettingsData>(R"({"legendaryToGold": 7})");
  EXPECT_EQ(admin.LegendaryToGold, 7);
}

// parses says only whether reading gets through without an exception; the converted values are
// checked apart from the table.
struct ReadCase {
  const char* why;
  const char* body;
  bool parses;
};

// Texts and numbers convert both ways as long as the text holds a number. Null is fine for a
// member that can be absent, but a plain number or flag has no such state, so there it fails the
// whole body and not just that member.
const ReadCase ReadCases[] = {
    {"a text member takes a number and keeps its text", R"({"code": 12, "level": "3"})", true},
    {"a number member takes a text holding a number", R"({"level": "7"})", true},
    {"an enumeration takes its name", R"({"rarity": "EPIC"})", true},
    {"null for a plain number fails the body", R"({"level": null})", false},
    {"null for a flag fails the body", R"({"hidden": null})", false},
    {"a text that is no number fails a number member", R"({"amount": "lots"})", false},
    {"an array where an object is expected fails", R"([{"level": 1}])", false},
    {"null for a text is simply absent", R"({"code": null})", true},
};

TEST(Wire, ConversionsAndNullsFollowTheWireRules) {
  for (const auto& c : ReadCases) {
    bool parsed = true;
    CardData card;
    // Any std::exception counts as a refusal; the table doesn't tie a case to one exception type.
    try {
      card = FromJsonText<CardData>(c.body);
    } catch (const std::exception&) {
      parsed = false;
    }
    EXPECT_EQ(parsed, c.parses) << c.why;
  }
  const auto card = FromJsonText<CardData>(R"({"code": 12, "level": "3", "rarity": "EPIC"})");
  EXPECT_EQ(card.code, "12");
  EXPECT_EQ(card.level, 3);
  EXPECT_EQ(card.rarity, MetagameCard::CardRarity::EPIC);
  EXPECT_FALSE(FromJsonText<CardData>("{}").code.has_value()) << "a missing text stays absent, not empty";
}

// A missing key and a zero must stay apart: freeChangesName is 2 when the key is missing and 0
// when 0 was sent. For optionals the same holds between absent and empty, which callers can tell
// apart by has_value.
TEST(Wire, MissingKeysKeepDefaultsAndOptionalsStayAbsent) {
  EXPECT_EQ(FromJsonText<AdminSettingsData>("{}").freeChangesName, 2);
  EXPECT_EQ(FromJsonText<AdminSettingsData>(R"({"freeChangesName": 0})").freeChangesName, 0);
  const auto offer = FromJsonText<InAppPurchaseData>(R"({"_id": "o"})");
  EXPECT_FALSE(offer.costUSD.has_value());
  EXPECT_FALSE(offer.limitPurchases.has_value());
  const auto board = FromJsonText<LeaderboardUiData>("{}");
  EXPECT_FALSE(board.currentPositionGlobal.has_value());
  const auto match = FromJsonText<MatchData>("{}");
  EXPECT_FALSE(match.eventRewards.has_value()) << "absent, not an empty list";
  const auto purchase = FromJsonText<PurchaseConfirmationData>(R"({"user": {}})");
  // One of the three being present would make the whole expression true, so this checks them
  // together.
  EXPECT_FALSE(purchase.chests || purchase.userCards || purchase.userActions);
}

// Some members are filled from a key other than their own name, and some keys have an unusual
// spelling that must stay as it is, because the other side uses it.
TEST(Wire, OddKeysAreKept) {
  const auto login = FromJsonText<LoginData>(R"({"settings": {"userName": "a"}, "userSettings": {"userName": "b"},
                                                 "cardRequierement": [{"_id": "r"}]})");
  // The member userSettings is filled from the key "settings"; the key "userSettings" is passed
  // over, so the name is a and not b.
  EXPECT_EQ(login.userSettings->userName, "a");
  EXPECT_EQ(login.cardRequierement->size(), 1u);
  // In the same way starsData is filled from "starsResult". Its blitz is true and its slayer is
  // false, so nothing was merged in from the "starsData" key.
  const auto answer = FromJsonText<MatchResultData>(R"({"starsResult": {"blitz": true}, "starsData": {"slayer": true}})");
  ASSERT_TRUE(answer.starsData);
  EXPECT_TRUE(answer.starsData->blitz);
  EXPECT_FALSE(answer.starsData->slayer);
  const auto chest = FromJsonText<ChestRewardData>(R"({"matchesRequiered": 3})");
  EXPECT_EQ(chest.matchesRequiered, 3);
  const auto requirements = FromJsonText<CardsRequirementsData>(R"({"cardsRequierement": []})");
  EXPECT_TRUE(requirements.cardsRequierement.has_value());
  // The flag goes out as tutorialStars even at its default of false, and isTutorial must not
  // appear as a key.
  const auto end = ToJsonText(EndMatchData{});
  EXPECT_NE(end.find(R"("tutorialStars":false)"), std::string::npos);
  EXPECT_EQ(end.find("isTutorial"), std::string::npos);
}

// The whole text is compared, so order counts as well as content. Absent values are written as
// null rather than left out. Date-times that were never set take two forms: null where the member
// is optional, and the first day of year 1 where it is plain.
TEST(Wire, TheSettingsEditBodyCarriesAll21KeysInOrderWithNulls) {
  UserSettingsData settings;
  settings.userId = "u1";
  settings.userName = "Ann";
  settings.changeName = true;
  EXPECT_EQ(ToJsonText(settings),
            R"({"_id":null,"userId":"u1","userName":"Ann","createdAt":null,"updatedAt":null,"firstRun":false,)"
            R"("acceptedTerms":false,"feedbackFormCompleted":false,"tutorialDeckCompleted":0,"tutorialStageCompleted":0,)"
            R"("tutorialOpenChestCompleted":false,"lastDailyReload":"0001-01-01T00:00:00","lastSpecialOfferLoaded1":null,)"
            R"("lastSpecialOfferLoaded2":null,"lastSpecialOfferTimestamp1":"0001-01-01T00:00:00",)"
            R"("lastSpecialOfferTimestamp2":"0001-01-01T00:00:00","alreadyPurchased":false,)"
            R"("lastStarterPackShownTimestamp":null,"changeName":true,"changeNameCount":null,"lastArenaPackShownTimestamp":null})");
}

// The list is set but empty and must come out as []. It leads the body, ahead of _id, so the key
// order here differs from that of the settings.
TEST(Wire, TheDeckSaveBodyCarriesItsSevenKeysAndAnEmptyDeckAnEmptyList) {
  DeckData deck;
  deck.referenceCardIds = std::vector<std::string>{};
  deck._id = "d1";
  deck.activeDeck = true;
  EXPECT_EQ(ToJsonText(deck), R"({"referenceCardIds":[],"_id":"d1","name":null,"userId":null,"createdAt":null,"updatedAt":null,"activeDeck":true})");
}

TEST(Wire, DateTimesKeepTheirZoneWhenWrittenBack) {
  const auto user = FromJsonText<UserData>(R"({"createdAt": "2026-03-04T05:06:07.25Z", "lastLogin": "2026-03-04T07:06:07+02:00"})");
  EXPECT_EQ(wire::Write(user.createdAt).get<std::string>(), "2026-03-04T05:06:07.25Z");
  // 07:06:07 at +02:00 is 05:06:07 UTC, a quarter of a second before createdAt. A tick is 100 ns,
  // so 0.25 s makes 2,500,000 ticks. The offset changes how the time is written, not the instant
  // compared.
  EXPECT_EQ(user.lastLogin.Ticks, user.createdAt.Ticks - 2'500'000) << "an offset names the same instant";
  EXPECT_EQ(wire::Write(user.lastLogin).get<std::string>(), "2026-03-04T07:06:07+02:00");
  // A default date-time has no zone and is written without a Z, while one made from Unix seconds
  // is UTC and gets it.
  EXPECT_EQ(wire::Write(DateTime{}).get<std::string>(), "0001-01-01T00:00:00");
  EXPECT_EQ(DateTime::FromUnixSeconds(0).ToIso(), "1970-01-01T00:00:00Z");
  EXPECT_THROW(FromJsonText<UserData>(R"({"createdAt": "yesterday"})"), std::exception);
}

// A record is an array in which a field's place is its key. An absent field still takes its slot
// as nil, since leaving it out would shift all the fields after it.
TEST(Wire, MessagePackWritesArraysByKeyAndReadsThemBack) {
  TrophyRoadRewardData reward;
  reward.Type = "CardReward";
  reward.CardReward = CardsRewards{};
  reward.CardReward->ReferenceCardId = "c1";
  reward.CardReward->CreatedAt = DateTime::Parse("2026-01-02T03:04:05Z");
  reward.Amount = 7;
  reward._id = "r1";
  const std::string bytes = ToMessagePack(reward);
  // The handle owns the unpacked objects, so it is kept in a local for as long as they are read.
  const auto handle = msgpack::unpack(bytes.data(), bytes.size());
  ASSERT_EQ(handle.get().type, msgpack::type::ARRAY);
  ASSERT_EQ(handle.get().via.array.size, 12u);
  EXPECT_EQ(handle.get().via.array.ptr[6].type, msgpack::type::ARRAY) << "CardReward at 6";
  EXPECT_EQ(handle.get().via.array.ptr[7].as<int>(), 7) << "Amount at 7";
  EXPECT_TRUE(handle.get().via.array.ptr[1].is_nil()) << "an absent list is nil";
  const auto back = FromMessagePack<TrophyRoadRewardData>(bytes);
  // Comparing the JSON texts checks all the fields at once without an equality operator on the
  // record.
  EXPECT_EQ(ToJsonText(back), ToJsonText(reward));

  // The strings and the handle are temporaries that live until the end of the statement, long
  // enough to read the array size in place.
  EXPECT_EQ(msgpack::unpack(ToMessagePack(RoadRewardData{}).data(), ToMessagePack(RoadRewardData{}).size()).get().via.array.size, 8u);
  EXPECT_EQ(msgpack::unpack(ToMessagePack(ArenaData{}).data(), ToMessagePack(ArenaData{}).size()).get().via.array.size, 14u);

  Mission mission;
  mission.amount = "3";
  // Set on purpose so that its absence after the round trip means something: the array has four
  // slots and none of them is for ref_id.
  mission.ref_id = "analytics";
  mission.mission = MissionData{};
  mission.mission->_id = "m1";
  const std::string missionBytes = ToMessagePack(mission);
  EXPECT_EQ(msgpack::unpack(missionBytes.data(), missionBytes.size()).get().via.array.size, 4u);
  const auto missionBack = FromMessagePack<Mission>(missionBytes);
  EXPECT_FALSE(missionBack.ref_id.has_value()) << "ref_id is not stored";
  EXPECT_EQ(missionBack.mission->_id, "m1");

  CardsReferencesData catalogue;
  // The first card stays at its defaults, so the round trip covers absent fields as well as filled
  // ones.
  catalogue.cardReference = std::vector<CardReferenceData>(2);
  (*catalogue.cardReference)[1].reference = "00000000000000FF";
  (*catalogue.cardReference)[1].rarity = 3;
  const auto catalogueBack = FromMessagePack<CardsReferencesData>(ToMessagePack(catalogue));
  EXPECT_EQ(ToJsonText(catalogueBack), ToJsonText(catalogue));
  // 0xc1 is reserved by the format and starts no value. The length is passed so that the text is
  // exactly this one byte.
  EXPECT_THROW(FromMessagePack<Mission>(std::string("\xc1", 1)), WireError);
}

// Headers that declare more than the bytes hold, or stop short, and values of the wrong shape:
// each is a WireError, never an allocation failure or another exception.
TEST(Wire, MessagePackRefusesTruncatedAndOversizedHeadersAsWireErrors) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  // Built from a list because many cases contain zero bytes, at which a plain C string would end.
  const auto bytes = [](std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); };
  // The earlier rows break the framing: a header promises more than follows, or is itself cut off.
  // A declared count therefore must not lead to an allocation before it is checked against the
  // bytes left. From the text in place of the record's array onward the bytes are whole values
  // that don't fit the record, so the refusal has to come from the conversion.
  const Case cases[] = {
      {"array32 of 4 billion elements, none there", bytes({0xdd, 0xff, 0xff, 0xff, 0xff})},
      {"array32 of 2 elements, one there", bytes({0xdd, 0x00, 0x00, 0x00, 0x02, 0xc0})},
      {"array16 of 65535", bytes({0xdc, 0xff, 0xff, 0xc0})},
      {"array32 header cut", bytes({0xdd, 0xff})},
      {"map32 of 4 billion entries", bytes({0xdf, 0xff, 0xff, 0xff, 0xff})},
      {"map16 with a key and no value", bytes({0xde, 0x00, 0x01, 0xc0})},
      {"str32 of 4 GiB", bytes({0xdb, 0xff, 0xff, 0xff, 0xff, 'a'})},
      {"str16 longer than the bytes", bytes({0xda, 0x01, 0x00, 'a', 'b'})},
      {"str8 header cut", bytes({0xd9})},
      {"bin32 of 4 GiB", bytes({0xc6, 0xff, 0xff, 0xff, 0xff})},
      {"bin8 longer than the bytes", bytes({0xc4, 0x10, 0x00})},
      {"ext32 of 4 GiB", bytes({0xc9, 0xff, 0xff, 0xff, 0xff, 0x01})},
      {"fixext16 cut", bytes({0xd8, 0x01, 0x00})},
      {"float64 cut", bytes({0xcb, 0x00, 0x00})},
      {"uint64 cut", bytes({0xcf, 0x01})},
      {"the reserved byte", bytes({0xc1})},
      {"nothing", std::string()},
      {"a text where the record's array is", bytes({0xa1, 'x'})},
      {"a text where a flag is", bytes({0x96, 0xc0, 0xc0, 0xc0, 0xc0, 0xc0, 0xa1, 'x'})},
      {"a number past 32 bits where one is", bytes({0x97, 0xc0, 0xc0, 0xc0, 0xc0, 0xc0, 0xc2, 0xce, 0xff, 0xff, 0xff, 0xff})},
      {"a list where a text is", bytes({0x91, 0x90})},
      {"a map where the card list is", bytes({0x91, 0x80})},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(FromMessagePack<CardReferenceData>(c.bytes), WireError) << c.why;
  }
  // The outer list is sound and the inner one isn't, so the length check has to hold at every
  // level and not just at the top.
  EXPECT_THROW(FromMessagePack<CardsReferencesData>(bytes({0x91, 0xdd, 0xff, 0xff, 0xff, 0xff})), WireError)
      << "a nested list of 4 billion cards";

  // Each \x91 opens an array of one element, so every byte adds one level around the final nil.
  // One level more than the limit has to be refused, which keeps a short input from driving the
  // reader arbitrarily deep.
  std::string deep(wire::MaxPackDepth + 1, '\x91');
  deep += '\xc0';
  EXPECT_THROW(FromMessagePack<CardsReferencesData>(deep), WireError) << "nested deeper than the limit";
  // One level less than the limit gets past the depth check and fails on its shape instead, with
  // the same exception type.
  std::string shallow(wire::MaxPackDepth - 1, '\x91');
  shallow += '\xc0';
  EXPECT_THROW(FromMessagePack<CardsReferencesData>(shallow), WireError) << "within the depth, but not a catalogue";

  // Every cut of a whole catalogue is refused; the whole one reads.
  CardsReferencesData catalogue;
  // Two default cards come before the filled one, so the cuts fall in nil fields as well as inside
  // the text and the number.
  catalogue.cardReference = std::vector<CardReferenceData>(3);
  (*catalogue.cardReference)[2].name = "archer";
  (*catalogue.cardReference)[2].rarity = 2;
  const std::string whole = ToMessagePack(catalogue);
  // Starts at 0, the empty input, and stops one byte short of the whole. An array's header gives
  // its length in advance, so no shorter piece can pass for a complete catalogue.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    EXPECT_THROW(FromMessagePack<CardsReferencesData>(whole.substr(0, cut)), WireError) << "cut at " << cut;
  }
  EXPECT_EQ(FromMessagePack<CardsReferencesData>(whole).cardReference->at(2).name, "archer");
}

TEST(Records, OperationsOfTheRecords) {
  CardData card;
  // The name is lower-cased after its frame is dropped: MG_ with Tower or Hero in front, CardData
  // or Data at the end. Spell isn't part of the frame and stays, hence spellmeteor.
  for (auto [name, expected] : {std::pair{"MG_TowerArcherCardData", "archer"}, {"MG_HeroKnightData", "knight"},
                                {"MG_SpellMeteorCardData", "spellmeteor"}}) {
    card.name = name;
    EXPECT_EQ(card.GetAnalyticsCardName(), expected) << name;
  }
  card.type = "Tower";
  EXPECT_EQ(card.GetAnalyticsCardFamily(), "tower");

  // The reference is read as hexadecimal in either case, with blanks around it ignored. Absent and
  // unreadable both give 0, so 0 can't be told apart from a failure.
  CardReferenceData reference;
  EXPECT_EQ(reference.GetAssetId(), 0u);
  reference.reference = "zz";
  EXPECT_EQ(reference.GetAssetId(), 0u);
  reference.reference = " 1A2b ";
  EXPECT_EQ(reference.GetAssetId(), 0x1A2Bu);

  CardsReferencesData catalogue;
  catalogue.cardReference = std::vector<CardReferenceData>(1);
  (*catalogue.cardReference)[0]._id = "";
  EXPECT_FALSE(catalogue.GetCardReference("").has_value()) << "an empty _id never matches";

  // 7 wins out of 7 + 3 matches is 0.7. A user without matches gets 0 instead of a division by
  // zero.
  UserData user;
  user.currentArenaWins = 7;
  user.currentArenaLost = 3;
  EXPECT_FLOAT_EQ(user.currentArenaWinRate(), 0.7f);
  EXPECT_FLOAT_EQ(UserData{}.currentArenaWinRate(), 0.0f);
  user.braveryOpenTime = DateTime::FromUnixSeconds(1000);
  EXPECT_TRUE(user.GetBraveryIsInTimeToOpen(DateTime::FromUnixSeconds(1000))) << "equal to now counts as open";
  EXPECT_FALSE(user.GetBraveryIsInTimeToOpen(DateTime::FromUnixSeconds(999)));

  // 9 is no known rarity and falls back to the value for common cards, 1, rather than to 0 or an
  // exception.
  AdminSettingsData admin;
  admin.commonToGold = 1;
  admin.rareToGold = 2;
  admin.LegendaryToGold = 4;
  EXPECT_EQ(admin.GetRarityToGoldValuePerCopy(MetagameCard::CardRarity::LEGENDARY), 4);
  EXPECT_EQ(admin.GetRarityToGoldValuePerCopy(static_cast<MetagameCard::CardRarity>(9)), 1);

  // An absent list and an empty one both count as nothing to claim.
  UserLeaderboardRewardsData prize;
  EXPECT_FALSE(prize.GetHasRewardsToClaim());
  prize.inAppPurchaseId = std::vector<std::string>{};
  EXPECT_FALSE(prize.GetHasRewardsToClaim());
}

// The amount adds up the kinds of one rarity: 1 hero, 2 spells and 0 towers make 3, and the 2
// insured random cards raise it to 5. A value that is no rarity gives 0.
TEST(Records, ChestContentRules) {
  auto chest = FromJsonText<ChestRewardData>(R"({"rareHeroes": 1, "rareSpell": 2, "rareTower": 0})");
  EXPECT_EQ(chest.GetAmountCardsByRarity(MetagameCard::CardRarity::RARE), 3);
  chest.randomInsuredRare = 2;
  EXPECT_EQ(chest.GetAmountCardsByRarity(MetagameCard::CardRarity::RARE), 5);
  EXPECT_EQ(chest.GetAmountCardsByRarity(static_cast<MetagameCard::CardRarity>(7)), 0);

  // A rarity takes part when its upper percentage lies above its lower one. Epic is in at 10 to 20
  // and out at 10 to 10. With none in, the extra card is common.
  EXPECT_TRUE(chest.GetAvailableRandomRarities().empty());
  EXPECT_EQ(chest.GetExtraCardRarity(), MetagameCard::CardRarity::COMMON);
  chest.epicPercentageMin = 10;
  chest.epicPercentageMax = 20;
  // Held by reference on purpose. The next call refills the same list, so kept changes from epic
  // to rare; a caller that needs the earlier content has to copy it.
  const auto& kept = chest.GetAvailableRandomRarities();
  EXPECT_EQ(kept, std::vector{MetagameCard::CardRarity::EPIC});
  EXPECT_EQ(chest.GetExtraCardRarity(), MetagameCard::CardRarity::EPIC);
  chest.epicPercentageMax = 10;
  chest.rarePercentageMax = 5;
  const auto& again = chest.GetAvailableRandomRarities();
  EXPECT_EQ(&kept, &again) << "one list, refilled";
  EXPECT_EQ(kept, std::vector{MetagameCard::CardRarity::RARE});

  ChestData instance;
  instance.ref_id = "";
  // With an empty ref_id each call makes up a new reference, so code that reports one chest
  // several times has to ask once and keep the answer. A set ref_id is returned as it is.
  EXPECT_NE(instance.GetAnalyticsRefId(), instance.GetAnalyticsRefId());
  instance.ref_id = "fixed";
  EXPECT_EQ(instance.GetAnalyticsRefId(), "fixed");

  RewardData reward;
  // Neither an id nor a list of converted cards is present, and the answer is simply false.
  EXPECT_FALSE(reward.IsCardConvertedToSoftCoin(std::nullopt));
  reward.cardsToSoftCoin = std::vector<CardToSoftCoinData>(1);
  (*reward.cardsToSoftCoin)[0].card = CardData{};
  (*reward.cardsToSoftCoin)[0].card->referenceCardId = "Ref";
  EXPECT_TRUE(reward.IsCardConvertedToSoftCoin(std::string("Ref")));
  EXPECT_FALSE(reward.IsCardConvertedToSoftCoin(std::string("ref"))) << "case-sensitive";
}

// The name has to match exactly, case included. Anything else becomes SoftCoin, so an unknown
// prize can't be told from a real coin prize by this value.
TEST(Records, PrizeTypesAndEventProgress) {
  EXPECT_EQ(LeaderboardRewardData::GetPrizeType(std::string("ChestsRewards")), LeaderboardRewardData::PrizeTypeOrdered::ChestsRewards);
  EXPECT_EQ(LeaderboardRewardData::GetPrizeType(std::string("chestsrewards")), LeaderboardRewardData::PrizeTypeOrdered::SoftCoin);
  EXPECT_EQ(LeaderboardRewardData::GetPrizeType(std::string("")), LeaderboardRewardData::PrizeTypeOrdered::SoftCoin);
  // Two entries share the event id, and the first one in the list wins.
  const auto events = FromJsonText<EventsUiData>(R"({"userProgress": [{"eventId": "e", "progress": 1}, {"eventId": "e", "progress": 2}]})");
  ASSERT_NE(events.GetUserProgress("e"), nullptr);
  EXPECT_EQ(events.GetUserProgress("e")->progress, 1);
  EXPECT_EQ(events.GetUserProgress("other"), nullptr);
  // An absent progress list gives null just as an unmatched id does.
  EXPECT_EQ(EventsUiData{}.GetUserProgress("e"), nullptr);
}

TEST(Utils, ListsAssetIdsAndEncoding) {
  EXPECT_EQ(StringUtils::ListToString({"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(StringUtils::ListToString({}), "");
  // Starts at 5 to show that a failed parse sets the output to 0 instead of leaving it. The 0x
  // prefix isn't accepted.
  std::uint64_t id = 5;
  EXPECT_FALSE(AssetIdUtils::TryParse(std::string("0x12"), id));
  EXPECT_EQ(id, 0u);
  // 17 hexadecimal digits need 68 bits. An absent text, unlike an unreadable one, throws instead
  // of returning false.
  EXPECT_FALSE(AssetIdUtils::TryParse(std::string("11112222333344445"), id)) << "more than 64 bits";
  EXPECT_THROW(AssetIdUtils::TryParse(std::nullopt, id), std::invalid_argument);
  // Written in upper case and padded to 16 digits, the full width of 64 bits.
  EXPECT_EQ(AssetIdUtils::ToString(0xABCull), "0000000000000ABC");
  // The slash is escaped so the text stays a single path segment, and a blank becomes %20 here,
  // not the + used in forms.
  EXPECT_EQ(EncodePathSegment("a/b c?"), "a%2Fb%20c%3F");
}

}  // namespace
}  // namespace backend
