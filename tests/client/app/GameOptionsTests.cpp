/*
 * Takes the static option levels through load, set, save, reset and unload against a real file, in
 * a separate folder for each test. The setters change the levels in memory and Save writes them
 * out. The fixture counts the change signal, which tells an announced change from a silent one.
 * Stored reads the file without going through the levels in memory, so a test can compare the two.
 */
#include "client/app/GameOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "client/backend/DictionaryFile.h"
#include "client/shell/Signals.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using client::GameOptions;

class GameOptionsTests : public enginetest::EngineFixture {
 protected:
  GameOptionsTests() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "gameoptions" / test->name();
    fs::remove_all(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    GameOptions::Unload();
    // Connected last, so nothing done during setup is counted.
    client::Signals::GameOptionsChanged.Connect(Signal::Bind(this, &GameOptionsTests::Changed));
  }
  ~GameOptionsTests() override {
    // A fresh Bind to the same object and method stands for the one connected in the constructor.
    // The signal outlives the fixture, so a handler left connected would be called on a destroyed
    // object.
    client::Signals::GameOptionsChanged.Disconnect(Signal::Bind(this, &GameOptionsTests::Changed));
    GameOptions::Unload();
  }
  using Signal = client::Signal<>;
  void Changed() { ++signals; }
  [[nodiscard]] fs::path File() const { return folder / "GameOptions"; }
  // The options file as a new run reads it.
  [[nodiscard]] static backend::DictionaryFile Stored() {
    // A failed load is recorded as a test failure before the empty dictionary is returned, so a
    // missing file cannot pass for an empty one.
    auto file = backend::DictionaryFile::Load(GameOptions::FileName, false);
    EXPECT_TRUE(file.has_value());
    return file ? *file : backend::DictionaryFile("", "");
  }
  [[nodiscard]] std::uintmax_t Size() const { return fs::file_size(File()); }

  fs::path folder;
  int signals = 0;
};

TEST_F(GameOptionsTests, AFirstRunStartsAtFullLevelsAndLeavesAnEmptyFileUntilTheFirstSave) {
  GameOptions::Load();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(GameOptions::SoundsVolume(), 1.0f);
  // Load announces once even when there was no file to read.
  EXPECT_EQ(signals, 1);
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_TRUE(Stored().Entries().empty());
}

TEST_F(GameOptionsTests, SavedLevelsLoadBackExactly) {
  GameOptions::Load();
  GameOptions::SetMusicVolume(0.1f);
  // Neither 0.1 nor one third has an exact binary form, so the exact comparisons below need the
  // file to keep the full precision of a float.
  GameOptions::SetSoundsVolume(1.0f / 3.0f);
  GameOptions::Save();
  GameOptions::Unload();
  GameOptions::Load();
  EXPECT_EQ(GameOptions::MusicVolume(), 0.1f);
  EXPECT_EQ(GameOptions::SoundsVolume(), 1.0f / 3.0f);
}

TEST_F(GameOptionsTests, FileContentsReadPerKeyAndBadEntriesKeepFullLevel) {
  struct Case {
    const char* why;
    std::function<void(backend::DictionaryFile&)> fill;
    float music;
    float sounds;
  };
  // Each key is judged alone. An entry of another type is ignored and not converted, so the string
  // 0.5 gives 1, and NaN and infinity are ignored too. A finite value is taken as it is, even
  // outside 0 to 1.
  const std::vector<Case> cases = {
      {"only the music level", [](auto& f) { f.SetFloat("MusicVolume", 0.25f); }, 0.25f, 1.0f},
      {"both", [](auto& f) { f.SetFloat("SoundsVolume", 0.0f), f.SetFloat("MusicVolume", 0.5f); }, 0.5f, 0.0f},
      {"not floats", [](auto& f) { f.SetInt("MusicVolume", 0), f.SetString("SoundsVolume", std::string("0.5")); }, 1.0f, 1.0f},
      {"not finite",
       [](auto& f) {
         f.SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN());
         f.SetFloat("SoundsVolume", std::numeric_limits<float>::infinity());
       },
       1.0f, 1.0f},
      {"not clamped", [](auto& f) { f.SetFloat("MusicVolume", 1.5f), f.SetFloat("SoundsVolume", -2.0f); }, 1.5f, -2.0f},
  };
  for (const Case& c : cases) {
    backend::DictionaryFile file(GameOptions::FileName, File().string());
    c.fill(file);
    ASSERT_TRUE(file.Save());
    // There is no Unload between cases, so Load must also put back levels left by the case before:
    // "both" leaves 0.5 and 0, and "not floats" must then read 1 and 1.
    GameOptions::Load();
    EXPECT_EQ(GameOptions::MusicVolume(), c.music) << c.why;
    EXPECT_EQ(GameOptions::SoundsVolume(), c.sounds) << c.why;
  }
}

TEST_F(GameOptionsTests, OnlyAChangedLevelIsAnnouncedAndSettingNeverWritesTheFile) {
  GameOptions::Load();
  // Load has already signalled, so the count restarts to measure the setters alone.
  signals = 0;
  GameOptions::SetMusicVolume(1.0f);
  EXPECT_EQ(signals, 0) << "the current value changes nothing";
  GameOptions::SetMusicVolume(0.5f);
  GameOptions::SetSoundsVolume(0.5f);
  GameOptions::SetSoundsVolume(0.5f);
  // Music and sounds each went from 1 to 0.5, which makes two; the repeated 0.5 adds nothing.
  EXPECT_EQ(signals, 2);
  EXPECT_TRUE(Stored().Entries().empty());
  GameOptions::LoadDefaultValues();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(signals, 2) << "defaults are set silently";
}

TEST_F(GameOptionsTests, SaveBeforeLoadDoesNothingAndResetEmptiesTheFile) {
  GameOptions::SetMusicVolume(0.3f);
  // The constructor unloaded the options and no Load has followed, so Save creates no file.
  GameOptions::Save();
  EXPECT_FALSE(fs::exists(File()));

  backend::DictionaryFile file(GameOptions::FileName, File().string());
  file.SetFloat("MusicVolume", 0.3f);
  file.SetFloat("SoundsVolume", 0.4f);
  ASSERT_TRUE(file.Save());
  GameOptions::Load();
  EXPECT_EQ(GameOptions::SoundsVolume(), 0.4f);
  signals = 0;
  GameOptions::Reset();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(GameOptions::SoundsVolume(), 1.0f);
  // Both levels change, from 0.3 and 0.4 to 1, yet Reset signals once. It also writes the file,
  // since the entries are gone without a call to Save.
  EXPECT_EQ(signals, 1);
  EXPECT_TRUE(Stored().Entries().empty());
  EXPECT_EQ(Size(), 24u) << "the enciphered empty map";
}

TEST_F(GameOptionsTests, AnUnreadableOptionsPathKeepsFullLevelsAndASaveThereFailsWithoutLosingAnything) {
  enginetest::LogCapture log;
  fs::create_directories(File());  // a folder where the file should be
  GameOptions::Load();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  // A failed read still counts as a load and signals once, just as a first run does.
  EXPECT_EQ(signals, 1);
  GameOptions::SetMusicVolume(0.2f);
  GameOptions::Save();
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_EQ(log.Count(engine::LogType::Error, "DictionaryFile.Load() :: Exception"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "DictionaryFile.Save() :: Exception"), 1);
}

}  // namespace
