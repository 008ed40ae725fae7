#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Presenter.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;

class PresenterTests : public EngineFixture {};

TEST_F(PresenterTests, AnOffscreenPictureShowsAButtonInItsColourAndIsWrittenAsPng) {
  engine::Presenter presenter(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false);
  ASSERT_FALSE(presenter.HasWindow());
  engine.SetPresenter(&presenter);
  engine::SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->rect.anchorMin = {0, 0};
  canvas->rect.anchorMax = {1, 1};
  canvas->rect.sizeDelta = {0, 0};
  canvas->AddComponent<engine::Canvas>();
  engine::SceneObject* button = canvas->CreateChild("Play");
  button->rect.sizeDelta = {200, 80};
  auto* image = button->AddComponent<engine::Image>();
  image->color = {0.2f, 0.8f, 0.3f, 1};
  button->AddComponent<engine::Button>();
  engine::SceneObject* label = button->CreateChild("Label");
  label->rect.anchorMin = {0, 0};
  label->rect.anchorMax = {1, 0.4f};
  label->rect.sizeDelta = {0, 0};
  label->AddComponent<engine::Text>()->SetText("PLAY");
  Step();
  // The button sits at the screen centre; its upper part holds no text.
  const auto pixel = presenter.ReadPixel({270, 470});
  EXPECT_EQ(pixel.r, 51);
  EXPECT_EQ(pixel.g, 204);
  EXPECT_EQ(pixel.b, 77);
  const auto background = presenter.ReadPixel({10, 10});
  EXPECT_EQ(background.r, 24);
  const std::filesystem::path file = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-button.png";
  std::filesystem::remove(file);
  ASSERT_TRUE(presenter.SaveScreenshot(file));
  EXPECT_GT(std::filesystem::file_size(file), 100u);
  EXPECT_FALSE(label->GetComponent<engine::Text>()->havePropertiesChanged);
  engine.SetPresenter(nullptr);
}

}  // namespace
