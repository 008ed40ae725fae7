/*
 * Checks that an audio source plays only while it has a clip and that giving it a different clip,
 * or none, stops it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Audio.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class AudioSourceTest : public enginetest::EngineFixture {};

TEST_F(AudioSourceTest, PlaysOnlyWithAClipAndAChangedClipStopsIt) {
  auto* source = engine.CreateObject("Music")->AddComponent<engine::AudioSource>();
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->Played().empty());

  auto menu = std::make_shared<engine::AudioClip>(engine::AudioClip{"menu", 30});
  source->SetClip(menu);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  source->SetClip(menu);
  EXPECT_TRUE(source->IsPlaying()) << "the same clip again changes nothing";
  // A different clip stops the source and does not start by itself; it takes another Play.
  source->SetClip(std::make_shared<engine::AudioClip>(engine::AudioClip{"battle", 30}));
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  source->SetClip(nullptr);
  EXPECT_FALSE(source->IsPlaying());
  // Only plays that had a clip are listed: the first Play added nothing, and neither did any
  // SetClip.
  EXPECT_EQ(source->Played(), (std::vector<std::string>{"menu", "battle"}));
}

}  // namespace
