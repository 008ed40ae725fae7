/*
 * Checks the mixer's voices, its log, its playlist and the speaker callback. The fixture sets up a
 * sound of known length, a loop and a sound without a length; tests start them, step the engine
 * clock and then compare voice counts, playing states and log lines. Plays can be placed at a
 * point or on a scene object, and the log names that place. Variations are drawn from the engine's
 * random generator, and the speaker is shared by all mixers, so a test that sets it has to clear
 * it again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/AudioMixer.h"
#include "platform/engine/Engine.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class AudioMixerVoices : public enginetest::EngineFixture {
 protected:
  AudioMixerVoices() {
    mixer.AddSoundGroup("Hit", {"hit_a"}, "Local");
    mixer.SetSoundLength("hit_a", 0.5);
    mixer.AddSoundGroup("Rain", {"rain"}, "Global", true);
    mixer.SetSoundLength("rain", 0.5);  // a loop ignores its clip's length
    mixer.AddSoundGroup("Click", {"click"});
  }
  // Joins the fields of each log line with single spaces. An empty bus or place still leaves its
  // space, which is why the expected text for "Click" ends in two.
  [[nodiscard]] std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& line : mixer.Log()) lines.push_back(line.kind + " " + line.name + " " + line.bus + " " + line.where);
    return lines;
  }
  engine::AudioMixer mixer;
};

TEST_F(AudioMixerVoices, AVoiceLivesForItsLengthALoopUntilStoppedAndAnUnknownLengthForItsFrame) {
  Step();
  const engine::SoundPlay hit = mixer.Play2D("Hit");
  const engine::SoundPlay rain = mixer.PlayAt("Rain", {1.5f, -3, 0});
  const engine::SoundPlay click = mixer.Play2D("Click");
  ASSERT_TRUE(hit && rain && click);
  EXPECT_TRUE(hit.IsPlaying() && rain.IsPlaying() && click.IsPlaying());
  Step(0.25);
  EXPECT_TRUE(hit.IsPlaying());
  EXPECT_FALSE(click.IsPlaying()) << "a sound of unknown length plays in its frame only";
  // 0.25 + 0.3 = 0.55 s is past the 0.5 s of "hit_a". The loop was given the same length and must
  // play on.
  Step(0.3);
  EXPECT_FALSE(hit.IsPlaying());
  EXPECT_TRUE(rain.IsPlaying());
  mixer.Stop(rain);
  EXPECT_FALSE(rain.IsPlaying());
  mixer.Stop(rain);
  mixer.Stop(hit);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"play Hit Local ", "play Rain Global 1.50,-3.00,0.00", "play Click  ", "stop Rain Global 1.50,-3.00,0.00"}))
      << "a stop of an ended voice is not logged";
}

TEST_F(AudioMixerVoices, FadingAGroupOnAnObjectStopsOnlyItsVoicesThereOnceTheFadeEnds) {
  engine::SceneObject* unit = engine.CreateObject("Board")->CreateChild("Unit");
  engine::SceneObject* other = engine.CreateObject("Other");
  mixer.PlayOn("Rain", *unit);
  mixer.PlayOn("Rain", *unit);
  mixer.PlayOn("Rain", *other);
  const engine::SoundPlay hitOnUnit = mixer.PlayOn("Hit", *unit);
  mixer.FadeOutOn("Rain", *unit, 0.3f);
  EXPECT_EQ(mixer.VoicesOn(*unit, "Rain"), 2) << "still fading";
  // 0.31 s is just past the 0.3 s fade. Until then the two fading voices still count as voices on
  // the object.
  Step(0.31);
  EXPECT_EQ(mixer.VoicesOn(*unit, "Rain"), 0);
  EXPECT_EQ(mixer.VoicesOn(*other, "Rain"), 1);
  EXPECT_TRUE(hitOnUnit.IsPlaying());
  mixer.StopAllOn(*other);
  EXPECT_EQ(mixer.VoicesOn(*other), 0);
  const auto& log = mixer.Log();
  // The four plays take entries 0 to 3, so the fade is entry 4 and the stop on "Other" is the
  // last, entry 6.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0].where, "Board/Unit");
  EXPECT_EQ(log[4].kind, "fade");
  EXPECT_FLOAT_EQ(log[4].seconds, 0.3f);
  EXPECT_EQ(log[6].kind + " " + log[6].where, "stop Other");
}

TEST_F(AudioMixerVoices, MutedOrUnknownGroupsPlayNothingAndLogNoLine) {
  enginetest::LogCapture capture;
  mixer.muted = true;
  EXPECT_FALSE(mixer.Play2D("Hit"));
  mixer.muted = false;
  EXPECT_FALSE(mixer.Play2D("Nope"));
  EXPECT_EQ(mixer.FindGroup("Nope"), nullptr);
  // The count covers both requests for "Nope", the play and the lookup. The muted play of a known
  // group is no part of it.
  EXPECT_EQ(capture.Count(engine::LogType::Warning, "AudioMixer: no sound group 'Nope'"), 2);
  EXPECT_TRUE(mixer.Log().empty());
}

TEST_F(AudioMixerVoices, VariationsAreDrawnWithTheEngineGenerator) {
  mixer.AddSoundGroup("Arrow", {"arrow_1", "arrow_2", "arrow_3"}, "Local");
  // A fixed seed makes the draws repeat from run to run. With even draws, 40 of them miss one of
  // three variations for only about 3 seeds in 10 million.
  engine.GetRandom().Seed(7);
  std::set<std::string> drawn;
  for (int i = 0; i < 40; ++i) drawn.insert(mixer.Play2D("Arrow").Sound());
  EXPECT_EQ(drawn, (std::set<std::string>{"arrow_1", "arrow_2", "arrow_3"}));
}

TEST_F(AudioMixerVoices, ThePlaylistFadesOnTheEngineClockAndPlaysItsNamedSongs) {
  mixer.RegisterPlaylist({"Stage", {{"terrain_meadow_battle", "battle_a"}, {"terrain_meadow_battle", "battle_b"}, {"terrain_meadow_boss", "boss"}}});
  EXPECT_FALSE(mixer.StartPlaylist("Missing"));
  ASSERT_TRUE(mixer.StartPlaylist("Stage"));
  EXPECT_FALSE(mixer.PlaySong("terrain_meadow_prebattle"));
  EXPECT_TRUE(mixer.Log().empty()) << "an unknown song logs nothing";
  ASSERT_TRUE(mixer.PlaySong("terrain_meadow_battle"));
  std::set<std::string> clips;
  for (int i = 0; i < 20; ++i) {
    mixer.PlaySong("terrain_meadow_battle");
    clips.insert(mixer.Log().back().where);
  }
  EXPECT_EQ(clips, (std::set<std::string>{"battle_a", "battle_b"})) << "songs sharing a name are drawn among";
  mixer.FadePlaylistVolume(0, 1);
  // 30 frames of 1/60 s are half of the one-second fade, so the volume goes from 1 to 0.5. The
  // next 31 end one frame past the fade, where the volume has to rest at exactly 0.
  Steps(30);
  EXPECT_NEAR(mixer.PlaylistVolume(), 0.5f, 1e-4);
  Steps(31);
  EXPECT_FLOAT_EQ(mixer.PlaylistVolume(), 0);
  mixer.FadePlaylistVolume(1, 1);
  Steps(15);
  EXPECT_NEAR(mixer.PlaylistVolume(), 0.25f, 1e-4);
  // A fade is logged when it is asked for, with its target: the line says 1.00 while the volume is
  // still at 0.25, and the 15 frames since have added no line.
  EXPECT_EQ(mixer.Log().back().Text().substr(5), "fade Stage bus=Music at=- volume=1.00 over=1.00");
}

TEST_F(AudioMixerVoices, TheSpeakerHearsEveryPlayOfEveryMixer) {
  std::vector<std::string> heard;
  // The callback captures a local by reference, so it must be cleared before the test returns.
  engine::AudioMixer::Speaker() = [&](const engine::SoundLogLine& line) { heard.push_back(line.name); };
  engine::AudioMixer second;
  second.AddSoundGroup("Click", {"click"});
  mixer.Play2D("Hit");
  second.Play2D("Click");
  mixer.muted = true;
  mixer.Play2D("Hit");
  engine::AudioMixer::Speaker() = nullptr;
  EXPECT_EQ(heard, (std::vector<std::string>{"Hit", "Click"}));
}

}  // namespace
