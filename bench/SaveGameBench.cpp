/*
 * Times writes of the two files kept by SaveGameManager, the save game and the local data, and
 * compares them with writing the same bytes directly. Each benchmark opens a SaveFolder, which
 * points the engine's persistent path at a temporary folder and resets the manager's static state.
 * The save game is then filled with fixed values, or the local data is built from sample
 * catalogues, before the timed loop starts. The baselines let the manager write once, read the
 * file back and write those bytes again by simpler means. Every benchmark reports the file size
 * and the byte rate through Report.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/backend/SaveGameManager.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace {

namespace fs = std::filesystem;
using backend::SaveGameManager;

// Reads in binary mode, so enciphered bytes come back unchanged. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

backend::Json ContentJson(const std::string& name) {
  return backend::Json::parse(ReadAll(fs::path(BATTLE_CONTENT_DIR) / "backend" / name));
}

// An engine world whose persistent folder is a fresh temporary one.
struct SaveFolder {
  SaveFolder() : engine(clock) {
    // The folder name is fixed, so whatever an interrupted run left behind is removed before the
    // folder is made again.
    root = fs::temp_directory_path() / "battle-bench-savegame";
    fs::remove_all(root);
    fs::create_directories(root);
    engine.GetDevice().persistentDataPath = root.string();
    // The manager is used through static members that outlive this object, so it is reset after
    // the path has changed and again before the folder is deleted.
    SaveGameManager::Reset();
  }
  ~SaveFolder() {
    SaveGameManager::Reset();
    fs::remove_all(root);
  }
  // The engine is built on the clock, so the clock has to be declared before it.
  engine::ManualClock clock;
  engine::Engine engine;
  fs::path root;
};

// The save game with its 30 keys stored.
void StoreThirtyKeys() {
  using S = SaveGameManager;
  // Needs a live SaveFolder, as the setters write below its persistent path. The values are
  // constants, so each run starts from the same content.
  S::SetSaveGameVersion(std::string(S::CurrentVersion));
  backend::CardsSave cards;
  // Forty cards with ids from 0xA100 to 0xA127, those at even positions acknowledged, make the
  // cards the one long list in the file.
  for (std::uint64_t i = 0; i < 40; ++i) {
    backend::CardSave card;
    card.AssetGuid = 0xA100 + i;
    card.Acknowledged = i % 2 == 0;
    cards.Cards.push_back(card);
  }
  S::SaveCards(cards);
  S::SaveSelectedDeckSlot(1);
  S::SetSessionsInDay(2);
  S::SetSessionsCount(40);
  S::SetSessionsCountInterval(3);
  S::SetHasShowStarterPack(true);
  S::SetHasShowArenaPack(false);
  S::SetHasShowHardCurrency(true);
  S::SetHasShowSoftCurrency(false);
  S::SetHasRateUs(false);
  S::SetHasRateUsCount(2);
  S::SetHasRateUsGlobalCount(5);
  S::SetTotalMatchesMissions(17);
  S::SetFTUETime(1767000000.25);
  S::SaveAutofillDeck(true);
  S::SetFirstChangeUsername(true);
  S::SetDailyMissionsResetTime(639000000000000000);
  S::SetWeeklyMissionsResetTime(639005000000000000);
  S::SetNotificationCount(4);
  S::SetGamesPlayedInArena(9);
  S::SavePlayedFirstNormalMatch(true);
  S::SetTrophiesSinceLastOpenedMainMenu(420);
  S::SetArenaSinceLastOpenedMainMenu(std::string("arena-2"));
  S::SetFeedbackChest();
  S::SetTrophyRoadAvailableChests({"trophy-reward-1", "trophy-reward-2", "trophy-reward-3"});
  S::SetXpRoadAvailableRewards({"xp-reward-1", "xp-reward-2"});
  S::SetStarSystemAvailableChest(std::string("star-chest"));
  S::SetLanguage(std::string("en_US"));
}

// The sample catalogues of content/backend and three current missions.
backend::LocalData SampleLocalData() {
  // Each catalogue is taken out of its content file and wrapped again under the key that its data
  // type is read from. The two keys can differ: "cardRequirementConfig" in upgrades.json becomes
  // "cardsRequirementConfig" here.
  backend::LocalData data;
  data.cardsRequirementsData = backend::FromJson<backend::CardsRequirementConfigData>(
      backend::Json{{"cardsRequirementConfig", ContentJson("upgrades.json").at("cardRequirementConfig")}});
  data.cardsReferencesData =
      backend::FromJson<backend::CardsReferencesData>(backend::Json{{"cardReference", ContentJson("cards.json").at("cards")}});
  data.trophyRoadData = backend::FromJson<backend::ArenasTrophyRoadData>(
      backend::Json{{"ArenaTrophyRoad", ContentJson("arenas.json").at("arenas")}});
  data.xpRoadData = backend::FromJson<backend::RoadData>(backend::Json{{"xpRoadsData", ContentJson("roads.json").at("xpRoad")}});
  std::vector<backend::Mission> missions(3);
  // The amounts are the strings "0", "1" and "2".
  for (std::size_t i = 0; i < missions.size(); ++i) {
    missions[i].amount = std::to_string(i);
    missions[i].status = "InProgress";
  }
  data.currentMissions = missions;
  return data;
}

// Call it after the timed loop, when the iteration count is final: 500 iterations of 2,000 bytes
// count as 1,000,000 bytes processed.
void Report(benchmark::State& state, std::size_t bytes) {
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// One "Savegame" setter with 30 keys stored: the whole file enciphered, written, flushed, renamed.
void BM_SavegameSetter(benchmark::State& state) {
  SaveFolder folder;
  StoreThirtyKeys();
  std::int32_t value = 0;
  // The value grows with each iteration, so no write repeats the number stored before it.
  for (auto _ : state) SaveGameManager::SetSessionsCount(++value);
  // The size is read once after the loop, so it is that of the last file written.
  Report(state, fs::file_size(folder.root / SaveGameManager::SaveGameFileName));
}
BENCHMARK(BM_SavegameSetter)->Unit(benchmark::kMicrosecond);

// One "SavegameLocalData" write of the sample catalogues.
void BM_SavegameLocalDataWrite(benchmark::State& state) {
  SaveFolder folder;
  // Built ahead of the loop, so reading and parsing the catalogues is not timed.
  const backend::LocalData data = SampleLocalData();
  for (auto _ : state) SaveGameManager::SetLocalData(data, "1.0.0");
  // Reports an error if the manager does not hold the version just passed in, so that a run
  // without a successful write does not pass as a fast one.
  if (SaveGameManager::settingsVersion != "1.0.0") state.SkipWithError("the local data was not written");
  Report(state, fs::file_size(folder.root / SaveGameManager::LocalDataFileName));
}
BENCHMARK(BM_SavegameLocalDataWrite)->Unit(benchmark::kMicrosecond);

// Baselines of the same run over the same bytes: arg 0 the "Savegame" file, 1 the local data;
// WriteFileAtomically alone (no cipher, no encoding) and a plain ofstream write (no flush).
std::string BaselineBytes(const SaveFolder& folder, std::int64_t which) {
  // The manager writes the file itself, so the baselines get its real size and content. The bytes
  // are read back before any timing.
  if (which == 0) {
    StoreThirtyKeys();
    return ReadAll(folder.root / SaveGameManager::SaveGameFileName);
  }
  SaveGameManager::SetLocalData(SampleLocalData(), "1.0.0");
  return ReadAll(folder.root / SaveGameManager::LocalDataFileName);
}

void BM_SavegamePlainAtomicWrite(benchmark::State& state) {
  SaveFolder folder;
  const std::string bytes = BaselineBytes(folder, state.range(0));
  // Lies in the same folder as the manager's files, so both kinds of write go to the same file
  // system.
  const fs::path file = folder.root / "Plain";
  for (auto _ : state) {
    if (!engine::WriteFileAtomically(file, bytes, {.temporarySuffix = ".temp"})) state.SkipWithError("write failed");
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_SavegamePlainAtomicWrite)->ArgName("localdata")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SavegamePlainOfstreamWrite(benchmark::State& state) {
  SaveFolder folder;
  const std::string bytes = BaselineBytes(folder, state.range(0));
  const fs::path file = folder.root / "Plain";
  for (auto _ : state) {
    // The stream is opened and closed within each iteration, so both are part of the time, as is
    // truncating the previous content.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) state.SkipWithError("write failed");
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_SavegamePlainOfstreamWrite)->ArgName("localdata")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
