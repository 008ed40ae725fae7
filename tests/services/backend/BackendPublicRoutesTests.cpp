// The routes without a session: the health check, the remote configuration and the packed
// bundles, as clients and attackers use them; and battle-backend started on a free port.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "client/backend/Utils.h"
#include "services/backend/Bundles.h"
#include "services/backend/Seed.h"
#include "tests/services/backend/BackendFixture.h"
#include "tests/services/backend/BackendProcess.h"
#include "tests/services/backend/RawClient.h"

namespace backend_tests {
namespace {

namespace fs = std::filesystem;
using services::Json;
using std::chrono::milliseconds;

// Reads in binary so that bytes compare unchanged. A file that can't be opened gives an empty
// string, not an error.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first and replaces an existing file. The temporary stream closes at the
// end of the statement, so the bytes are on file when this returns.
void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A scratch folder for one test, removed after it.
struct TemporaryFolder {
  TemporaryFolder() {
    static std::atomic<int> count{0};
    // The process id keeps parallel test runs apart and the counter keeps folders within one run
    // apart. A folder left by an earlier process with the same id is cleared before use.
    Path = fs::temp_directory_path() / ("battle-backend-folder-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  // remove_all deletes symbolic links themselves and does not follow them, so folders linked from
  // here keep their content.
  ~TemporaryFolder() { fs::remove_all(Path); }
  fs::path Path;
};

// The fault a reader of a bundle folder must not reach: a secret beside the folder, links from
// inside it to the secret and to a folder outside, and a file larger than any buffer.
class BundleRoutesTest : public BackendTest {
 protected:
  // The secret lies one level above the bundle folder, so "../secret.txt" would name it if the
  // server followed dot segments. The folder is filled before the option points to it.
  void Configure(services::BackendOptions& options) override {
    const fs::path bundles = scratch.Path / "bundles";
    WriteFile(scratch.Path / "secret.txt", Secret);
    WriteFile(bundles / "catalog.json", R"({"bundles": []})");
    WriteFile(bundles / "catalog.hash", "abc123");
    WriteFile(bundles / "files" / "prefabs" / "View.prefab", R"({"root": {}})");
    // The 17 extra bytes make the size 3145745, no multiple of a usual buffer size, so the last
    // piece sent is a short one.
    big.resize(3 * 1024 * 1024 + 17);
    // Neighbouring bytes differ, so the comparison checks content and not just length: index 1
    // gives 7919 >> 5 = 247, index 2 gives 494, whose low byte is 238.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 5);
    WriteFile(bundles / "files" / "big.bin", big);
    // Both kinds of link are covered: one file link deep in the folder, and one folder link at its
    // top whose target holds an ordinary file.
    fs::create_symlink(scratch.Path / "secret.txt", bundles / "files" / "link.txt");
    fs::create_directories(scratch.Path / "outside");
    WriteFile(scratch.Path / "outside" / "other.txt", Secret);
    fs::create_directory_symlink(scratch.Path / "outside", bundles / "out");
    options.BundleFolder = bundles;
  }
  // The tests search answers for the leading "SECRET", so the text must keep that word and no
  // served file may contain it.
  static inline const std::string Secret = "SECRET-OUTSIDE-THE-BUNDLES";
  TemporaryFolder scratch;
  std::string big;
};

TEST_F(BundleRoutesTest, EachPathIsServedOrRefusedAsAnAttackerWouldSendIt) {
  struct Case {
    std::string method, target;
    int status;
    std::string body;  // what a 200 answers (a HEAD: nothing)
  };
  const std::string view = R"({"root": {}})";
  // The statuses tell the reasons apart. 404 is for a well-formed path that names no served file,
  // which includes folders, links and methods other than reads. 400 is for a path refused by its
  // form: dot segments, percent escapes, backslashes, empty segments, a leading dot or too great a
  // length. Even "catalog%2ejson" is refused, though it would decode to a real file, while the
  // same escapes in a query do no harm. At 40 KB the request head itself is too large, hence 431.
  const std::vector<Case> cases = {
      {"GET", "/bundles/catalog.json", 200, R"({"bundles": []})"},
      {"GET", "/bundles/catalog.hash", 200, "abc123"},
      {"GET", "/bundles/files/prefabs/View.prefab", 200, view},
      {"GET", "/bundles/files/prefabs/View.prefab?v=2&x=%2e%2e", 200, view},
      {"HEAD", "/bundles/files/prefabs/View.prefab", 200, ""},
      {"GET", "/bundles/", 404, ""},
      {"GET", "/bundles/files", 404, ""},
      {"GET", "/bundles/files/none.prefab", 404, ""},
      {"GET", "/bundles/files/link.txt", 404, ""},
      {"GET", "/bundles/out/other.txt", 404, ""},
      {"GET", "/bundles/../secret.txt", 400, ""},
      {"GET", "/bundles/files/../../secret.txt", 400, ""},
      {"GET", "/bundles/./catalog.json", 400, ""},
      {"GET", "/bundles/%2e%2e/secret.txt", 400, ""},
      {"GET", "/bundles/%2E%2E%2Fsecret.txt", 400, ""},
      {"GET", "/bundles/files/..%2f..%2fsecret.txt", 400, ""},
      {"GET", "/bundles/%252e%252e/secret.txt", 400, ""},
      {"GET", "/bundles%2f..%2fsecret.txt", 400, ""},
      {"GET", "/bundles/catalog%2ejson", 400, ""},
      {"GET", "/bundles//etc/passwd", 400, ""},
      {"GET", "/bundles/%2fetc%2fpasswd", 400, ""},
      {"GET", "/bundles/" + scratch.Path.string().substr(1) + "/secret.txt", 404, ""},
      {"GET", "/bundles/files\\..\\..\\secret.txt", 400, ""},
      {"GET", "/bundles/catalog.json%00.txt", 400, ""},
      {"GET", "/bundles/files/prefabs/", 400, ""},
      {"GET", "/bundles/.catalog.json", 400, ""},
      {"GET", "/bundles/" + std::string(services::MaxBundlePath + 1, 'a'), 400, ""},
      {"GET", "/bundles/" + std::string(40 * 1024, 'a'), 431, ""},
      {"POST", "/bundles/catalog.json", 404, ""},
      {"PUT", "/bundles/files/prefabs/View.prefab", 404, ""},
      {"DELETE", "/bundles/catalog.json", 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target.substr(0, 80));
    // A raw connection sends the target exactly as written, where a URL library might tidy dot
    // segments away. Each case has its own connection, so a refusal can't disturb the next one.
    RawClient client(port);
    ASSERT_TRUE(client.Send(c.method + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // A HEAD answer announces a Content-Length but carries no body, so only its head may be read;
    // waiting for the announced bytes would stall.
    const std::string answer = c.method == "HEAD" ? client.ReadHead() : client.ReadAnswer();
    ASSERT_GT(answer.size(), 12u);
    // "HTTP/1.1 404" is 12 characters with the status at index 9 to 11; the size check above keeps
    // substr and stoi within the answer.
    EXPECT_EQ(std::stoi(answer.substr(9, 3)), c.status);
    // Checked for each status, so an error answer that quoted the file would fail as well.
    EXPECT_EQ(answer.find("SECRET"), std::string::npos);
    if (c.status == 200) {
      EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
    }
    if (c.method == "HEAD") {
      // The length must be that of the body a GET would bring, here 12 bytes, although none is
      // sent.
      EXPECT_NE(answer.find("Content-Length: " + std::to_string(view.size())), std::string::npos) << answer;
      // Nothing follows the head: the next answer on the connection starts at its own status line.
      ASSERT_TRUE(client.Send("GET /healthy HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
      EXPECT_EQ(client.ReadStatus(), 200);
    }
  }
}

TEST_F(BundleRoutesTest, ALargeFileArrivesWholeAndStalledDownloadsBlockNoOne) {
  const auto whole = Send("GET", "bundles/files/big.bin", std::nullopt, "");
  EXPECT_EQ(whole.StatusCode, 200);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of binary
  // data.
  EXPECT_TRUE(whole.Body == big) << "the 3 MB file byte for byte (" << whole.Body.value_or("").size() << " bytes)";

  // Downloads whose clients stop reading, and heads that trickle in, while others are served.
  std::vector<std::unique_ptr<RawClient>> stalled;
  // Leaves 24 connections open: 12 that asked for the large file and never read it, and 12 whose
  // head has no closing blank line. The vector keeps them alive until the test ends.
  for (int i = 0; i < 12; ++i) {
    stalled.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(stalled.back()->Send("GET /bundles/files/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    stalled.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(stalled.back()->Send("GET /bundles/catalog.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
  }
  // Each round of three small requests must finish within 1.5 seconds while those connections
  // hang. A server that gave each connection a worker from a small pool, or wrote downloads in a
  // blocking way, would run out of time here.
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send("HEAD", "healthy", std::nullopt, "").StatusCode, 200);
    EXPECT_EQ(Send("GET", "remote-config", std::nullopt, "").StatusCode, 200);
    EXPECT_EQ(Send("GET", "bundles/catalog.hash", std::nullopt, "").Body, "abc123");
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count(), 1500);
  }
}

// The health check and the remote configuration as any client, or attacker, sends them.
TEST_F(BackendTest, TheHealthCheckAndTheRemoteConfigurationNeedNoSessionAndTakeOnlyReads) {
  struct Case {
    std::string request;
    int status;
    bool emptyBody;
  };
  // These routes match the whole path, so a trailing slash or an escaped tail gives 404 and not
  // the 400 of the bundle route. The query plays no part in the match. A false emptyBody means
  // only that the body goes unchecked.
  const std::vector<Case> cases = {
      {"GET /healthy", 200, true},
      {"HEAD /healthy", 200, true},
      {"GET /healthy?probe=1&x=%00", 200, true},
      {"GET /healthy/", 404, false},
      {"POST /healthy", 404, false},
      {"GET /remote-config", 200, false},
      {"GET /remote-config?minimumFetchInterval=0", 200, false},
      {"HEAD /remote-config", 200, true},
      {"GET /remote-config/..", 404, false},
      {"GET /remote-config%2f..%2fhealthy", 404, false},
      {"PUT /remote-config", 404, false},
      {"DELETE /remote-config", 404, false},
      {"POST /remote-config", 404, false},
      {"GET /remote-config?" + std::string(40 * 1024, 'q'), 431, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    // Each request goes out without a token and with a forged one, and the status must be the
    // same: a bad token must not turn a public route into a refusal.
    for (const std::string& authorization : {std::string(), std::string("Authorization: Bearer forged\r\n")}) {
      RawClient client(port);
      ASSERT_TRUE(client.Send(c.request + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + authorization + "\r\n"));
      // rfind with position 0 is a test for a prefix.
      const std::string answer = c.request.rfind("HEAD", 0) == 0 ? client.ReadHead() : client.ReadAnswer();
      ASSERT_GT(answer.size(), 12u);
      EXPECT_EQ(std::stoi(answer.substr(9, 3)), c.status);
      if (c.emptyBody) {
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "");
      }
    }
  }
  // A body sent with a read is bounded like any other.
  RawClient client(port);
  // Only the head is sent, declaring 2 MiB, so the 413 must come from the declared length without
  // waiting for the body.
  ASSERT_TRUE(client.Send("GET /remote-config HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2097152\r\n\r\n"));
  EXPECT_EQ(client.ReadStatus(), 413);
}

TEST_F(BackendTest, TheRemoteConfigurationServesTheAuthoredValuesAndTheHooksChanges) {
  // Parsing with exceptions off turns a broken body into a discarded value, so the comparisons
  // below fail in the usual way instead of the test ending in a throw.
  const auto read = [&] {
    const auto answer = Send("GET", "remote-config", std::nullopt, "");
    EXPECT_EQ(answer.StatusCode, 200);
    return Json::parse(answer.Body.value_or("null"), nullptr, false);
  };
  const Json first = read();
  // The route answers the inner "remoteConfig" object, with its version and values, and not the
  // whole file.
  const Json authored = Json::parse(ReadFile(fs::path(BATTLE_CONTENT_DIR) / "backend" / "remote-config.json"))["remoteConfig"];
  EXPECT_EQ(first, authored);
  // Each key the client reads, of the kind it reads it as: the intervals are texts of whole hours.
  enum Kind { Integer, Float, Text, Hours };
  // Together with the size check after the loop, this table must match the authored values both
  // ways: a key added to the content alone fails the count, and a key added here alone fails the
  // lookup.
  const std::pair<const char*, Kind> keys[] = {
      {"matchmaking_trophies_distance_1", Integer},
      {"matchmaking_trophies_distance_2", Integer},
      {"matchmaking_trophies_distance_3", Integer},
      {"matchmaking_card_level_distance_1", Float},
      {"matchmaking_coliseum_medals_distance_1", Integer},
      {"matchmaking_coliseum_medals_distance_2", Integer},
      {"matchmaking_coliseum_medals_distance_3", Integer},
      {"matchmaking_coliseum_card_level_distance_1", Float},
      {"matchmaking_bot_timeout", Integer},
      {"matchmaking_region_groups", Text},
      {"game_latest_version", Text},
      {"maintenance_mode", Text},
      {"daily_reminder_notification_delay_interval", Hours},
      {"daily_reminder_notification_repeat_interval", Hours},
      {"two_days_notification_delay_interval", Hours},
      {"two_days_notification_repeat_interval", Hours},
      {"six_hours_after_last_won_notification_delay_interval", Hours},
      {"six_hours_after_last_won_notification_repeat_interval", Hours},
      {"rookie_notification_delay_interval", Hours},
      {"rookie_notification_repeat_interval", Hours},
      {"trophy_road_rewards_notification_delay_interval", Hours},
      {"trophy_road_rewards_notification_repeat_interval", Hours},
      {"daily_chest_time_reached_notification_repeat_interval", Hours},
      {"star_system_time_reached_notification_repeat_interval", Hours},
  };
  const Json& values = first["values"];
  for (const auto& [key, kind] : keys) {
    SCOPED_TRACE(key);
    // Has to stop the test: reading a missing key from a const Json is undefined, as it can't
    // insert one.
    ASSERT_TRUE(values.contains(key));
    const Json& value = values[key];
    if (kind == Integer) {
      EXPECT_TRUE(value.is_number_integer() && value.get<std::int64_t>() > 0);
    }
    if (kind == Float) {
      // The JSON library tells 1 from 1.0, so these values must be authored with a fraction or
      // exponent even when they are whole.
      EXPECT_TRUE(value.is_number_float());
    }
    if (kind == Text) {
      EXPECT_TRUE(value.is_string());
    }
    if (kind == Hours) {
      ASSERT_TRUE(value.is_string());
      const std::string hours = value.get<std::string>();
      // Digits only: "24" passes, while "", "24h", "-1" and "1.5" fail.
      EXPECT_TRUE(!hours.empty() && hours.find_first_not_of("0123456789") == std::string::npos) << hours;
    }
  }
  EXPECT_EQ(values.size(), std::size(keys));
  EXPECT_EQ(values["game_latest_version"], BATTLE_PROJECT_VERSION) << "the latest version is the project's own";
  EXPECT_EQ(values["maintenance_mode"], "");

  // What a test changes, a client fetching next sees, the version telling it something changed.
  server->SetRemoteConfigValue("maintenance_mode", "Back at six");
  server->SetRemoteConfigValue("matchmaking_bot_timeout", 5000000000LL);  // beyond 32 bits, as sent
  // Null takes the key out of the served values, as the check on the second read shows; it is not
  // sent as a null.
  server->SetRemoteConfigValue("rookie_notification_delay_interval", nullptr);
  EXPECT_EQ(read()["version"], first["version"]) << "values change without a new version until it is bumped";
  // The bump returns the new version, one above the old, however many values changed before it.
  EXPECT_EQ(server->BumpRemoteConfigVersion(), first["version"].get<std::int64_t>() + 1);
  const Json second = read();
  EXPECT_EQ(second["version"], first["version"].get<std::int64_t>() + 1);
  EXPECT_EQ(second["values"]["maintenance_mode"], "Back at six");
  EXPECT_EQ(second["values"]["matchmaking_bot_timeout"], 5000000000LL);
  EXPECT_FALSE(second["values"].contains("rookie_notification_delay_interval"));
  // A value of a kind no client reads is refused and changes nothing.
  for (const Json& wrong : {Json(true), Json::array({1}), Json::object({{"a", 1}})}) {
    EXPECT_THROW(server->SetRemoteConfigValue("maintenance_mode", wrong), std::invalid_argument) << wrong.dump();
  }
  EXPECT_THROW(server->SetRemoteConfigValue("", "x"), std::invalid_argument);
  // Comparing the whole answer shows that the refused calls left both the values and the version
  // alone.
  EXPECT_EQ(read(), second);

  // The failure hook reaches the route, for clients' failed-fetch paths.
  server->FailRoute("remote-config", 503);
  EXPECT_EQ(Send("GET", "remote-config", std::nullopt, "").StatusCode, 503);
  // Status 0 lifts the failure set above, and the route answers normally again.
  server->FailRoute("remote-config", 0);
  EXPECT_EQ(Send("GET", "remote-config", std::nullopt, "").StatusCode, 200);
}

TEST(BackendSeed, AMalformedRemoteConfigurationStopsTheStart) {
  // Taken in turn: the section must be an object, the version must be present and a non-negative
  // integer, the values must be an object, and each value must be a number or a text. Null is
  // refused here although the test hook accepts it as a removal.
  const char* files[] = {
      R"({"remoteConfig": []})",
      R"({"remoteConfig": {"values": {}}})",
      R"({"remoteConfig": {"version": "1", "values": {}}})",
      R"({"remoteConfig": {"version": -1, "values": {}}})",
      R"({"remoteConfig": {"version": 1.5, "values": {}}})",
      R"({"remoteConfig": {"version": 1, "values": []}})",
      R"({"remoteConfig": {"version": 1, "values": {"maintenance_mode": null}}})",
      R"({"remoteConfig": {"version": 1, "values": {"maintenance_mode": false}}})",
      R"({"remoteConfig": {"version": 1, "values": {"matchmaking_region_groups": ["eu"]}}})",
  };
  for (const char* file : files) {
    TemporaryFolder content;
    WriteFile(content.Path / "backend" / "remote-config.json", file);
    // Loading must throw, so going past it is the failure. The message has to name the section,
    // which tells whoever starts the server where to look; an exception of another type would
    // escape and fail the test.
    try {
      services::LoadSeed(content.Path);
      ADD_FAILURE() << "read: " << file;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("remoteConfig"), std::string::npos) << error.what();
    }
  }
  TemporaryFolder content;
  // The edge of what is accepted: version 0 is the lowest, and an integer, a fraction and an empty
  // text all count as values.
  WriteFile(content.Path / "backend" / "remote-config.json", R"({"remoteConfig": {"version": 0, "values": {"a": 1, "b": 0.5, "c": ""}}})");
  EXPECT_EQ(services::LoadSeed(content.Path).RemoteConfig.Values.size(), 3u);
  EXPECT_EQ(services::LoadSeed(fs::path(content.Path) / "none").RemoteConfig.Version, 0) << "no file: nothing configured";
}

// Content put together from links, as a test's changed copy of the project's content is: the
// assets behind a linked folder name cards like the folder's own.
TEST(BackendSeed, CardsNameAssetsInLinkedFolders) {
  // Locals are destroyed in reverse order, so the folder with the link goes before the folder it
  // points to.
  TemporaryFolder real, content;
  WriteFile(real.Path / "towers" / "towers.json", R"({"assets": [{"kind": "TowerSettings", "name": "towers/archer"}]})");
  WriteFile(content.Path / "backend" / "cards.json", R"({"cards": [{"_id": "card-archer", "type": "Tower", "asset": "towers/archer"}]})");
  fs::create_directory_symlink(real.Path / "towers", content.Path / "towers");
  const auto seed = services::LoadSeed(content.Path);
  ASSERT_EQ(seed.Cards.size(), 1u);
  // The message after the check is evaluated only on failure, so front() is not called on an empty
  // log.
  EXPECT_TRUE(seed.Log.empty()) << seed.Log.front();
}

TEST(BackendSeed, ACardIsSeededOnlyWhenItNamesATowerAPowerOrAHeroUnit) {
  TemporaryFolder content;
  // One asset for each outcome: a unit with the "Hero" tag, one with another tag, one with no
  // tags, a tower, and a power with an id of its own.
  WriteFile(content.Path / "units" / "units.json", R"({"assets": [
      {"kind": "UnitSettings", "name": "heroes/ranger", "Tags": ["Hero"]},
      {"kind": "UnitSettings", "name": "units/goblin", "Tags": ["Creep"]},
      {"kind": "UnitSettings", "name": "units/untagged"},
      {"kind": "TowerSettings", "name": "towers/archer"},
      {"kind": "PowerSettings", "name": "powers/fireball", "id": 77}]})");
  WriteFile(content.Path / "backend" / "cards.json", R"({"cards": [
      {"_id": "card-ranger", "type": "Hero", "asset": "heroes/ranger"},
      {"_id": "card-goblin", "type": "Hero", "asset": "units/goblin"},
      {"_id": "card-untagged", "type": "Hero", "asset": "units/untagged"},
      {"_id": "card-archer", "type": "Tower", "asset": "towers/archer"},
      {"_id": "card-fireball", "type": "Spell", "asset": "powers/fireball"},
      {"_id": "card-missing", "type": "Tower", "asset": "towers/none"}]})");
  const auto seed = services::LoadSeed(content.Path);
  const auto ids = services::CardAssetIds(content.Path);
  std::map<std::string, std::string> references;
  for (const auto& card : seed.Cards) references[card["_id"].get<std::string>()] = card["reference"].get<std::string>();
  // A reference is the asset's id as 16 hexadecimal digits. The fireball's authored id 77 is 4 *
  // 16 + 13, so it ends in 4D; the other two are looked up by name.
  EXPECT_EQ(references, (std::map<std::string, std::string>{
                            {"card-ranger", backend::AssetIdUtils::ToString(ids.at("heroes/ranger"))},
                            {"card-archer", backend::AssetIdUtils::ToString(ids.at("towers/archer"))},
                            {"card-fireball", "000000000000004D"},
                        }));
  for (const char* skipped : {"card-goblin", "card-untagged", "card-missing"}) {
    // Each skipped card must be logged exactly once. The quotes around the id keep it from
    // matching as part of a longer one.
    EXPECT_EQ(std::count_if(seed.Log.begin(), seed.Log.end(),
                            [&](const std::string& line) { return line.find(std::string("'") + skipped + "'") != std::string::npos; }),
              1)
        << skipped;
  }
}

// The folder the build packs from content/, as its rules say.
TEST(ContentBundles, TheBuildPacksEachLabelAndLeavesTheServersDataOut) {
  const fs::path bundles = BATTLE_BUNDLES_DIR;
  const Json catalog = Json::parse(ReadFile(bundles / "catalog.json"));
  // Turns the catalog round, from bundles with labels to labels with paths. A file is listed under
  // each label of its bundle, and operator[] gives an empty list for a label the catalog lacks,
  // which the "backend" check below relies on.
  std::map<std::string, std::vector<std::string>> pathsByLabel;
  for (const auto& bundle : catalog["bundles"]) {
    for (const auto& label : bundle["labels"]) {
      for (const auto& file : bundle["files"]) pathsByLabel[label.get<std::string>()].push_back(file["path"].get<std::string>());
    }
  }
  for (const char* label : {"Common", "DL_Common", "DL_Metagame", "DL_Training", "Localization"}) {
    EXPECT_FALSE(pathsByLabel[label].empty()) << label;
  }
  for (const auto& path : pathsByLabel["Localization"]) EXPECT_EQ(path.rfind("localization/strings-", 0), 0u) << path;
  EXPECT_EQ(pathsByLabel["Localization"].size(), 2u);
  EXPECT_NE(std::find(pathsByLabel["Common"].begin(), pathsByLabel["Common"].end(), "prefabs/LoadingView.prefab"),
            pathsByLabel["Common"].end());
  EXPECT_TRUE(pathsByLabel["backend"].empty()) << "offers, prizes and the remote configuration stay the server's";
  // The folder itself is checked besides the catalog, since a file could be packed without being
  // listed.
  EXPECT_FALSE(fs::exists(bundles / "files" / "backend"));
  EXPECT_FALSE(fs::exists(bundles / "files" / "bundles.json"));
}

// pack-bundles on a small content folder: a labelled folder, one left to its own label, one
// not packed, a file at the top; and the rules it refuses.
TEST(ContentBundles, ThePackToolFollowsItsRulesAndRefusesBadOnes) {
  TemporaryFolder folder;
  const fs::path content = folder.Path / "content";
  WriteFile(content / "views" / "A.prefab", "{}");
  WriteFile(content / "extra" / "B.json", "{}");
  WriteFile(content / "backend" / "offers.json", "{}");
  WriteFile(content / "rules.json", R"({"labels": {"views": ["Common"]}, "unpacked": ["backend"]})");
  // Runs the tool with the given rules and returns its exit status, or -1 when it did not exit
  // normally, with what it wrote to standard error. Each call packs into the same "out" folder, so
  // later runs meet the result of the first.
  const auto pack = [&](const std::string& rules) {
    WriteFile(folder.Path / "rules.json", rules);
    const std::string command = std::string(BATTLE_PACK_BUNDLES_BINARY) + " --content " + content.string() + " --rules " +
                                (folder.Path / "rules.json").string() + " --out " + (folder.Path / "out").string() + " 2>" +
                                (folder.Path / "err.txt").string();
    const int status = std::system(command.c_str());
    return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder.Path / "err.txt")};
  };
  ASSERT_EQ(pack(ReadFile(content / "rules.json")).first, 0);
  const Json catalog = Json::parse(ReadFile(folder.Path / "out" / "catalog.json"));
  std::map<std::string, Json> labels;
  for (const auto& bundle : catalog["bundles"]) labels[bundle["name"].get<std::string>()] = bundle["labels"];
  // A folder's own name is its first label and the rules add to it: "views" also gets "Common",
  // and "extra" has its own name alone. The rules file at the top of the content makes no bundle.
  EXPECT_EQ(labels, (std::map<std::string, Json>{{"extra", {"extra"}}, {"views", {"views", "Common"}}}));
  EXPECT_EQ(ReadFile(folder.Path / "out" / "files" / "views" / "A.prefab"), "{}");
  EXPECT_FALSE(fs::exists(folder.Path / "out" / "files" / "backend"));
  // The staging folder must not outlast a successful pack.
  EXPECT_FALSE(fs::exists(folder.Path / "out.staging"));

