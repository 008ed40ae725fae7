#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "client/analytics/publisher/TelvarnDefaults.h"
#include "client/analytics/publisher/events/MatchEvents.h"
#include "client/analytics/publisher/events/MetagameEvents.h"
#include "tests/client/analytics/events/FakeLibrary.h"
#include "tests/support/AnalyticsContract.h"

namespace client::telvarn {
namespace {

using testing::FakeLibrary;
using testing::WaitingMainQueue;
using testcontract::HasType;

// A record kind with its field setter opened up, so a table can set any field by bit.
template <typename E>
struct Open final : E {
  using TelvarnEvent::SetValue;
};

struct Kind {
  std::string key;
  std::function<std::shared_ptr<TelvarnEvent>()> make;
  std::function<void(TelvarnEvent&, int, const Json::Value&)> set;
  std::span<const TelvarnEvent::Field> fields;
};

template <typename E>
Kind KindOf() {
  return {E::kEventKey, [] { return std::make_shared<Open<E>>(); },
          [](TelvarnEvent& e, int bit, const Json::Value& v) { static_cast<Open<E>&>(e).SetValue(bit, v); },
          E::kFields};
}

std::vector<Kind> AllKinds() {
  return {KindOf<TelvarnMatchEvent>(), KindOf<TelvarnWaveEvent>(),  KindOf<TutorialFunnel>(),
          KindOf<Session>(),           KindOf<Init>(),              KindOf<ClientInit>(),
          KindOf<UaTracker>(),         KindOf<Chest>(),             KindOf<CurrencyFlow>(),
          KindOf<InAppPurchase>(),     KindOf<ItemFlow>(),          KindOf<ItemUpgrade>(),
          KindOf<Leaderboard>(),       KindOf<TelvarnMetagameTutorialEvent>(), KindOf<Missions>(),
          KindOf<MissionsClaimed>(),   KindOf<MissionsRewardsClaimed>(), KindOf<Popup>(),
          KindOf<TrophyProgression>(), KindOf<XpPointsFlow>()};
}

Json::Value SampleOf(TelvarnEvent::FieldKind kind) {
  switch (kind) {
    case TelvarnEvent::FieldKind::Text: return "t";
    case TelvarnEvent::FieldKind::Int32: return 7;
    case TelvarnEvent::FieldKind::Int64: return std::int64_t{-9000000000};
    case TelvarnEvent::FieldKind::Real: return 0.5;
    case TelvarnEvent::FieldKind::Boolean: return true;
    case TelvarnEvent::FieldKind::List: return Json::List{"a"};
  }
  return nullptr;
}

std::set<std::string> KeysOf(const nlohmann::ordered_json& group) {
  std::set<std::string> keys;
  for (const auto& [key, type] : group.items()) keys.insert(key);
  return keys;
}

class TelvarnEventKinds : public ::testing::Test {
 protected:
  TelvarnEventKinds() {
    TelvarnDefaults::SetAppFacts({"com.example.battle", "1.4.0"});
    TelvarnDefaults::SetAdvertisingIdBridge({});
    TelvarnEvent::SetMainThreadPoster(main.Poster());
  }
  ~TelvarnEventKinds() override {
    TelvarnEvent::SetMainThreadPoster({});
    TelvarnDefaults::SetAdvertisingIdBridge({});
  }
  // With the advertising-id service answering (on its own thread), a late default arrives.
  void AnswerAdvertisingId(const std::string& id) {
    TelvarnDefaults::SetAdvertisingIdBridge(
        {[] { return std::string(R"({"adTrackingState":"enabled"})"); },
         [id] { return R"({"advertisingId":")" + id + R"("})"; }});
  }
  static nlohmann::ordered_json Sent(const FakeLibrary::Handed& handed) {
    return nlohmann::ordered_json::parse(handed.json);
  }

  FakeLibrary library;
  WaitingMainQueue main;
};

// Every member the contract lists, of its type, and no other: each kind with every field set.
TEST_F(TelvarnEventKinds, EveryKindWritesTheContractsMembersWithTheirTypes) {
  const auto contract = testcontract::AnalyticsContract();
  const auto kinds = AllKinds();
  ASSERT_EQ(contract.size(), 20u);
  ASSERT_EQ(kinds.size(), 20u);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.key);
    ASSERT_TRUE(contract.contains(kind.key));
    const auto& entry = contract[kind.key];
    auto record = kind.make();
    for (std::size_t bit = 0; bit < kind.fields.size(); ++bit) {
      kind.set(*record, static_cast<int>(bit), SampleOf(kind.fields[bit].kind));
    }
    record->Queue();
    const auto handed = library.Of(kind.key);
    ASSERT_EQ(handed.size(), 1u);
    const auto json = Sent(handed[0]);
    std::set<std::string> expected;
    for (const char* group : {"required", "defaulted", "optional"}) {
      for (const auto& [key, type] : entry[group].items()) {
        expected.insert(key);
        ASSERT_TRUE(json.contains(key)) << key;
        EXPECT_TRUE(HasType(json[key], type.get<std::string>())) << key << " should be " << type;
      }
    }
    std::set<std::string> written;
    std::string previous;
    for (const auto& [key, value] : json.items()) {
      written.insert(key);
      EXPECT_LT(previous, key) << "keys in bit order, which is the order of the field names";
      previous = key;
    }
    EXPECT_EQ(written, expected);
  }
  EXPECT_EQ(library.Count("is required but wasn't set"), 0u);
  EXPECT_EQ(library.Count("too big"), 0u);
}

