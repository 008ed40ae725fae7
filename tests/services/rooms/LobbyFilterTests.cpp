#include <gtest/gtest.h>

#include <string>

#include "services/rooms/LobbyFilter.h"

namespace rooms {
namespace {

// A player-match room's lobby properties: group, trophies, card level, creator, win rate.
realtime::Properties Lobby() {
  return {{"C0", "arena-2"}, {"C1", std::int32_t{40}}, {"C2", 12.5}, {"C3", "user-o'brien"}, {"C4", std::int32_t{61}}};
}

TEST(LobbyFilter, ClausesMatchTheRoomsTheyDescribe) {
  struct Case {
    const char* Filter;
    bool Matches;
  };
  const Case cases[] = {
      // The match manager's clause shape: user, group, trophies, card level, win rate.
      {"C3 != 'me' AND C0 = 'arena-2' AND C1 >= 25 AND C1 <= 55 AND C2 >= 7.50 AND C2 <= 17.50 AND TRUE", true},
      {"C3 != 'me' AND C0 = 'arena-2' AND C1 >= 0 AND C1 <= 25 AND C2 >= 7.50 AND C2 <= 17.50 AND TRUE", false},
      {"60 <= C4", true},
      {"62 <= C4", false},
      {"C0 = 'arena-1'", false},
      {"c0 = 'arena-2' and not (C1 < 40)", true},
      {"C1 = 40 OR C9 = 1", true},
      // A key the room does not list compares false, either way round and under NOT it is true.
      {"C9 = 1", false},
      {"C9 != 1", false},
      {"NOT C9 = 1", true},
      // Mixed types compare false.
      {"C0 = 40", false},
      {"C1 = '40'", false},
      // A quote in a value is written twice.
      {"C3 = 'user-o''brien'", true},
      {"C3 = 'user-o'", false},
      {"TRUE", true},
      {"FALSE OR (C2 > 12.4 AND C2 < 12.6)", true},
      {"C1 <> 40", false},
      {"-5 < C1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    EXPECT_EQ(LobbyFilter::Parse(c.Filter).Matches(Lobby()), c.Matches);
  }
}

TEST(LobbyFilter, AnythingElseIsRefused) {
  const std::string tooLong = "C1 = 1" + std::string(LobbyFilter::MaxBytes, ' ');
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "(";
  deep += "TRUE";
  for (int i = 0; i < 40; ++i) deep += ")";
  std::string many;
  for (int i = 0; i < 300; ++i) many += "TRUE AND ";
  many += "TRUE";
  const std::string refused[] = {
      "",                            // nothing
      "C1 =",                        // no right side
      "C1 = 'open",                  // unterminated text
      "C1 == 1",                     // no such operator
      "C10 = 1",                     // keys are C0 to C9
      "name = 'x'",                  // not a key
      "C1 = 1; DROP TABLE rooms",    // a clause is a filter, not a statement
      "(C1 = 1",                     // unbalanced
      "C1 = 1)",                     //
      "C1 = 1 AND",                  //
      "C1 = 1.2.3",                  // malformed decimal
      "C1 = 1 -- comment",           //
      "C1 IN (1, 2)",                //
      tooLong, deep, many,
  };
  for (const auto& filter : refused) {
    SCOPED_TRACE(filter.substr(0, 60));
    EXPECT_THROW(LobbyFilter::Parse(filter), FilterError);
  }
}

TEST(LobbyFilter, AFilterSplitsIntoClausesAtSemicolonsOutsideQuotes) {
  const auto clauses = LobbyFilter::ParseClauses("C0 = 'a;b';C1 >= 0 AND C1 <= 25;;C1 >= 0 AND C1 <= 60;");
  ASSERT_EQ(clauses.size(), 3u);
  EXPECT_TRUE(clauses[0].Matches({{"C0", "a;b"}}));
  EXPECT_FALSE(clauses[1].Matches(Lobby()));
  EXPECT_TRUE(clauses[2].Matches(Lobby()));
  EXPECT_THROW(LobbyFilter::ParseClauses("TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE;TRUE"), FilterError);
  EXPECT_THROW(LobbyFilter::ParseClauses("TRUE;C1 ="), FilterError);
}

}  // namespace
}  // namespace rooms
