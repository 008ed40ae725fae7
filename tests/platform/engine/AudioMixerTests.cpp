/*
 * Checks how long a played sound reports itself as playing, polled once per frame on the fixture's
 * engine clock. The fixture's mixer holds one group whose three sounds have a positive length, a
 * zero length and no length. The last test runs without the fixture, to cover a mixer used while
 * no engine is current.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/AudioMixer.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class SoundPlayTests : public enginetest::EngineFixture {
 protected:
  SoundPlayTests() {
    mixer.AddSoundGroup("UI", {"Pop", "Match_Found", "Click"});
    mixer.SetSoundLength("Match_Found", 0.09);
    // Zero is a known length, so "Pop" is over at its first poll, while "Click", which is given
    // none, lasts for its frame.
    mixer.SetSoundLength("Pop", 0);
  }
  // The playing state after each of the frames, started inside the first.
  std::vector<bool> PlayingOver(const std::string& sound, int frames, double seconds = 1.0 / 60.0) {
    engine::SoundPlay play;
    std::vector<bool> states;
    // The play comes after this first frame, so the first state is polled at +0 and n states take
    // n - 1 further steps.
    clock.Advance(seconds);
    engine.RunFrame();
    play = mixer.PlaySound("UI", sound);
    EXPECT_TRUE(play) << sound;
    states.push_back(play.IsPlaying());
    for (int i = 1; i < frames; ++i) {
      Step(seconds);
      states.push_back(play.IsPlaying());
    }
    return states;
  }
  engine::AudioMixer mixer;
};

TEST_F(SoundPlayTests, ASoundPlaysForItsLengthOnTheEngineClockAndOneWithoutALengthForItsFrame) {
  struct Case {
    std::string sound;
    double frameSeconds;
    std::vector<bool> playing;
  };
  const Case cases[] = {
      // 0.09 s: the polls at +0 .. +5/60 fall inside it, +6/60 does not; at 0.05 s a frame, two do.
      {"Match_Found", 1.0 / 60.0, {true, true, true, true, true, true, false, false}},
      {"Match_Found", 0.05, {true, true, false, false}},
      {"Click", 1.0 / 60.0, {true, false, false}},
      {"Pop", 1.0 / 60.0, {false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayingOver(c.sound, static_cast<int>(c.playing.size()), c.frameSeconds), c.playing) << c.sound << " " << c.frameSeconds;
  }
}

TEST_F(SoundPlayTests, PausedTimeDoesNotHoldASoundAndAFailedOrEngineLessPlayNeverPlays) {
  // Scaled time stands still, yet the sound must end: the eighth poll is at 7/60 s, about 0.117,
  // past its 0.09.
  engine.GetTime().SetTimeScale(0);
  const auto states = PlayingOver("Match_Found", 8);
  EXPECT_FALSE(states.back());

  const engine::SoundPlay unknown = mixer.PlaySound("UI", "Boom");
  EXPECT_FALSE(unknown);
  EXPECT_FALSE(unknown.IsPlaying());
  EXPECT_FALSE(engine::SoundPlay{}.IsPlaying());
  // Only the play made inside PlayingOver is recorded; the unknown sound leaves no entry.
  EXPECT_EQ(mixer.Plays().size(), 1u);
}

TEST(SoundPlayWithoutEngineTests, APlayWithNoEngineRunningIsRecordedButNeverPlaying) {
  ASSERT_EQ(engine::Engine::Current(), nullptr);
  engine::AudioMixer mixer;
  mixer.AddSoundGroup("UI", {"Pop"});
  const engine::SoundPlay play = mixer.PlaySound("UI");
  EXPECT_TRUE(play);
  EXPECT_EQ(play.Sound(), "Pop");
  EXPECT_FALSE(play.IsPlaying());
  EXPECT_EQ(mixer.Plays().size(), 1u);
}

}  // namespace