// With only the required fields set, a record is complete: no warning, no optional member; the
// kinds with defaults add theirs.
TEST_F(TelvarnEventKinds, RequiredFieldsAloneGoWithoutWarningsAndDefaultsJoinThem) {
  const auto contract = testcontract::AnalyticsContract();
  AnswerAdvertisingId("38400000-8cf0-11bd-b23e-10b96e40000d");
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.key);
    const auto& entry = contract[kind.key];
    const std::set<std::string> required = KeysOf(entry["required"]);
    auto record = kind.make();
    for (std::size_t bit = 0; bit < kind.fields.size(); ++bit) {
      if (required.count(kind.fields[bit].key) != 0) {
        kind.set(*record, static_cast<int>(bit), SampleOf(kind.fields[bit].kind));
      }
    }
    record->Queue();
    while (library.Of(kind.key).empty()) main.WaitAndRun();  // late defaults come back this way
    const auto json = Sent(library.Of(kind.key)[0]);
    for (const std::string& key : required) EXPECT_TRUE(json.contains(key)) << key;
    for (const auto& [key, type] : entry["optional"].items()) EXPECT_FALSE(json.contains(key)) << key;
    for (const auto& [key, value] : json.items()) {
      EXPECT_TRUE(required.count(key) != 0 || entry["defaulted"].contains(key)) << key;
    }
  }
  EXPECT_EQ(library.Count("is required but wasn't set"), 0u);
  const auto ua = Sent(library.Of("ua_tracker")[0]);
  EXPECT_EQ(ua["device_id"], "38400000-8cf0-11bd-b23e-10b96e40000d");
  const auto clientInit = Sent(library.Of("client_init")[0]);
  EXPECT_EQ(clientInit["device_id"], "38400000-8cf0-11bd-b23e-10b96e40000d");
  EXPECT_EQ(clientInit["advertising_tracking_enabled"], true);
  EXPECT_EQ(clientInit["bundle_id"], "com.example.battle");
  EXPECT_EQ(clientInit["platform"], "android");
  EXPECT_TRUE(clientInit["device_display_width"].is_number());
  EXPECT_EQ(Sent(library.Of("init")[0])["platform"], "android");
}

// An empty record is still handed over, as "{}", with one warning per required field.
TEST_F(TelvarnEventKinds, AnEmptyRecordGoesAsAnEmptyObjectWithAWarningPerRequiredField) {
  const auto contract = testcontract::AnalyticsContract();
  for (const Kind& kind : AllKinds()) {
    if (!contract[kind.key]["defaulted"].empty()) continue;
    SCOPED_TRACE(kind.key);
    const std::size_t before = library.Count("is required but wasn't set");
    kind.make()->Queue();
    ASSERT_EQ(library.Of(kind.key).size(), 1u);
    EXPECT_EQ(library.Of(kind.key)[0].json, "{}");
    EXPECT_EQ(library.Count("is required but wasn't set") - before, contract[kind.key]["required"].size());
  }
  EXPECT_EQ(library.Count("Field 'Arena' is required but wasn't set"), 1u);
  EXPECT_EQ(library.Count("Field 'WaveBalance' is required but wasn't set"), 1u);
}

TEST_F(TelvarnEventKinds, MatchListsRefuseEmptinessByRequirementAndWriteTheirEntries) {
  TelvarnMatchEvent match;
  match.SetModifiers(std::make_shared<const Json::List>());
  match.SetCardsAvailable(std::make_shared<const Json::List>());
  EXPECT_EQ(library.Count("Field 'Modifiers' is required, it cannot be set as empty List. Empty list values are "
                          "omitted from transmission"),
            1u);
  EXPECT_EQ(library.lines.size(), 1u) << "an empty optional list is dropped silently";
  EXPECT_FALSE(match.IsModifiersSet());
  EXPECT_FALSE(match.IsCardsAvailableSet());
  match.SetModifiers(std::make_shared<const Json::List>(
      Json::List{ModifierEntry("modifier_a", 2, "terrain_a", "stage_a")}));
  match.SetCardsAvailable(std::make_shared<const Json::List>(Json::List{"archer", "mage"}));
  EXPECT_EQ(match.Serialize(),
            R"("cards_available":["archer","mage"],)"
            R"("modifiers":[{"name":"modifier_a","level":2,"terrain":"terrain_a","stage":"stage_a"}])");

  TelvarnWaveEvent wave;
  wave.SetCreepsEscaped(std::make_shared<const Json::List>());
  wave.SetCreepsEscaped(std::make_shared<const Json::List>(Json::List{CreepEscapedEntry("creep_a", 3)}));
  EXPECT_EQ(wave.Serialize(), R"("creeps_escaped":[{"creep_name":"creep_a","creep_amount":3}])");
}

