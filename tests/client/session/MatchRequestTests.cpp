/*
 * Checks how a match request is validated and turned into the data that goes to a room server,
 * without opening a connection. Requests are built in memory, changed field by field, and passed
 * to the request's own validation or to the static Matchmaking functions that derive room, lobby,
 * filter, player and creation options from it. A configuration is also sent through its wire value
 * and back. Several tests keep changing one request as they go, so later expectations depend on
 * the assignments above them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/session/MatchRequest.h"
#include "client/session/Matchmaking.h"

namespace {

using Services::EMatchRequestType;
using Services::MatchRequest;

// Where a row breaks two rules, the expected message shows which check runs first. With ExtraSlots
// 1 in a visible room and Timeout -1, the visibility refusal wins; with PlayerTTL and Timeout both
// -1, PlayerTTL is named.
TEST(MatchRequestTest, ValidationRefusesInItsOrderWithTheFieldsName) {
  enum class Kind { Valid, Argument, NotSupported };
  struct Case {
    const char* name;
    std::function<void(MatchRequest&)> change;
    Kind kind;
    // Compared in full with what(), so a reworded refusal breaks its row; Valid rows don't read
    // it.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"create", [](MatchRequest&) {}, Kind::Valid, ""},
      {"extra slots in a visible room", [](MatchRequest& r) { r.ExtraSlots = 1; }, Kind::NotSupported,
       "Extra slots are allowed only in private matches"},
      {"extra slots in a private room", [](MatchRequest& r) { r.ExtraSlots = 1, r.IsVisible = false; }, Kind::Valid, ""},
      {"visibility checked before counts", [](MatchRequest& r) { r.ExtraSlots = 1, r.Timeout = -1; }, Kind::NotSupported,
       "Extra slots are allowed only in private matches"},
      {"first negative count named", [](MatchRequest& r) { r.PlayerTTL = -1, r.Timeout = -1; }, Kind::Argument, "PlayerTTL"},
      {"negative min start", [](MatchRequest& r) { r.MinStartPlayers = -5; }, Kind::Argument, "MinStartPlayers"},
      {"join without a room", [](MatchRequest& r) { r.Type = EMatchRequestType::Join, r.Room.clear(); }, Kind::Argument, "Room"},
      {"join needs no players", [](MatchRequest& r) { r.Type = EMatchRequestType::Join, r.ExpectedPlayers = 0; }, Kind::Valid, ""},
      {"random join as spectator", [](MatchRequest& r) { r.Type = EMatchRequestType::JoinRandom, r.IsSpectator = true; },
       Kind::NotSupported, "IsSpectator"},
      {"no expected players", [](MatchRequest& r) { r.ExpectedPlayers = 0; }, Kind::Argument, "ExpectedPlayers"},
      {"create without a room", [](MatchRequest& r) { r.Room.clear(); }, Kind::Argument, "Room"},
      {"join-or-create without a room", [](MatchRequest& r) { r.Type = EMatchRequestType::JoinOrCreate, r.Room.clear(); },
       Kind::Argument, "Room"},
      {"random create as spectator", [](MatchRequest& r) { r.Type = EMatchRequestType::CreateRandom, r.IsSpectator = true; },
       Kind::NotSupported, "IsSpectator"},
      {"random join-or-create", [](MatchRequest& r) { r.Type = EMatchRequestType::JoinOrCreateRandom, r.Room.clear(); },
       Kind::Valid, ""},
      {"type None", [](MatchRequest& r) { r.Type = EMatchRequestType::None; }, Kind::NotSupported, "None"},
      {"unknown type", [](MatchRequest& r) { r.Type = static_cast<EMatchRequestType>(9); }, Kind::NotSupported, "Unknown"},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so one row's change can't leak into the next. The values below form
    // a valid Create request, which the first row confirms by changing nothing.
    MatchRequest request;
    request.Type = EMatchRequestType::Create;
    request.Room = "room";
    request.ExpectedPlayers = 2;
    c.change(request);
    // The refusal's type and message.
    auto refuses = [&]<typename Error>(const Error*) {
      // The null pointer argument is never read; it just lets the template deduce which exception
      // type to catch. An exception of another type leaves the lambda and fails the test.
      try {
        request.IsValid();
        ADD_FAILURE() << c.name << ": accepted";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
      }
    };
    switch (c.kind) {
      case Kind::Valid: EXPECT_TRUE(request.IsValid()) << c.name; break;
      case Kind::Argument: refuses(static_cast<const std::invalid_argument*>(nullptr)); break;
      case Kind::NotSupported: refuses(static_cast<const Services::NotSupportedError*>(nullptr)); break;
    }
  }
  EXPECT_THROW(Services::Match(nullptr), std::invalid_argument);
}

TEST(MatchRequestTest, MatchConfigTravelsAsTheConfigurationsBytesAndRefusesOtherTypes) {
  Services::MatchConfig config(std::make_shared<sim::RuntimeConfig>());
  config.RuntimeConfig->Seed = 1234;
  config.RuntimeConfig->CreepLevel = 3;
  realtime::Value wire;
  config.Serialize(wire);
  ASSERT_TRUE(wire.IsBytes());
  Services::MatchConfig read;
  // Starts from a default-constructed config, so the equality below compares contents rather than
  // a shared pointer.
  read.Deserialize(wire);
  ASSERT_NE(read.RuntimeConfig, nullptr);
  EXPECT_EQ(*read.RuntimeConfig, *config.RuntimeConfig);
  // A nil value is accepted and clears the configuration, unlike the values in the loop below,
  // which throw.
  read.SetData(realtime::Value());
  EXPECT_EQ(read.RuntimeConfig, nullptr);
  EXPECT_TRUE(read.GetData().IsNil());
  // The last value has the right wire kind, bytes, yet two bytes that aren't a configuration must
  // raise the same TypeError.
  for (const realtime::Value& bad : {realtime::Value(true), realtime::Value("text"), realtime::Value(std::int32_t{7}),
                                     realtime::Value(realtime::Bytes{1, 2})}) {
    EXPECT_THROW(read.SetData(bad), realtime::TypeError) << bad.ToString();
  }
}

TEST(MatchRequestTest, GeneratedRoomSetsOverwriteCopiedKeysAndOmitAbsentFlags) {
  MatchRequest request;
  request.Type = EMatchRequestType::JoinOrCreateRandom;
  request.ExpectedPlayers = 2;
  request.MinStartPlayers = 1;
  request.AutoStart = false;
  request.Timeout = 0;
  // Two of these keys collide with generated ones: ExpectedPlayers 9 must come out as 2 and
  // MatchStarted true as false, while C0 passes through unchanged.
  request.RoomProperties = {{"C0", "arena-1"}, {"ExpectedPlayers", 9}, {"MatchStarted", true}};
  request.RoomPropertiesForLobby = {"C0", "MatchStarted"};
  request.ExpectedRoomProperties = {{"C1", 3}};
  request.PlayerProperties = {{"Deck", "d"}};
  const auto room = Services::Matchmaking::RoomPropertiesOf(request, "me");
  EXPECT_EQ(room.at("C0"), realtime::Value("arena-1"));
  EXPECT_EQ(room.at("ExpectedPlayers"), realtime::Value(std::int32_t{2}));
  EXPECT_EQ(room.at("MatchStarted"), realtime::Value(false));
  EXPECT_EQ(room.at("MM1475963"), realtime::Value(true));
  EXPECT_EQ(room.at("MinStartPlayers"), realtime::Value(std::int32_t{1}));
  EXPECT_EQ(room.at("ExtraSlots"), realtime::Value(std::int32_t{0}));
  // The key is present with a nil value, and its suffix is the user id passed in; at() would throw
  // if the key were missing.
  EXPECT_TRUE(room.at("PlayerIgnore_me").IsNil()) << "removed at creation";
  // AutoStart false and Timeout 0 leave their keys out instead of writing false or 0, and
  // MatchData stays out until a runtime configuration is set.
  for (const char* absent : {"AutoStart", "HasTimeout", "Timeout", "MatchData"}) EXPECT_EQ(room.count(absent), 0u) << absent;

  request.AutoStart = true;
  request.Timeout = 30;
  request.Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
  const auto timed = Services::Matchmaking::RoomPropertiesOf(request, "me");
  EXPECT_EQ(timed.at("AutoStart"), realtime::Value(true));
  EXPECT_EQ(timed.at("HasTimeout"), realtime::Value(true));
  EXPECT_EQ(timed.at("Timeout"), realtime::Value(std::int32_t{30}));
  EXPECT_TRUE(timed.at("MatchData").IsBytes());

  // Order matters here: the caller's names come first, then the generated ones. MatchStarted
  // appears twice because duplicates aren't removed.
  EXPECT_EQ(Services::Matchmaking::LobbyPropertiesOf(request),
            (std::vector<std::string>{"C0", "MatchStarted", "MM1475963", "ExpectedPlayers", "MatchStarted"}));
  EXPECT_EQ(Services::Matchmaking::ExpectedRoomPropertiesOf(request),
            (realtime::Properties{{"C1", 3}, {"MM1475963", true}, {"ExpectedPlayers", std::int32_t{2}}}));
  // A player who isn't a spectator still gets the IsSpectator key, with a nil value instead of
  // false.
  EXPECT_EQ(Services::Matchmaking::PlayerPropertiesOf(request), (realtime::Properties{{"Deck", "d"}, {"IsSpectator", nullptr}}));
  request.IsSpectator = true;
  EXPECT_EQ(Services::Matchmaking::PlayerPropertiesOf(request).at("IsSpectator"), realtime::Value(true));
}

TEST(MatchRequestTest, ExpectedUsersStartWithOurOwnIdOnceAndMaxPlayersIsClamped) {
  MatchRequest request;
  request.ExpectedUserIDs = {"b", "me", "", "b", "c"};
  // The own id moves to the front, the empty entry and the repeated b are dropped, and the rest
  // keep their first-seen order.
  EXPECT_EQ(Services::Matchmaking::ExpectedUsersOf(request, "me"), (std::vector<std::string>{"me", "b", "c"}));
  struct Case {
    std::int32_t expected, extra;
    std::uint8_t places;
  };
  // The sum is capped at 255, the largest value of the 8-bit field: 250 + 50 gives 255, not 300
  // wrapped to 44. The last row's sum exceeds 32 bits, so adding in int32 before clamping would
  // overflow.
  for (const Case& c : {Case{2, 0, 2}, Case{2, 3, 5}, Case{255, 0, 255}, Case{250, 50, 255}, Case{2147483647, 2147483647, 255}}) {
    request.ExpectedPlayers = c.expected;
    request.ExtraSlots = c.extra;
    request.Plugin = "LockstepRelay";
    const auto options = Services::Matchmaking::CreateOptionsOf(request, "me");
    EXPECT_EQ(options.MaxPlayers, c.places) << c.expected << " + " << c.extra;
    ASSERT_TRUE(options.Plugins.has_value());
    EXPECT_EQ(*options.Plugins, std::vector<std::string>{"LockstepRelay"});
  }
  request.Plugin.clear();
  // An empty plugin name leaves the option unset rather than sending a list that holds an empty
  // name.
  EXPECT_FALSE(Services::Matchmaking::CreateOptionsOf(request, "me").Plugins.has_value());
}

}  // namespace
