/*
 * Plays a failing and then repaired start download through the real loading view and message box.
 * The fixture packs four files of one megabyte, lets the catalogue handle one per frame and hands
 * the catalogue and the box to the download tool through static pointers. The test damages one
 * packed file, follows the progress text to the failure, repairs the file and presses the retry
 * button. The routine has to stay alive throughout, since it is what waits for the press.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/app/AssetsDownloader.h"
#include "client/app/ContentDownloadTool.h"
#include "client/ui/GenericMessageView.h"
#include "client/ui/LoadingView.h"
#include "tests/client/ui/UiFixture.h"

namespace {

namespace fs = std::filesystem;

// Stage progress of a player whose tutorial is done and who has nothing else: the other answers
// are false, and there are no arena labels to download.
struct TutorialDone : client::IStagesProgress {
  [[nodiscard]] bool IsTutorialCompleted() const override { return true; }
  [[nodiscard]] bool IsLoaded() const override { return false; }
  [[nodiscard]] std::optional<std::vector<std::string>> CurrentArenaDownloadLabels() const override { return std::nullopt; }
  [[nodiscard]] bool IsTrainingArenaCompleted() const override { return false; }
  [[nodiscard]] bool IsFirstTimeFlowCompleted() const override { return false; }
};

// The start download of 4 MB of menu content on the project's loading view, with the project's
// message box for a failure.
class DownloadScreenTests : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UseLanguage("en_US");
    UsePresenter();
    loading = Make<client::LoadingView>("LoadingView");
    // The view loads its own assets from the UI fixture's catalogue. The one being downloaded is a
    // separate object with its own folders, so the damaged file cannot affect the view.
    loading->contentCatalog = catalog.get();
    box = Make<client::GenericMessageView>("GenericMessageView");
    const std::string megabyte(1000000, 'm');
    fs::create_directories(folder / "dl-content/menu");
    for (int i = 0; i < 4; ++i) std::ofstream(folder / "dl-content/menu" / ("part-" + std::to_string(i) + ".bin"), std::ios::binary) << megabyte;
    engine::PackRules rules;
    rules.labels["menu"] = {client::AssetsDownloader::LabelMetagame};
    engine::PackBundles(folder / "dl-content", folder / "dl-bundles", rules);
    downloads = std::make_unique<engine::ContentCatalog>(folder / "dl-bundles", folder / "dl-cache");
    // The limit equals the size of one file, so progress moves in steps of 25 % and the test can
    // stop at exactly half.
    downloads->bytesPerFrame = 1000000;
    client::ContentDownloadTool::Catalog() = downloads.get();
    client::ContentDownloadTool::MessageView() = box;
    downloader = engine.CreateObject("AssetsDownloader")->AddComponent<client::AssetsDownloader>();
    downloader->UseStages(&stages);
  }
  void TearDown() override {
    // Cleared here because the catalogue is a member and goes away with the fixture, after which
    // the static pointer would dangle.
    client::ContentDownloadTool::Catalog() = nullptr;
    client::ContentDownloadTool::MessageView() = nullptr;
  }
  client::LoadingView* loading = nullptr;
  client::GenericMessageView* box = nullptr;
  client::AssetsDownloader* downloader = nullptr;
  std::unique_ptr<engine::ContentCatalog> downloads;
  TutorialDone stages;
};

TEST_F(DownloadScreenTests, TheLoadingViewCountsMegabytesAndAFailedDownloadWaitsForRetry) {
  loading->Show();
  // The download starts only once the view has finished appearing, so the progress texts are read
  // from a fully shown screen.
  for (int i = 0; i < 60 && !loading->FullyVisible(); ++i) Step();
  const fs::path part = folder / "dl-bundles/files/menu/part-3.bin";
  // One extra byte makes the last file differ from what was packed. The files before it stay
  // intact, so progress is still shown before the failure.
  std::ofstream(part, std::ios::app) << "x";

  auto handle = engine.Routines().Start(host, downloader->CheckDownloadAssets("StartScene", loading));
  // Two of the four files are 50 %, or 2 of 4 MB. The loop leaves at that frame, because the next
  // steps would overwrite the texts checked below.
  for (int i = 0; i < 30 && driver.TextOf("Game/LoadingView/Progress/Percentage") != "50 %"; ++i) Step();
  EXPECT_EQ(driver.TextOf("Game/LoadingView/Progress/Title"), "Downloading");
  EXPECT_EQ(driver.TextOf("Game/LoadingView/Progress/Percentage"), "50 %");
  EXPECT_EQ(driver.TextOf("Game/LoadingView/Progress/Detail"), "2Mb / 4Mb");
  Shot("download-progress");

  for (int i = 0; i < 60 && !driver.IsVisible("Game/GenericMessageView/Content"); ++i) Step();
  ASSERT_TRUE(driver.IsVisible("Game/GenericMessageView/Content"));
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/Title"), "Download failed");
  EXPECT_EQ(driver.TextOf("Game/GenericMessageView/Content/OkButton/Label"), "Retry");
  Settle();
  Shot("download-error");
  Steps(120);
  EXPECT_TRUE(handle.IsRunning()) << "the player cannot skip the error";

  // Writes back exactly the bytes that were packed, a million times the letter m, so the retry
  // finds a file that matches the catalogue again.
  std::ofstream(part, std::ios::binary | std::ios::trunc) << std::string(1000000, 'm');
  driver.Tap("Game/GenericMessageView/Content/OkButton");
  for (int i = 0; i < 120 && handle.IsRunning(); ++i) Step();
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(fs::exists(folder / "dl-cache/files/menu/part-3.bin"));
  EXPECT_FALSE(downloader->IsDownloading());
  Settle();
  EXPECT_FALSE(driver.IsActive("Game/GenericMessageView")) << "the box hid itself on the press";
}

}  // namespace