TEST_F(TelvarnEventKinds, LimitsWarnButTheFullTextGoes) {
  struct Case {
    std::function<void(InAppPurchase&, const std::string&)> set;
    std::size_t limit;
    const char* warning;
  };
  const Case cases[] = {
      {[](InAppPurchase& e, const std::string& t) { e.SetReceipt(t); }, 5000,
       "Field 'Receipt' is too big, maximum size is 5000"},
      {[](InAppPurchase& e, const std::string& t) { e.SetLocalCurrency(t); }, 10,
       "Field 'LocalCurrency' is too big, maximum size is 10"},
      {[](InAppPurchase& e, const std::string& t) { e.SetSignedReceipt(t); }, 2000,
       "Field 'SignedReceipt' is too big, maximum size is 2000"},
      {[](InAppPurchase& e, const std::string& t) { e.SetPlacement(t); }, 50,
       "Field 'Placement' is too big, maximum size is 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    InAppPurchase atLimit;
    c.set(atLimit, std::string(c.limit, 'x'));
    atLimit.Fill({});
    EXPECT_EQ(library.Count(c.warning), 0u);
    InAppPurchase over;
    c.set(over, std::string(c.limit + 1, 'x'));
    over.Queue();
    EXPECT_EQ(library.Count(c.warning), 1u);
    EXPECT_NE(library.handed.back().json.find(std::string(c.limit + 1, 'x')), std::string::npos);
  }
}

TEST_F(TelvarnEventKinds, CurrencyFlowWritesItsNineKeysInBitOrderWhateverTheSettingOrder) {
  CurrencyFlow flow;
  flow.SetWalletGem(3);
  flow.SetWalletCoin(-2);
  flow.SetRefId("r1");
  flow.SetCurrencyWallet(40);
  flow.SetCurrencyName("coins");
  flow.SetCurrencyMovement("sink");
  flow.SetCurrencyFlowId("f1");
  flow.SetCurrencyAmount(10);
  flow.SetContext("shop");
  EXPECT_EQ(flow.Serialize(),
            R"("context":"shop","currency_amount":10,"currency_flow_id":"f1","currency_movement":"sink",)"
            R"("currency_name":"coins","currency_wallet":40,"ref_id":"r1","wallet_coin":-2,"wallet_gem":3)");
}

// Optional fields left unset are absent without a warning; a required one is warned of.
TEST_F(TelvarnEventKinds, UnsetOptionalFieldsStayQuiet) {
  TrophyProgression trophy;
  trophy.SetCurrentStage(1);
  trophy.SetPlayerLevel(2);
  trophy.SetTotalTrophies(30);
  trophy.SetTrophiesEarned(5);
  trophy.SetWalletCoin(1);
  trophy.SetWalletGem(1);
  trophy.Queue();
  EXPECT_EQ(library.lines, std::vector<std::string>{"Field 'TrophyId' is required but wasn't set"});
  const auto json = Sent(library.handed.back());
  EXPECT_FALSE(json.contains("reward"));
  EXPECT_FALSE(json.contains("reward_amount"));

  MissionsRewardsClaimed claimed;
  claimed.Queue();
  EXPECT_EQ(library.Count("Field 'PointsTotal' is required but wasn't set"), 1u);
  EXPECT_EQ(library.Count("PointsToNextReward"), 0u);
}

TEST_F(TelvarnEventKinds, SenderValuesAreNeverReplacedByDefaults) {
  Init init;
  init.SetPlatform("ios");
  init.SetWalletCoin(1);
  init.SetWalletGem(2);
  init.Queue();
  EXPECT_EQ(library.handed.back().json, R"({"platform":"ios","wallet_coin":1,"wallet_gem":2})");

  auto client = std::make_shared<ClientInit>();
  client->SetOsName("custom-os");
  client->SetDeviceId("dev-1");
  client->SetAdvertisingTrackingEnabled(false);
  client->SetNotificationEnabled(true);
  client->Queue();  // no late default is asked: it goes at once
  ASSERT_EQ(library.Of("client_init").size(), 1u);
  const auto json = Sent(library.Of("client_init")[0]);
  EXPECT_EQ(json["os_name"], "custom-os");
  EXPECT_EQ(json["device_id"], "dev-1");
  EXPECT_EQ(json["advertising_tracking_enabled"], false);
}

TEST_F(TelvarnEventKinds, AUserAcquisitionRecordWaitsForTheDeviceId) {
  AnswerAdvertisingId("ad-1");
  auto tracker = std::make_shared<UaTracker>();
  tracker->SetNetwork("organic");
  tracker->Queue();
  // Not handed over before the answer has come back to the main thread.
  EXPECT_TRUE(library.Of("ua_tracker").empty());
  main.WaitAndRun();
  ASSERT_EQ(library.Of("ua_tracker").size(), 1u);
  EXPECT_EQ(library.Of("ua_tracker")[0].json, R"({"device_id":"ad-1","network":"organic"})");
}

}  // namespace
}  // namespace client::telvarn
