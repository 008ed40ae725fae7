/*
 * Tests how SaveGameManager keeps its state in three places: a key-value save file, a separate
 * local catalogue file and the engine preferences. The usual path is to set a value, look at the
 * file on disk, call RestartWorld to imitate a new run, and read the value back through the
 * getter. Other tests put damaged content in place first and check that loading gives nothing,
 * leaves the caller's data alone and reports once. Failures are counted through two channels, the
 * captured engine log and the analytics recorder. The static `settingsVersion` is shared by all
 * tests, so the fixture resets it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/DictionaryFile.h"
#include "client/backend/SaveGameManager.h"
#include "platform/engine/Logger.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {
namespace {

using backend::CardSave;
using backend::CardsSave;
using backend::DictionaryFile;
using backend::LocalData;
using backend::SaveGameManager;
using backend::Text;

// Keeps exception messages alone, because the local catalogue tests count exactly those; the other
// reports are dropped.
class ExceptionRecorder : public backend::RecordingBase {
 public:
  void Log(const std::string&) override {}
  void LogError(const std::string&) override {}
  void LogExceptionMessage(const std::string& message) override { exceptions.push_back(message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  std::vector<std::string> exceptions;
};

// Adds log capture and an exception recorder to the account fixture. Both hook into global state,
// so TearDown has to undo them before the base fixture goes away.
class SaveGameTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    client::AnalyticsBridge::Install(&analytics);
    engine::Logger::BeginCapture();
  }
  void TearDown() override {
    engine::Logger::EndCapture();
    // The bridge holds a plain pointer to the member `analytics`, so it must be cleared before the
    // fixture is destroyed.
    client::AnalyticsBridge::Install(nullptr);
    // A static that would otherwise carry one test's version into the next.
    SaveGameManager::settingsVersion.reset();
    AccountsTest::TearDown();
  }
  // What the file holds, as a new run would read it.
  DictionaryFile OnDisk() const {
    auto file = DictionaryFile::Load(SaveGameManager::SaveGameFileName, false);
    EXPECT_TRUE(file.has_value());
    return file ? *file : DictionaryFile("", "");
  }
  void WriteLocalFile(const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call reads it. Binary mode keeps line-end bytes from being translated.
    std::ofstream(folder / SaveGameManager::LocalDataFileName, std::ios::binary) << bytes;
  }
  bool LocalFileExists() const { return std::filesystem::exists(folder / SaveGameManager::LocalDataFileName); }
  // Counts all errors since BeginCapture, so a test with several cases has to compare with the
  // count taken before each one.
  static std::size_t ErrorCount() {
    std::size_t n = 0;
    for (const auto& entry : engine::Logger::Captured()) n += entry.type == engine::LogType::Error ? 1 : 0;
    return n;
  }

  ExceptionRecorder analytics;
};

// Leaves `version` unset. SetLocalData stores the version passed beside the data, so a test
// comparing the result must put it on its expected copy first.
LocalData SampleLocalData() {
  LocalData data;
  backend::CardReferenceData archer;
  archer.code = "archer";
  archer.reference = "00000000000000A1";
  archer.rarity = 2;
  data.cardsReferencesData = backend::CardsReferencesData{std::vector{archer}};
  data.xpRoadData = backend::RoadData{std::vector<backend::RoadSlotData>(2)};
  backend::Mission mission;
  mission.amount = "3";
  mission.status = "active";
  data.currentMissions = std::vector{mission};
  return data;
}

TEST_F(SaveGameTest, InitKeepsOrWipesByTheStoredVersion) {
  struct Case {
    const char* why;
    std::optional<std::string> preference, inFile;
    bool wiped;
  };
  // A version in the preferences wins over the one in the file, even when it is empty. With "0.4"
  // in the preferences and "0.5" in the file, the save is wiped; with "0.5" in the preferences and
  // none in the file, it is kept.
  const std::vector<Case> cases = {
      {"first start: no version", std::nullopt, std::nullopt, true},
      {"the current version", std::nullopt, std::string("0.5"), false},
      {"an older version in the file", std::nullopt, std::string("0.4"), true},
      {"the current version left in the preferences by an older build", std::string("0.5"), std::nullopt, false},
      {"an older version in the preferences", std::string("0.4"), std::string("0.5"), true},
      {"an empty version in the preferences", std::string(""), std::string("0.5"), true},
  };
  for (const auto& c : cases) {
    RestartWorld();
    std::filesystem::remove(folder / SaveGameManager::SaveGameFileName);
    {
      // The file was just removed and the result is dereferenced unchecked, so this load relies on
      // `true` giving a dictionary when there is no file.
      auto file = *DictionaryFile::Load(SaveGameManager::SaveGameFileName, true);
      if (c.inFile) file.SetString(SaveGameManager::SaveGameVersionKey, *c.inFile);
      // The witness for the outcome: 9 survives when the save is kept, and the getter falls back
      // to 0 when it is wiped.
      file.SetInt("SessionsCount", 9);
      ASSERT_TRUE(file.Save());
    }
    if (c.preference) preferences->SetString(SaveGameManager::SaveGameVersionKey, *c.preference);
    // Not a valid catalogue, which does not matter here: only whether Init removes the file is
    // checked.
    WriteLocalFile("left over");

    SaveGameManager::Init();

    // Holds for kept and wiped saves alike, so an old preference cannot decide the outcome again
    // at the next start.
    EXPECT_FALSE(preferences->HasKey(SaveGameManager::SaveGameVersionKey)) << c.why << ": moved out of the preferences";
    const auto file = OnDisk();
    EXPECT_EQ(file.GetString(SaveGameManager::SaveGameVersionKey, std::nullopt), "0.5") << c.why;
    EXPECT_EQ(SaveGameManager::GetSessionsCount(), c.wiped ? 0 : 9) << c.why;
    EXPECT_EQ(LocalFileExists(), !c.wiped) << c.why;
    if (c.wiped) {
      EXPECT_EQ(file.Entries().size(), 1u) << c.why << ": only the version";
    }
  }
}

// Pins what getters return when their key is absent. Two defaults are not the zero value: the deck
// is autofilled and the FTUE time is 1.0. Changing a default changes what players without a stored
// value see.
TEST_F(SaveGameTest, DefaultsOfAFreshSaveGame) {
  EXPECT_TRUE(SaveGameManager::AutofillDeck());
  EXPECT_EQ(SaveGameManager::GetFTUETime(), 1.0);
  const std::vector<std::pair<const char*, std::function<bool()>>> flags = {
      {"ShopStarterPack", SaveGameManager::GetHasShowStarterPack},
      {"ShopArenaPack", SaveGameManager::GetHasShowArenaPack},
      {"ShopHardCurrency", SaveGameManager::GetHasShowHardCurrency},
      {"ShopSoftCurrency", SaveGameManager::GetHasShowSoftCurrency},
      {"RateUs", SaveGameManager::GetHasRateUs},
      {"FirstChangeUsername", SaveGameManager::GetFirstChangeUsername},
      {"PlayedFirstNormalMatch", SaveGameManager::GetPlayedFirstNormalMatch},
      {"FeedbackChest", SaveGameManager::GetFeedbackChest},
  };
  for (const auto& [name, get] : flags) EXPECT_FALSE(get()) << name;
  // std::function converts each result to 64 bits, so getters of different integer types can share
  // one table.
  const std::vector<std::pair<const char*, std::function<std::int64_t()>>> counters = {
      {"SelectedDeck", SaveGameManager::LoadSelectedDeckSlot},
      {"SessionsInDay", SaveGameManager::GetSessionsInDay},
      {"SessionsCount", SaveGameManager::GetSessionsCount},
      {"SessionsCountInterval", SaveGameManager::GetSessionsCountInterval},
      {"RateUsCount", SaveGameManager::GetHasRateUsCount},
      {"RateUsGlobalCount", SaveGameManager::GetHasRateUsGlobalCount},
      {"TotalMatches", SaveGameManager::GetTotalMatchesMissions},
      {"DailyMissionsResetTime", SaveGameManager::GetDailyMissionsResetTime},
      {"WeeklyMissionsResetTime", SaveGameManager::GetWeeklyMissionsResetTime},
      {"NotificationCount", SaveGameManager::GetNotificationCount},
      {"GamePlayedInArena", SaveGameManager::GetGamesPlayedInArena},
      {"TrophiesSinceLastOpenedMainMenu", SaveGameManager::GetTrophiesSinceLastOpenedMainMenu},
  };
  for (const auto& [name, get] : counters) EXPECT_EQ(get(), 0) << name;
  EXPECT_EQ(SaveGameManager::GetLanguage(), std::nullopt);
  EXPECT_EQ(SaveGameManager::GetArenaSinceLastOpenedMainMenu(), std::nullopt);
  EXPECT_EQ(SaveGameManager::GetStarSystemAvailableChest(), std::nullopt);
  // Init, which writes the version, is not called in this test, so there is none yet.
  EXPECT_EQ(SaveGameManager::GetSaveGameVersion(), std::nullopt);
}

// Each setter writes the file at once, and its getter reads the same key back in a new run.
TEST_F(SaveGameTest, EverySetterIsReadBackByItsGetterInANewRun) {
  struct Case {
    const char* key;
    std::function<void()> set;
    std::function<bool()> check;
  };
  using S = SaveGameManager;
  // The keys are spelled out instead of taken from constants, because they are the stored format:
  // a renamed key would lose saved values, and fails here. The file is kept between cases, so
  // counters get different values and flags the opposite of their default. The daily reset time is
  // above 2^53 and would be rounded if it passed through a double; 1735689600.125 has an exact
  // double value, so == is sound, but a float could not hold it.
  const std::vector<Case> cases = {
      {"SelectedDeck", [] { S::SaveSelectedDeckSlot(2); }, [] { return S::LoadSelectedDeckSlot() == 2; }},
      {"SessionsInDay", [] { S::SetSessionsInDay(3); }, [] { return S::GetSessionsInDay() == 3; }},
      {"SessionsCount", [] { S::SetSessionsCount(4); }, [] { return S::GetSessionsCount() == 4; }},
      {"SessionsCountInterval", [] { S::SetSessionsCountInterval(5); }, [] { return S::GetSessionsCountInterval() == 5; }},
      {"ShopStarterPack", [] { S::SetHasShowStarterPack(true); }, [] { return S::GetHasShowStarterPack(); }},
      {"ShopArenaPack", [] { S::SetHasShowArenaPack(true); }, [] { return S::GetHasShowArenaPack(); }},
      {"ShopHardCurrency", [] { S::SetHasShowHardCurrency(true); }, [] { return S::GetHasShowHardCurrency(); }},
      {"ShopSoftCurrency", [] { S::SetHasShowSoftCurrency(true); }, [] { return S::GetHasShowSoftCurrency(); }},
      {"RateUs", [] { S::SetHasRateUs(true); }, [] { return S::GetHasRateUs(); }},
      {"RateUsCount", [] { S::SetHasRateUsCount(6); }, [] { return S::GetHasRateUsCount() == 6; }},
      {"RateUsGlobalCount", [] { S::SetHasRateUsGlobalCount(7); }, [] { return S::GetHasRateUsGlobalCount() == 7; }},
      {"TotalMatches", [] { S::SetTotalMatchesMissions(8); }, [] { return S::GetTotalMatchesMissions() == 8; }},
      {"FUTETime", [] { S::SetFTUETime(1735689600.125); }, [] { return S::GetFTUETime() == 1735689600.125; }},
      {"AutofillDeck", [] { S::SaveAutofillDeck(false); }, [] { return !S::AutofillDeck(); }},
      {"FirstChangeUsername", [] { S::SetFirstChangeUsername(true); }, [] { return S::GetFirstChangeUsername(); }},
      {"DailyMissionsResetTime", [] { S::SetDailyMissionsResetTime(638712345678901234); },
       [] { return S::GetDailyMissionsResetTime() == 638712345678901234; }},
      {"WeeklyMissionsResetTime", [] { S::SetWeeklyMissionsResetTime(-5); },
       [] { return S::GetWeeklyMissionsResetTime() == -5; }},
      {"NotificationCount", [] { S::SetNotificationCount(9); }, [] { return S::GetNotificationCount() == 9; }},
      {"GamePlayedInArena", [] { S::SetGamesPlayedInArena(10); }, [] { return S::GetGamesPlayedInArena() == 10; }},
      {"PlayedFirstNormalMatch", [] { S::SavePlayedFirstNormalMatch(true); }, [] { return S::GetPlayedFirstNormalMatch(); }},
      {"TrophiesSinceLastOpenedMainMenu", [] { S::SetTrophiesSinceLastOpenedMainMenu(11); },
       [] { return S::GetTrophiesSinceLastOpenedMainMenu() == 11; }},
      {"ArenaSinceLastOpenedMainMenu", [] { S::SetArenaSinceLastOpenedMainMenu(std::string("Arena2")); },
       [] { return S::GetArenaSinceLastOpenedMainMenu() == "Arena2"; }},
      {"FeedbackChest", [] { S::SetFeedbackChest(); }, [] { return S::GetFeedbackChest(); }},
      {"TrophyRoad.AvailableChests", [] { S::SetTrophyRoadAvailableChests({"t1", "t2"}); },
       [] {
         // The getter fills a list passed by the caller, so the check needs a local one.
         std::vector<std::string> ids;
         S::GetTrophyRoadAvailableRewards(ids);
         return ids == std::vector<std::string>{"t1", "t2"};
       }},
      {"XpRoad.AvailableRewards", [] { S::SetXpRoadAvailableRewards({"x1"}); },
       [] {
         std::vector<std::string> ids;
         S::GetXpRoadAvailableRewards(ids);
         return ids == std::vector<std::string>{"x1"};
       }},
      {"StarSystem.AvailableChest", [] { S::SetStarSystemAvailableChest(std::string("star")); },
       [] { return S::GetStarSystemAvailableChest() == "star"; }},
      {"Language", [] { S::SetLanguage(std::string("pt-BR")); }, [] { return S::GetLanguage() == "pt-BR"; }},
      {"Savegame.Version", [] { S::SetSaveGameVersion(std::string("0.5")); },
       [] { return S::GetSaveGameVersion() == "0.5"; }},
  };
  for (const auto& c : cases) {
    c.set();
    // Looked at before RestartWorld, so that the restart cannot be what brought the value to disk.
    EXPECT_TRUE(OnDisk().Contains(c.key)) << c.key << " is written at once";
    RestartWorld();
    EXPECT_TRUE(c.check()) << c.key;
  }
  EXPECT_EQ(ErrorCount(), 0u);
  // The capture began in SetUp and spans the restarts, so lines logged by earlier cases are still
  // in it.
  const auto& log = engine::Logger::Captured();
  const auto logged = [&](const std::string& line) {
    // Compares whole messages, so rewording either log line breaks this test.
    return std::any_of(log.begin(), log.end(), [&](const auto& entry) { return entry.message == line; });
  };
  EXPECT_TRUE(logged("Notifications: SetNotificationCount 9"));
  EXPECT_TRUE(logged("GamesPlayedInArena: 10"));
}

// Empty ids are dropped on loading, not on saving: {"a", "", "b"} is stored as "a;;b" and comes
// back as {"a", "b"}. An empty list is stored as empty text and loads as no ids, not as one empty
// id.
TEST_F(SaveGameTest, ListsDropEmptyIds) {
  // "stale" shows that LoadList replaces the caller's list and does not append to it.
  std::vector<std::string> ids = {"stale"};
  SaveGameManager::SaveList("L", {"a", "", "b"});
  EXPECT_EQ(OnDisk().GetString("L", std::nullopt), "a;;b");
  SaveGameManager::LoadList("L", ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  SaveGameManager::SaveList("L", {});
  EXPECT_EQ(OnDisk().GetString("L", std::nullopt), "");
  ids = {"stale"};
  SaveGameManager::LoadList("L", ids);
  EXPECT_TRUE(ids.empty()) << "emptied first";
}

// The id is empty by default because entries that LoadCards adds from storage have none; the
// stored part is the asset and the acknowledged flag.
CardSave Card(std::uint64_t asset, bool acknowledged, const std::string& id = "") {
  CardSave card;
  card.AssetGuid = asset;
  card.Acknowledged = acknowledged;
  card._id = id;
  return card;
}

// Stored entries are matched to the caller's cards by position, not by asset: every card passed in
// has asset 9 and takes the values stored at its index. Surplus cards are cut off and missing ones
// are added, so the list ends with exactly the stored number, here 3.
TEST_F(SaveGameTest, LoadCardsFitsTheListToTheStoredEntries) {
  CardsSave untouched{{Card(1, false, "keep")}};
  // With nothing stored, the result is false and the list stays as it was, so a caller can keep
  // its own cards.
  EXPECT_FALSE(SaveGameManager::LoadCards(untouched)) << "before any SaveCards";
  EXPECT_EQ(untouched.Cards, (std::vector{Card(1, false, "keep")}));

  // The first asset is above 2^63, so storing it as a signed or shorter number and widening it
  // wrongly would show.
  SaveGameManager::SaveCards({{Card(0xFFFFFFFFFFFFFFF0, true), Card(2, false), Card(3, true)}});
  RestartWorld();

  CardsSave longer{{Card(9, false, "a"), Card(9, false, "b"), Card(9, false, "c"), Card(9, true, "d"), Card(9, true, "e")}};
  ASSERT_TRUE(SaveGameManager::LoadCards(longer));
  EXPECT_EQ(longer.Cards, (std::vector{Card(0xFFFFFFFFFFFFFFF0, true, "a"), Card(2, false, "b"), Card(3, true, "c")}))
      << "the first three updated, other fields kept, the rest removed";

  // One card for three entries: "a" keeps its id, and the other two are created from storage with
  // an empty id.
  CardsSave shorter{{Card(9, false, "a")}};
  ASSERT_TRUE(SaveGameManager::LoadCards(shorter));
  EXPECT_EQ(shorter.Cards, (std::vector{Card(0xFFFFFFFFFFFFFFF0, true, "a"), Card(2, false), Card(3, true)}));

  CardSave found;
  EXPECT_TRUE(shorter.TryGetCard(2, found));
  EXPECT_EQ(found, Card(2, false));
  // A miss also resets the output to a default card, so the card found just before does not remain
  // in it.
  EXPECT_FALSE(shorter.TryGetCard(7, found));
  EXPECT_EQ(found, CardSave{});
}

// The blob is a 4-byte count n followed by 9 bytes for each card. For n = 2 that is 4 + 18 = 22
// bytes, while one entry gives only 13. For n = 2^31-1 the needed size is 19,327,352,827, which
// does not fit in 32 bits, so the length check must be done in a wider type.
TEST_F(SaveGameTest, ADamagedCardsBlobLoadsFalse) {
  struct Case {
    const char* why;
    std::string blob;
  };
  const std::vector<Case> cases = {
      {"not Base64", "@@@@"},
      {"no room for the count", "AAA="},                   // 2 bytes
      {"a negative count", "/////w=="},                   // -1
      {"shorter than 4 + 9n", "AgAAAAEAAAAAAAAAAQ=="},    // n = 2, one entry
      {"a count of 2^31-1", "////fwEAAAAAAAAAAQ=="},      // n = 2^31-1, one entry
  };
  for (const auto& c : cases) {
    // Writes under the key that LoadCards reads, going around SaveCards, which would only produce
    // well-formed blobs.
    SaveGameManager::SaveSimpleValue("Cards", Text(c.blob));
    CardsSave cards{{Card(5, true, "keep")}};
    const std::size_t errors = ErrorCount();
    EXPECT_FALSE(SaveGameManager::LoadCards(cards)) << c.why;
    // The blob has to be checked before the list is touched, or a failed load would leave the
    // caller with half-changed cards.
    EXPECT_EQ(cards.Cards, (std::vector{Card(5, true, "keep")})) << c.why;
    // Exactly one more error for each case; the capture is not cleared between them.
    EXPECT_EQ(ErrorCount(), errors + 1) << c.why;
  }
}

// ResetSave clears the id, reward id, reference, level, experience, rarity and upgrade costs, and
// keeps the asset, acknowledged flag, name and hidden flag. Each cleared field is given a value
// first, so one that is forgotten makes the cards differ.
TEST_F(SaveGameTest, ResetSaveKeepsOnlyTheLocalFields) {
  CardSave card = Card(4, true, "id");
  card.name = "Archer";
  card._cardRewardID = "r";
  card.referenceCardId = "ref";
  card.Level = 3;
  card.Experience = 40;
  card.Rarity = MetagameCard::CardRarity::EPIC;
  card.requiredUpgradeExperience = 50;
  card.requiredUpgradeGold = 60;
  card.isHidden = true;
  card.ResetSave();
  CardSave expected = Card(4, true);
  expected.name = "Archer";
  expected.isHidden = true;
  EXPECT_EQ(card, expected);
}

TEST_F(SaveGameTest, LocalDataIsKeptUnderItsVersion) {
  // No file yet: the result is empty and `settingsVersion` falls back to "0.0.0v". The last check
  // of this test shows that a missing file is not reported as an exception.
  EXPECT_EQ(SaveGameManager::GetLocalData(), std::nullopt);
  EXPECT_EQ(SaveGameManager::settingsVersion, "0.0.0v");
  // Missions are stored inside the catalogue, so without one there is nothing to put them in.
  SaveGameManager::SetMissionsLocalData(std::vector<backend::Mission>(1));
  EXPECT_FALSE(LocalFileExists()) << "no catalogue: nothing written";

  SaveGameManager::SetLocalData(SampleLocalData(), "v7");
  EXPECT_EQ(SaveGameManager::settingsVersion, "v7");
  RestartWorld();
  // Cleared by hand, so that the "v7" seen below can only come from the file.
  SaveGameManager::settingsVersion.reset();
  const auto read = SaveGameManager::GetLocalData();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->version, "v7");
  EXPECT_EQ(SaveGameManager::settingsVersion, "v7");
  auto expected = SampleLocalData();
  expected.version = "v7";
  // Comparing the JSON text covers the whole nested catalogue in one step.
  EXPECT_EQ(backend::ToJsonText(*read), backend::ToJsonText(expected));

  backend::Mission next;
  next.status = "done";
  // Replaces the mission list and writes the catalogue back; the version and the card references
  // must survive, as checked below.
  SaveGameManager::SetMissionsLocalData(std::vector{next});
  const auto missions = SaveGameManager::GetMissionsLocalData();
  ASSERT_TRUE(missions.has_value());
  ASSERT_EQ(missions->size(), 1u);
  EXPECT_EQ((*missions)[0].status, "done");
  EXPECT_EQ(SaveGameManager::GetLocalData()->version, "v7") << "keeps the version it was read with";
  EXPECT_TRUE(SaveGameManager::GetLocalData()->cardsReferencesData.has_value());

  SaveGameManager::ClearLocalCache();
  EXPECT_FALSE(LocalFileExists());
  EXPECT_TRUE(analytics.exceptions.empty());
}

TEST_F(SaveGameTest, HostileLocalDataGivesNoneAndOneReport) {
  std::string deep;
  // Each byte opens a MessagePack array of one element and the final byte is nil, so the data is
  // complete but 2000 levels deep. A reader that recurses needs a depth limit to refuse it without
  // exhausting the stack.
  for (int i = 0; i < 2000; ++i) deep += '\x91';
  deep += '\xC0';
  struct Case {
    const char* why;
    std::string bytes;
  };
  // Lengths are passed explicitly because a literal such as "\x81\x00\x00" would otherwise end at
  // its first zero byte. The headers that claim 2^32-1 entries come with hardly any data, so a
  // reader must not reserve memory by the claimed count. An empty file counts as damaged, unlike a
  // missing one.
  const std::vector<Case> cases = {
      {"an array32 header claiming 2^32-1 entries", std::string("\xDD\xFF\xFF\xFF\xFF\xC0", 6)},
      {"a map32 header claiming 2^32-1 pairs", std::string("\xDF\xFF\xFF\xFF\xFF", 5)},
      {"a str32 longer than the file", std::string("\x96\xDB\x7F\xFF\xFF\xFF", 6)},
      {"deep arrays", deep},
      {"a map instead of the array", std::string("\x81\x00\x00", 3)},
      {"a number as the version", std::string("\x96\x07\xC0\xC0\xC0\xC0\xC0", 7)},
      {"a text as the missions", std::string("\x96\xA1v\xC0\xC0\xC0\xC0\xA1x", 9)},
      {"not MessagePack at all", std::string("\xC1", 1)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    analytics.exceptions.clear();
    WriteLocalFile(c.bytes);
    // A value the reader would not set itself, so the check below proves that a failed read
    // overwrites the old version.
    SaveGameManager::settingsVersion = "before";
    EXPECT_EQ(SaveGameManager::GetLocalData(), std::nullopt) << c.why;
    EXPECT_EQ(SaveGameManager::settingsVersion, "0.0.0v") << c.why;
    EXPECT_EQ(analytics.exceptions.size(), 1u) << c.why;
  }
}

TEST_F(SaveGameTest, AnUnwritableLocalCatalogueIsReported) {
  // Puts a directory with something in it where the file belongs, so it can be neither opened for
  // writing nor removed as a plain file.
  std::filesystem::create_directories(folder / SaveGameManager::LocalDataFileName / "blocked");
  SaveGameManager::SetLocalData(SampleLocalData(), "v8");
  // A failed write must not leave "v8" behind, as that would claim a catalogue that is not on
  // disk.
  EXPECT_EQ(SaveGameManager::settingsVersion, "0.0.0v");
  EXPECT_EQ(analytics.exceptions.size(), 1u);
}

// Both files go, and the counter reads 0 at once without a restart, so the copy in memory is
// dropped too. `settingsVersion` keeps "v1" until something reads or stores the catalogue again.
TEST_F(SaveGameTest, ClearSaveGameStartsAnEmptyFile) {
  SaveGameManager::SetSessionsCount(3);
  SaveGameManager::SetLocalData(SampleLocalData(), "v1");
  SaveGameManager::ClearSaveGame();
  EXPECT_FALSE(DictionaryFile::Exists(SaveGameManager::SaveGameFileName));
  EXPECT_FALSE(LocalFileExists());
  EXPECT_EQ(SaveGameManager::settingsVersion, "v1") << "not changed";
  EXPECT_EQ(SaveGameManager::GetSessionsCount(), 0);
}

// Setting the build version must not create the save file as a side effect; the value lives in the
// preferences alone.
TEST_F(SaveGameTest, TheBuildVersionIsAPreference) {
  SaveGameManager::SetBuildVersion("1.2.3");
  EXPECT_EQ(preferences->GetString(SaveGameManager::BuildVersionKey), "1.2.3");
  EXPECT_FALSE(DictionaryFile::Exists(SaveGameManager::SaveGameFileName));
}

}  // namespace
}  // namespace backend_tests
