/*
 * Checks that stored preferences survive being written and read again, that an unreadable file is
 * kept aside, and how the audio mixer answers known and unknown names. The preference tests use
 * real files in the test output folder; the mixer test works in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/AudioMixer.h"
#include "platform/engine/Preferences.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// Removes what an earlier run left, including the set-aside copy; otherwise an old ".damaged" file
// would satisfy the check for a new one.
std::filesystem::path TempFile(const char* name) {
  const auto dir = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "prefs";
  std::filesystem::create_directories(dir);
  const auto file = dir / name;
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + ".damaged");
  return file;
}

TEST(PreferencesTests, ValuesSurviveASaveAndAMismatchedTypeGivesTheDefault) {
  const auto file = TempFile("round.json");
  {
    engine::Preferences prefs(file);
    prefs.SetInt("playerId", 42);
    prefs.SetFloat("volume", 0.5f);
    prefs.SetString("token", "abc");
    ASSERT_TRUE(prefs.Save());
  }
  engine::Preferences again(file);
  EXPECT_EQ(again.GetInt("playerId"), 42);
  EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.5f);
  EXPECT_EQ(again.GetString("token"), "abc");
  EXPECT_EQ(again.GetString("playerId", "none"), "none");
  EXPECT_EQ(again.GetInt("missing", 7), 7);
  again.DeleteKey("token");
  EXPECT_FALSE(again.HasKey("token"));
}

TEST(PreferencesTests, ADamagedFileIsSetAsideNotLost) {
  const auto file = TempFile("damaged.json");
  // The temporary stream closes at the end of this statement, so the broken text is on disk before
  // Preferences reads it.
  std::ofstream(file) << "{not json";
  // Loading happens in the constructor, so the capture must be in place before it.
  enginetest::LogCapture capture;
  engine::Preferences prefs(file);
  EXPECT_FALSE(prefs.HasKey("anything"));
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".damaged"));
  EXPECT_EQ(capture.Count(engine::LogType::Error), 1);
}

TEST(AudioMixerTests, ExposedParametersAndSoundGroups) {
  engine::AudioMixer mixer;
  mixer.ExposeParameter("MusicVolume");
  EXPECT_TRUE(mixer.SetFloat("MusicVolume", -20));
  EXPECT_FALSE(mixer.SetFloat("Hidden", -20));
  float db = 0;
  ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
  EXPECT_FLOAT_EQ(db, -20);
  mixer.AddSoundGroup("UI", {"Click", "Pop"});
  EXPECT_TRUE(mixer.PlaySound("UI"));
  EXPECT_TRUE(mixer.PlaySound("UI", "Pop", 0.5f));
  EXPECT_FALSE(mixer.PlaySound("UI", "Boom"));
  EXPECT_FALSE(mixer.PlaySound("Music"));
  // The two failed plays leave no record. The first call named no sound, and the group's first,
  // Click, was played.
  ASSERT_EQ(mixer.Plays().size(), 2u);
  EXPECT_EQ(mixer.Plays()[0].sound, "Click");
}

}  // namespace