  // In turn: a label rule for a folder that does not exist, two settings of the wrong type, an
  // array in place of an object, and text that is not JSON. The second member is what the error
  // must mention.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"labels": {"view": ["Common"]}})", "\"view\""},
      {R"({"labels": {"views": "Common"}})", "\"labels\""},
      {R"({"unpacked": "backend"})", "\"unpacked\""},
      {R"([1, 2])", "not a JSON object"},
      {"{", "not a JSON object"},
  };
  for (const auto& [rules, named] : refused) {
    const auto [status, errors] = pack(rules);
    EXPECT_EQ(status, 1) << rules;
    EXPECT_NE(errors.find(named), std::string::npos) << rules << ": " << errors;
  }
  EXPECT_EQ(ReadFile(folder.Path / "out" / "files" / "views" / "A.prefab"), "{}") << "a refused pack leaves the last one";
}

// battle-backend on --port 0: the port comes first on standard output and answers; it serves the
// build's packed folder by default, byte for byte; a stop signal ends it cleanly.
TEST(BattleBackend, OnPortZeroItPrintsThePortAndServesTheBuildsBundles) {
  // Declared before the process, so it is destroyed after it and the database file outlives its
  // user.
  TemporaryDatabase database;
  BackendProcess backend({"--port", "0", "--db", database.Path, "--identity-key", IdentityKeyFile()});
  ASSERT_TRUE(backend.Started());
  // Blocks until the port line arrives, up to the default ten seconds, so the test needs no
  // polling before it connects.
  const std::string line = backend.FirstLine();
  ASSERT_FALSE(line.empty()) << backend.Errors();
  ASSERT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
  const int port = std::stoi(line);
  ASSERT_GT(port, 0);
  {
    RawClient client(port);
    ASSERT_TRUE(client.Send("HEAD /healthy HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::string head = client.ReadHead();
    EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 200") << head;
  }
  backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + std::to_string(port) + "/";
  const fs::path bundles = BATTLE_BUNDLES_DIR;
  const auto get = [&](const std::string& path) {
    web::HttpRequest request;
    request.Method = "GET";
    request.Url = "http://127.0.0.1:" + std::to_string(port) + "/bundles/" + path;
    request.TimeoutSeconds = 10;
    return Await(backend::WebRequests::Client().Send(request));
  };
  // The catalog does not list its own two files, so they are added by hand.
  std::vector<std::string> paths = {"catalog.hash", "catalog.json"};
  const Json catalog = Json::parse(ReadFile(bundles / "catalog.json"));
  for (const auto& bundle : catalog["bundles"]) {
    for (const auto& file : bundle["files"]) paths.push_back("files/" + file["path"].get<std::string>());
  }
  // Without a lower bound an empty catalog would leave the loop almost nothing to check, and the
  // test would still pass.
  EXPECT_GT(paths.size(), 30u);
  for (const auto& path : paths) {
    const auto answer = get(path);
    EXPECT_EQ(answer.StatusCode, 200) << path;
    EXPECT_TRUE(answer.Body == ReadFile(bundles / path)) << path;
  }
  EXPECT_EQ(get("files/backend/offers.json").StatusCode, 404);
  // Stop gives -1 for a death by signal, so 0 shows that the process handled SIGTERM and exited by
  // itself.
  EXPECT_EQ(backend.Stop(SIGTERM), 0) << backend.Errors();
}

TEST(BattleBackend, BadArgumentsAndAMissingBundleFolderStopTheStart) {
  TemporaryDatabase database;
  TemporaryFolder empty;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string named;
  };
  // Status 2 stands for arguments that are wrong in themselves, 1 for well-formed ones whose key
  // file or bundle folder can't be used, and 0 for the help text. "0x10" is refused because ports
  // are decimal. The bundle folder in the seventh case exists but is empty, and that is enough to
  // stop the start.
  const Case cases[] = {
      {{"--port", "-1", "--db", database.Path}, 2, "--port takes 0 to 65535"},
      {{"--port", "65536", "--db", database.Path}, 2, "--port takes 0 to 65535"},
      {{"--port", "0x10", "--db", database.Path}, 2, "--port"},
      {{"--port", "0"}, 2, "--db is required"},
      {{"--port", "0", "--db", database.Path}, 2, "--identity-key is required"},
      {{"--port", "0", "--db", database.Path, "--identity-key", database.Path + ".none"}, 1, database.Path + ".none"},
      {{"--port", "0", "--db", database.Path, "--identity-key", IdentityKeyFile(), "--bundles", empty.Path.string()}, 1, empty.Path.string()},
      {{"--port", "0", "--db", database.Path, "--bundles"}, 2, "missing value after --bundles"},
      {{"--help"}, 0, "--bundles DIR"},
  };
  for (const auto& c : cases) {
    BackendProcess backend(c.args);
    ASSERT_TRUE(backend.Started());
    // Wait kills a process that outlasts its limit and gives -2, so arguments that wrongly let the
    // server start fail here and don't hang the test.
    EXPECT_EQ(backend.Wait(), c.status) << c.args[1];
    EXPECT_NE(backend.Errors().find(c.named), std::string::npos) << backend.Errors();
    // The process has already ended, so a short wait is enough. Standard output is kept for the
    // port line, and whoever reads it must not find a message there.
    EXPECT_EQ(backend.FirstLine(milliseconds(100)), "") << "nothing on standard output";
  }
}

}  // namespace
}  // namespace backend_tests
