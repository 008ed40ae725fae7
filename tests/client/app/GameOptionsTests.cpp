#include "client/app/GameOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    client::Signals::GameOptionsChanged.Connect(Signal::Bind(this, &GameOptionsTests::Changed));
  }
  ~GameOptionsTests() override {
    client::Signals::GameOptionsChanged.Disconnect(Signal::Bind(this, &GameOptionsTests::Changed));
    GameOptions::Unload();
  }
  using Signal = client::Signal<>;
  void Changed() { ++signals; }
  [[nodiscard]] fs::path File() const { return folder / "GameOptions"; }
  void Write(const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(File(), std::ios::binary) << text;
  }
  [[nodiscard]] std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder;
  int signals = 0;
};

TEST_F(GameOptionsTests, AFirstRunStartsAtFullLevelsAndLeavesAnEmptyFileUntilTheFirstSave) {
  GameOptions::Load();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(GameOptions::SoundsVolume(), 1.0f);
  EXPECT_EQ(signals, 1);
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(Read(), "");
}

TEST_F(GameOptionsTests, SavedLevelsLoadBackExactly) {
  GameOptions::Load();
  GameOptions::SetMusicVolume(0.1f);
  GameOptions::SetSoundsVolume(1.0f / 3.0f);
  GameOptions::Save();
  GameOptions::Unload();
  GameOptions::Load();
  EXPECT_EQ(GameOptions::MusicVolume(), 0.1f);
  EXPECT_EQ(GameOptions::SoundsVolume(), 1.0f / 3.0f);
}

TEST_F(GameOptionsTests, FileContentsReadPerKeyAndBadEntriesKeepFullLevel) {
  struct Case {
    const char* text;
    float music;
    float sounds;
  };
  const Case cases[] = {
      {"MusicVolume=0.25\n", 0.25f, 1.0f},  // only the music level
      {"SoundsVolume=0\r\nMusicVolume=0.5\r\n", 0.5f, 0.0f},
      {"MusicVolume=loud\nSoundsVolume=\n", 1.0f, 1.0f},
      {"MusicVolume=nan\nSoundsVolume=inf\n", 1.0f, 1.0f},
      {"MusicVolume=1.5\nSoundsVolume=-2\n", 1.5f, -2.0f},  // not clamped
      {"garbage line\n=0.2\nMusicVolume=0.75", 0.75f, 1.0f},
      {"MusicVolume=0.2=3\n", 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Write(c.text);
    GameOptions::Load();
    EXPECT_EQ(GameOptions::MusicVolume(), c.music) << c.text;
    EXPECT_EQ(GameOptions::SoundsVolume(), c.sounds) << c.text;
  }
}

TEST_F(GameOptionsTests, OnlyAChangedLevelIsAnnouncedAndSettingNeverWritesTheFile) {
  GameOptions::Load();
  signals = 0;
  GameOptions::SetMusicVolume(1.0f);
  EXPECT_EQ(signals, 0) << "the current value changes nothing";
  GameOptions::SetMusicVolume(0.5f);
  GameOptions::SetSoundsVolume(0.5f);
  GameOptions::SetSoundsVolume(0.5f);
  EXPECT_EQ(signals, 2);
  EXPECT_EQ(Read(), "");
  GameOptions::LoadDefaultValues();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(signals, 2) << "defaults are set silently";
}

TEST_F(GameOptionsTests, SaveBeforeLoadDoesNothingAndResetEmptiesTheFile) {
  GameOptions::SetMusicVolume(0.3f);
  GameOptions::Save();
  EXPECT_FALSE(fs::exists(File()));

  Write("MusicVolume=0.3\nSoundsVolume=0.4\n");
  GameOptions::Load();
  signals = 0;
  GameOptions::Reset();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(GameOptions::SoundsVolume(), 1.0f);
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(Read(), "");
}

TEST_F(GameOptionsTests, AnUnreadableOptionsPathKeepsFullLevelsAndASaveThereFailsWithoutLosingAnything) {
  enginetest::LogCapture log;
  fs::create_directories(File());  // a folder where the file should be
  GameOptions::Load();
  EXPECT_EQ(GameOptions::MusicVolume(), 1.0f);
  EXPECT_EQ(signals, 1);
  GameOptions::SetMusicVolume(0.2f);
  GameOptions::Save();
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_GE(log.Count(engine::LogType::Error, "KeyValueFile"), 2);
}

}  // namespace
