/*
 * Feeds argument lists to ParseClientArgs and compares the outcome with a table of expected
 * messages. Each test starts from the same base list, which is accepted on its own, and appends
 * the arguments of one case, so a refusal comes from the appended part. A refused list gives a
 * message and no options; an accepted one gives options and an empty message. Values that must be
 * stored are then read back from the parsed options.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"

namespace {

namespace fs = std::filesystem;

// The sign-in settings of battle-client: a public key file and the scripted outcomes, each
// refused with a message that names it when it cannot be used.
TEST(ClientArgs, TheSignInSettingsTakeAKeyFileAndScriptedOutcomes) {
  const fs::path folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "client-args";
  fs::create_directories(folder);
  // The file ends in a newline, but the key expected below is the 64 characters alone, so the
  // parser has to drop the line end.
  std::ofstream(folder / "identity.key.pub") << std::string(64, 'a') << "\n";
  std::ofstream(folder / "bad.pub") << "not a key\n";
  const std::vector<std::string> base = {"--backend", "http://127.0.0.1:1", "--identity", "http://127.0.0.1:2", "--data", "d",
                                         "--frames", "1", "--screenshots", "s"};
  struct Case {
    std::vector<std::string> extra;
    const char* error;  // empty: accepted
  };
  // A malformed key file and one that does not exist share one message. For the scripts, a bare
  // "account:" is refused because the ID after the colon is empty.
  const Case cases[] = {
      {{"--identity-key", (folder / "identity.key.pub").string(), "--google", "account:g-ann", "--apple", "cancel"}, ""},
      {{"--google", "error:offline"}, ""},
      {{"--identity-key", (folder / "bad.pub").string()}, "--identity-key must name a readable public key file"},
      {{"--identity-key", (folder / "missing.pub").string()}, "--identity-key must name a readable public key file"},
      {{"--google", "account:"}, "--google takes account:ID, cancel or error:TEXT"},
      {{"--apple", "yes"}, "--apple takes account:ID, cancel or error:TEXT"},
  };
  for (const auto& c : cases) {
    auto args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string error;
    const auto options = client::ParseClientArgs(args, error);
    // The first extra argument labels a failure, so each case here needs at least one; front() on
    // an empty list is undefined.
    EXPECT_EQ(error, c.error) << c.extra.front();
    EXPECT_EQ(options.has_value(), std::string(c.error).empty()) << c.extra.front();
  }
  std::string error;
  auto args = base;
  args.insert(args.end(), cases[0].extra.begin(), cases[0].extra.end());
  const auto options = client::ParseClientArgs(args, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->idTokenPublicKey, std::string(64, 'a'));
  // The script is kept as typed, prefix included, and not split into kind and ID.
  EXPECT_EQ(options->googleScript, "account:g-ann");
  EXPECT_EQ(options->appleScript, "cancel");
}

TEST(ClientArgsTest, RoomsTakesAHostAndAPort) {
  const std::vector<std::string> base = {"--backend", "http://127.0.0.1:1", "--identity", "http://127.0.0.1:2", "--data", "d", "--frames", "1", "--screenshots", "s"};
  struct Case {
    std::vector<std::string> extra;
    std::string rooms;
    std::string error;
  };
  // Ports run from 1 to 65535: "localhost:1" passes, while 0 and 65536 fall just outside. The
  // whole port text must be a number, so "12ab" is refused despite its leading digits, and the
  // host before the colon may not be empty. Without the option, rooms stays empty.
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
    // The whole list is printed as the label because the first case has no extra arguments.
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.extra);
    if (c.error.empty()) {
      // ASSERT ends the test here, as reading rooms from an empty result would be undefined.
      ASSERT_TRUE(options.has_value());
      EXPECT_EQ(options->rooms, c.rooms);
    } else {
      EXPECT_FALSE(options.has_value());
    }
  }
}

// The scripted match's settings: a command script, the clock's scale and the match screenshots'
// interval, the two numbers refused unless above 0.
TEST(ClientArgsTest, TheMatchDriverTakesCommandsATimeScaleAndAShotInterval) {
  const std::vector<std::string> base = {"--backend", "http://127.0.0.1:1", "--identity", "http://127.0.0.1:2", "--data", "d", "--frames", "1", "--screenshots", "s"};
  struct Case {
    std::vector<std::string> extra;
    std::string error;
  };
  // Being above 0 is not enough: "inf" is refused as well, so the number must be finite, and "4x"
  // fails because text is left after the 4. Fractions such as 0.5 are accepted.
  const std::vector<Case> cases = {
      {{"--commands", "towers.json", "--time-scale", "4", "--match-shots", "10"}, ""},
      {{"--time-scale", "0.5"}, ""},
      {{"--commands"}, "--commands needs a value"},
      {{"--time-scale", "0"}, "--time-scale must be a number above 0"},
      {{"--time-scale", "-2"}, "--time-scale must be a number above 0"},
      {{"--time-scale", "4x"}, "--time-scale must be a number above 0"},
      {{"--time-scale", "inf"}, "--time-scale must be a number above 0"},
      {{"--match-shots", "nan"}, "--match-shots must be a number above 0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string error;
    const auto options = client::ParseClientArgs(args, error);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.extra);
    EXPECT_EQ(options.has_value(), c.error.empty()) << testing::PrintToString(c.extra);
  }
  std::string error;
  auto args = base;
  args.insert(args.end(), cases[0].extra.begin(), cases[0].extra.end());
  const auto options = client::ParseClientArgs(args, error);
  ASSERT_TRUE(options);
  // Only the name is stored; the test creates no such file, and parsing does not ask for it.
  EXPECT_EQ(options->commands, fs::path("towers.json"));
  // Exact comparison works because 4 and 10 have exact binary representations.
  EXPECT_EQ(options->timeScale, 4.0);
  EXPECT_EQ(options->matchShots, 10.0);
  // A field that tests false can only mean that the option was not given, since a scale of 0 is
  // refused.
  EXPECT_FALSE(client::ParseClientArgs(base, error)->timeScale) << "frames run back to back by default";
}

}  // namespace
