#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/ClientRun.h"

namespace {

TEST(ClientArgsTest, RoomsTakesAHostAndAPort) {
  const std::vector<std::string> base = {"--backend", "http://127.0.0.1:1", "--identity", "http://127.0.0.1:2", "--data", "d", "--frames", "1", "--screenshots", "s"};
  struct Case {
    std::vector<std::string> extra;
    std::string rooms;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{"--rooms", "127.0.0.1:5055"}, "127.0.0.1:5055", ""},
      {{"--rooms", "localhost:1"}, "localhost:1", ""},
      {{"--rooms"}, "", "--rooms needs a value"},
      {{"--rooms", "127.0.0.1"}, "", "--rooms must be HOST:PORT"},
      {{"--rooms", ":5055"}, "", "--rooms must be HOST:PORT"},
      {{"--rooms", "host:0"}, "", "--rooms must be HOST:PORT"},
      {{"--rooms", "host:65536"}, "", "--rooms must be HOST:PORT"},
      {{"--rooms", "host:12ab"}, "", "--rooms must be HOST:PORT"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string error;
    const auto options = client::ParseClientArgs(args, error);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.extra);
    if (c.error.empty()) {
      ASSERT_TRUE(options.has_value());
      EXPECT_EQ(options->rooms, c.rooms);
    } else {
      EXPECT_FALSE(options.has_value());
    }
  }
}

}  // namespace
