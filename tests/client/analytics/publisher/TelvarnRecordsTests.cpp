/*
 * Pins down the text that event records and their JSON values produce, down to digits, escapes and
 * field order, along with the log lines for bad input. A sample record with one field of each kind
 * passes through the setters, then Fill, which applies defaults and checks, and finally Serialize.
 * The record tests share a fixture that removes the global library and captures the engine log, so
 * they can count messages exactly. The last tests cover the environment lookup and the global
 * parameters' key order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/analytics/publisher/EnvironmentsDefinition.h"
#include "client/analytics/publisher/TelvarnEvent.h"
#include "client/analytics/publisher/TelvarnJson.h"
#include "platform/engine/Logger.h"

namespace client::telvarn {
namespace {

TEST(TelvarnJson, TextsAreEscapedAsTheWireExpects) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain/slash~", R"("plain/slash~")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x0b\x01\x1f\x7f", R"("\u000b\u0001\u001f\u007f")"},
      {"caf\xc3\xa9", R"("caf\u00e9")"},
      {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
  };
  for (const Case& c : cases) EXPECT_EQ(TelvarnJson::Serialize(Json::Value(c.text)), c.json) << c.json;
}

TEST(TelvarnJson, RealsTakeFifteenOrSeventeenDigitsAndNonFiniteGoesAsNull) {
  struct Case {
    Json::Value value;
    const char* json;
  };
  // A double is written with fifteen digits if that reads back to the same value, otherwise with
  // seventeen: 0.1 is short, 1.0 / 3.0 is not. Floats are shortened by their own precision, since
  // 0.1f widened to double would show stray digits. Exponents start below 0.0001 and at 1e15 for
  // doubles, so the fifteen-digit 123456789012345 stays plain; for floats 1e7 already has one.
  const Case cases[] = {
      {1.0 / 3.0, "0.33333333333333331"},
      {1.0f / 3.0f, "0.333333343"},
      {0.1, "0.1"},
      {0.1f, "0.1"},
      {2.0, "2"},
      {-2.5, "-2.5"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1e15, "1E+15"},
      {123456789012345.0, "123456789012345"},
      {1e7f, "1E+07"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(TelvarnJson::Serialize(c.value), c.json) << c.json;
}

// A dictionary keeps insertion order and is not sorted: creep_name stays ahead of creep_amount. A
// single character goes out as a one-letter string.
TEST(TelvarnJson, ListsAndRecordsKeepTheirOrder) {
  const Json::Value value = Json::List{nullptr,
                                       true,
                                       "a",
                                       std::int64_t{-5},
                                       std::uint64_t{7},
                                       Json::Character{U'x'},
                                       Json::List{},
                                       Json::Dictionary{{"creep_name", "creep_a"}, {"creep_amount", 3}, {"hp", 0.5}}};
  EXPECT_EQ(TelvarnJson::Serialize(value),
            R"([null,true,"a",-5,7,"x",[],{"creep_name":"creep_a","creep_amount":3,"hp":0.5}])");
}

// A record kind shaped like the catalogue's: fields in bit order, one of each field kind.
class SampleRecord : public TelvarnEvent {
 public:
  // Each value is the position of its row in kFields, so a new field needs both in step. A row
  // gives the name used in log messages, the key on the wire, the kind, whether the field is
  // required, and the longest text allowed, with 0 on fields that are not text.
  enum Bits { ChestId = 0, Count = 1, Flag = 2, Modifiers = 3, Ratio = 4, RefId = 5 };
  static constexpr Field kFields[] = {
      {"ChestId", "chest_id", FieldKind::Text, true, 50},   {"Count", "count", FieldKind::Int64, false, 0},
      {"Flag", "flag", FieldKind::Boolean, false, 0},       {"Modifiers", "modifiers", FieldKind::List, true, 0},
      {"Ratio", "ratio", FieldKind::Real, false, 0},        {"RefId", "ref_id", FieldKind::Text, false, 10},
  };
  SampleRecord(std::vector<Default> defaults = {}, std::vector<LateDefault> late = {})
      : TelvarnEvent("sample", kFields, std::move(defaults), std::move(late)) {}
  using TelvarnEvent::List;
  using TelvarnEvent::SetBoolean;
  using TelvarnEvent::SetInt64;
  using TelvarnEvent::SetList;
  using TelvarnEvent::SetReal;
  using TelvarnEvent::SetText;
  using TelvarnEvent::Text;
};

// Clears the global library so that records have nowhere to go, and captures the log around each
// test so that counts start from zero.
class TelvarnRecords : public ::testing::Test {
 protected:
  TelvarnRecords() {
    ITelvarn::SetInstance(nullptr);
    engine::Logger::BeginCapture();
  }
  ~TelvarnRecords() override { engine::Logger::EndCapture(); }
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& e : engine::Logger::Captured()) out.push_back(e.message);
    return out;
  }
  // Counts matching lines, not matches: each comparison adds 0 or 1, so a line that holds the text
  // twice counts once.
  static std::size_t Count(const std::string& part) {
    std::size_t n = 0;
    for (const std::string& line : Lines()) n += line.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(TelvarnRecords, RefusedValuesLeaveTheFieldUnsetAndLogByRequirement) {
  SampleRecord r;
  r.SetText(SampleRecord::ChestId, nullptr);
  r.SetText(SampleRecord::ChestId, std::string());
  r.SetList(SampleRecord::Modifiers, nullptr);
  r.SetList(SampleRecord::Modifiers, std::make_shared<const Json::List>());
  r.SetText(SampleRecord::RefId, std::string("r1"));
  r.SetText(SampleRecord::RefId, std::string());  // optional: silently ignored, earlier value kept
  EXPECT_EQ(Count("Field 'ChestId' is required, it cannot be set as null. 'null' values are omitted from transmission"), 1u);
  EXPECT_EQ(Count("Field 'ChestId' is required, it cannot be set as empty string. Empty string values are omitted from transmission"), 1u);
  EXPECT_EQ(Count("Field 'Modifiers' is required, it cannot be set as null."), 1u);
  EXPECT_EQ(Count("Field 'Modifiers' is required, it cannot be set as empty List. Empty list values are omitted from transmission"), 1u);
  // Four lines in total, one per refused required value, also proves that the empty text for the
  // optional RefId logged nothing.
  EXPECT_EQ(Lines().size(), 4u);
  EXPECT_FALSE(r.IsSet(SampleRecord::ChestId));
  EXPECT_FALSE(r.IsSet(SampleRecord::Modifiers));
  // Serialize returns the members without surrounding braces, so a record's text can be joined
  // with other members.
  EXPECT_EQ(r.Serialize(), R"("ref_id":"r1")");
}

TEST_F(TelvarnRecords, FieldsGoOutInBitOrderAndASecondValueOverwrites) {
  SampleRecord r;
  // The fields are set in reverse of their bit order, so the expected text shows that order comes
  // from the table and not from the calls. The count lies outside the 32-bit range and would be
  // mangled by a narrower integer.
  r.SetReal(SampleRecord::Ratio, 1.0 / 3.0);
  r.SetBoolean(SampleRecord::Flag, false);
  r.SetInt64(SampleRecord::Count, -9000000000LL);
  r.SetList(SampleRecord::Modifiers, std::make_shared<const Json::List>(Json::List{"x", Json::Dictionary{{"n", 1}}}));
  r.SetText(SampleRecord::ChestId, std::string("first"));
  r.SetText(SampleRecord::ChestId, std::string("c\"1\t\xc3\xa9"));
  EXPECT_EQ(Count("Field 'ChestId' was already set, overwriting"), 1u);
  EXPECT_EQ(r.Serialize(),
            R"("chest_id":"c\"1\t\u00e9","count":-9000000000,"flag":false,"modifiers":["x",{"n":1}],"ratio":0.33333333333333331)");
  r.SetReal(SampleRecord::Ratio, std::nan(""));
  EXPECT_NE(r.Serialize().find(R"("ratio":null)"), std::string::npos) << "NaN would make the whole package invalid";
}

TEST_F(TelvarnRecords, FillWarnsOfMissingRequiredFieldsAndTextsPastTheirLimit) {
  struct Case {
    std::string chestId;
    bool tooBig;
  };
  // The limit of 50 is counted in UTF-16 code units, not bytes. Forty-nine letters plus the
  // two-byte é make 50 units and pass, though they take 51 bytes; with the emoji's surrogate pair
  // they make 51 and draw the warning.
  const Case cases[] = {
      {std::string(50, 'a'), false},
      {std::string(51, 'a'), true},
      {std::string(49, 'a') + "\xc3\xa9", false},        // one code unit
      {std::string(49, 'a') + "\xf0\x9f\x98\x80", true},  // two code units
  };
  for (const Case& c : cases) {
    // Restarts the capture for each case, since the counts below would otherwise include lines
    // from earlier cases.
    engine::Logger::EndCapture();
    engine::Logger::BeginCapture();
    SampleRecord r;
    r.SetText(SampleRecord::ChestId, c.chestId);
    bool ran = false;
    // With no late default to wait for, Fill calls back before it returns, and neither a missing
    // required field nor an oversized text stops it.
    r.Fill([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(Count("Field 'ChestId' is too big, maximum size is 50"), c.tooBig ? 1u : 0u) << c.chestId.size();
    EXPECT_EQ(Count("Field 'Modifiers' is required but wasn't set"), 1u);
    EXPECT_EQ(r.Serialize(), "\"chest_id\":" + Json::Serialize(Json::Value(c.chestId))) << "sent in full";
  }
}

TEST_F(TelvarnRecords, DefaultsFillOnlyUnsetFieldsAndALateDefaultIsAskedOnce) {
  std::vector<std::function<void()>> main;
  // Posted actions are only collected, so the test can look at the state between the late answer
  // and the repeated fill.
  TelvarnEvent::SetMainThreadPoster([&](std::function<void()> a) { main.push_back(std::move(a)); });
  int asked = 0;
  std::function<void(Json::Value)> answer;
  auto r = std::make_shared<SampleRecord>(
      std::vector<TelvarnEvent::Default>{{SampleRecord::ChestId, [] { return Json::Value("default"); }},
                                         {SampleRecord::Count, [] { return Json::Value(4); }}},
      std::vector<TelvarnEvent::LateDefault>{{SampleRecord::RefId, [&](std::function<void(Json::Value)> done) {
                                                ++asked;
                                                answer = std::move(done);
                                              }}});
  // Count already has a value when Fill runs, so its default of 4 must not replace the 1.
  r->SetInt64(SampleRecord::Count, 1);
  int ran = 0;
  r->Fill([&] { ++ran; });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ran, 0) << "waits for the late default";
  answer(Json::Value(std::string()));  // refused by the setter
  EXPECT_EQ(ran, 0) << "the repeated fill runs on the main thread";
  ASSERT_EQ(main.size(), 1u);
  // The second fill finds RefId still unset because the empty answer was refused. Asking again at
  // this point could repeat without end, so the fill completes without the field.
  main.front()();
  EXPECT_EQ(asked, 1) << "a refused late default is not asked again";
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(r->Serialize(), R"("chest_id":"default","count":1)");
  // The poster refers to the local vector, so it has to be removed before the test returns.
  TelvarnEvent::SetMainThreadPoster(nullptr);
}

TEST_F(TelvarnRecords, ARecordWithNothingSetIsHandedOverAsAnEmptyObject) {
  SampleRecord r;
  EXPECT_EQ(r.Serialize(), "");
  r.Queue();  // no library: dropped, nothing thrown
  EXPECT_FALSE(r.MaybeQueue(100));
}

// Names match by exact case, and an unknown, empty or null name gives a null result, so callers
// must check it before use.
TEST(EnvironmentsDefinition, KnowsExactlyProductionAndStaging) {
  const auto production = EnvironmentsDefinition::GetEnvironmentProperties("production");
  ASSERT_NE(production, nullptr);
  EXPECT_EQ(production->ApiKey.size(), 36u);
  EXPECT_EQ(production->HmacKey.size(), 36u);
  EXPECT_NE(EnvironmentsDefinition::GetEnvironmentProperties("staging"), nullptr);
  EXPECT_EQ(EnvironmentsDefinition::GetEnvironmentProperties("Production"), nullptr);
  EXPECT_EQ(EnvironmentsDefinition::GetEnvironmentProperties(""), nullptr);
  EXPECT_EQ(EnvironmentsDefinition::GetEnvironmentProperties(nullptr), nullptr);
}

// Parameters left alone still go out, as an empty string or zero, so the set of keys stays the
// same whatever the game has filled in.
TEST(CustomGlobalParameters, WritesItsKeysInOrder) {
  CustomGlobalParameters p;
  p.PlayerLevel = 1;
  p.SessionCount = 1;
  p.WalletCoin = -3;
  EXPECT_EQ(Json::Serialize(p.ToDictionary()),
            R"({"arena":"","player_level":1,"session_count":1,"wallet_coin":-3,"wallet_gem":0,"wallet_scrolls":0,"wallet_tickets":0})");
}

}  // namespace
}  // namespace client::telvarn
