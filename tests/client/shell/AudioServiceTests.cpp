/*
 * Checks the audio service's volumes, listener and fades by stepping the engine's clock and
 * reading the mixer's decibel values back. Fades run as work spread over steps, so a test starts
 * one, advances in 0.1 s steps, and looks at the level or the clip at points before, during and
 * after it. The values used here lie on a straight line from 0 at -80 dB to 1 at 0 dB, so 0.25 is
 * -60 and 0.5 is -40.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/shell/AudioService.h"
#include "client/shell/Signals.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::AudioService;

class AudioServiceTest : public enginetest::EngineFixture {
 protected:
  // The service starts under a parent and its music source sits two levels below it, so that
  // Initialize has to detach the one and search deeply for the other. The mixer, with both
  // parameters exposed, and the music list are in place before a test calls Initialize.
  AudioServiceTest() {
    mixer.ExposeParameter(AudioService::SOUNDS_VOLUME);
    mixer.ExposeParameter(AudioService::MUSIC_VOLUME);
    auto* parent = engine.CreateObject("Parent");
    auto* object = engine.CreateObject("AudioService", parent);
    engine.CreateObject("Speakers", object)->CreateChild("MusicSource")->AddComponent<engine::AudioSource>();
    service = object->AddComponent<AudioService>();
    service->m_AudioMixer = &mixer;
    service->m_MusicSetup = {{"menu", 0.5f, Clip("menu")}, {"battle", 1.0f, Clip("battle")}};
  }
  // Runs before the mixer member and the engine in the base class are destroyed, so no fade
  // outlives what it writes to. One test has already called Deinitialize by then, so a second call
  // must be harmless.
  ~AudioServiceTest() override { service->Deinitialize(); }
  static std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) {
    return std::make_shared<engine::AudioClip>(engine::AudioClip{name, 60});
  }
  float Db(const char* parameter) const {
    float value = 0;
    EXPECT_TRUE(mixer.GetFloat(parameter, value));
    return value;
  }
  engine::AudioMixer mixer;
  AudioService* service;
};

TEST_F(AudioServiceTest, InitializeDetachesTheObjectAddsTheListenerAndSetsTheOptionVolumes) {
  service->soundsOption = [] { return 0.25f; };
  service->musicOption = [] { return 0.5f; };
  service->Initialize();
  EXPECT_EQ(service->Owner()->Parent(), nullptr);
  EXPECT_EQ(service->Owner()->Scene(), &engine.Scenes().PersistentScene());
  ASSERT_NE(service->Listener(), nullptr);
  EXPECT_NE(service->Listener()->GetComponent<engine::AudioListener>(), nullptr);
  ASSERT_NE(service->MusicSource(), nullptr) << "found below a child, by name";
  EXPECT_FLOAT_EQ(Db(AudioService::SOUNDS_VOLUME), -60);
  EXPECT_FLOAT_EQ(Db(AudioService::MUSIC_VOLUME), -40);
  client::Signals::GameOptionsChanged.Emit();  // connected, and does nothing
  EXPECT_FLOAT_EQ(Db(AudioService::MUSIC_VOLUME), -40);

  auto* reference = engine.CreateObject("Camera");
  reference->localPosition = {3, 4, 5};
  const engine::Vector3 before = service->Listener()->Position();
  service->OnUpdate();
  EXPECT_EQ(service->Listener()->Position(), before) << "no reference yet";
  service->SetReferenceTransform(reference);
  service->OnUpdate();
  EXPECT_EQ(service->Listener()->Position(), reference->Position());
  EXPECT_NE(service->Listener()->Position(), before);
}

TEST_F(AudioServiceTest, SoundFades) {
  service->Initialize();
  service->FadeSounds(0.5f, 0, 0);
  EXPECT_FLOAT_EQ(Db(AudioService::SOUNDS_VOLUME), -40) << "no duration: at once";

  service->SetSoundsVolume(1);
  // The arguments are target, duration and delay. After 0.3 s the delay of 0.5 s still holds;
  // after 0.6 s the fade has begun but is far from its end.
  service->FadeSounds(0, 1, 0.5f);
  Steps(3, 0.1);
  EXPECT_FLOAT_EQ(Db(AudioService::SOUNDS_VOLUME), 0) << "the real-time delay holds the fade";
  Steps(3, 0.1);
  const float midway = Db(AudioService::SOUNDS_VOLUME);
  EXPECT_LT(midway, 0);
  EXPECT_GT(midway, -80);

  // A second fade stops the first and starts from the mixer's volume now.
  service->FadeSounds(1, 0.5f, 0);
  // Read without a step in between, so the new fade takes its first step inside the call itself.
  // That step covers 0.1 of 0.5 s, a fifth of the way to 1: a start at 0.9 would give 0.92.
  const float restart = Db(AudioService::SOUNDS_VOLUME);
  const float startVolume = AudioService::FromDb(midway);
  const float expectedFirst = startVolume + (0.1f / 0.5f) * (1 - startVolume);  // one 0.1 s step of 0.5 s
  EXPECT_NEAR(AudioService::FromDb(restart), expectedFirst, 1e-4) << "first step from the mixer's volume, at the last frame's time";
  Steps(10, 0.1);
  EXPECT_FLOAT_EQ(Db(AudioService::SOUNDS_VOLUME), 0);
  EXPECT_FALSE(service->IsFadingSounds());
}

// The target is multiplied by the player's option: 1 times 0.5 is 0.5, which is -40 dB.
TEST_F(AudioServiceTest, ASoundFadeScalesByTheSoundOption) {
  service->soundsOption = [] { return 0.5f; };
  service->Initialize();
  service->FadeSounds(1, 0.2f, 0);
  Steps(5, 0.1);
  EXPECT_FLOAT_EQ(Db(AudioService::SOUNDS_VOLUME), -40);
}

TEST_F(AudioServiceTest, MusicFadesBetweenClips) {
  service->Initialize();
  auto* source = service->MusicSource();
  mixer.SetFloat(AudioService::MUSIC_VOLUME, -80);

  service->FadeMusic(0.2f, "menu");
  Steps(4, 0.1);
  EXPECT_EQ(service->CurrentMusic(), "menu");
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(Db(AudioService::MUSIC_VOLUME), AudioService::ToDb(0.5f)) << "the clip's own volume";

  // The same clip at its volume: nothing happens, not even a restart.
  service->FadeMusic(1, "menu");
  EXPECT_FALSE(service->IsFadingMusic());
  // The source records each start of a clip, so a restart of "menu" would add a second entry.
  EXPECT_EQ(source->Played().size(), 1U);

  // Another clip: out over the duration, then in.
  service->FadeMusic(0.2f, "battle");
  Step(0.1);
  EXPECT_EQ(service->CurrentMusic(), "menu") << "still fading out";
  Steps(6, 0.1);
  EXPECT_EQ(service->CurrentMusic(), "battle");
  EXPECT_FLOAT_EQ(Db(AudioService::MUSIC_VOLUME), 0);
  EXPECT_EQ(source->Played(), (std::vector<std::string>{"menu", "battle"}));

  // An empty name fades to silence and keeps the clip.
  service->FadeMusic(0.2f, "");
  Steps(4, 0.1);
  EXPECT_FLOAT_EQ(Db(AudioService::MUSIC_VOLUME), -80);
  EXPECT_EQ(service->CurrentMusic(), "battle");
  EXPECT_EQ(source->Clip()->name, "battle");

  // A name no entry has: the clip is cleared, the name forgotten, nothing fades in.
  mixer.SetFloat(AudioService::MUSIC_VOLUME, 0);
  service->FadeMusic(0.2f, "unknown");
  Steps(6, 0.1);
  EXPECT_FALSE(service->CurrentMusic().has_value());
  EXPECT_EQ(source->Clip(), nullptr);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(Db(AudioService::MUSIC_VOLUME), -80);
}

TEST_F(AudioServiceTest, DeinitializeStopsTheFadesAndDisconnects) {
  service->Initialize();
  // Both fades last 10 s, so they are certainly still running when Deinitialize is called. The
  // level is read after that call and must stay the same for another 0.5 s.
  service->FadeSounds(0, 10, 0);
  service->FadeMusic(10, "battle");
  service->Deinitialize();
  EXPECT_FALSE(service->IsFadingSounds());
  EXPECT_FALSE(service->IsFadingMusic());
  EXPECT_EQ(service->Listener(), nullptr);
  const float sounds = Db(AudioService::SOUNDS_VOLUME);
  Steps(5, 0.1);
  EXPECT_FLOAT_EQ(Db(AudioService::SOUNDS_VOLUME), sounds);
}

}  // namespace
