/*
 * Packs small bundles, lets the client download or load them, and checks which bundles end up in
 * the cache, what the progress view was told and how many holds remain. The downloader tests
 * choose a stage of play through a fake, start a scene's download and step frames until its
 * routine ends. The loader test works one level higher, on single assets from an initialized
 * catalogue, and counts callbacks and holds. Files are served from and cached under the fixture's
 * root folder, so a test can damage a served file or wipe the cache between runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/app/AssetsDownloader.h"
#include "client/app/PersistentAssetLoader.h"
#include "tests/client/app/ContentFixture.h"

namespace {

namespace fs = std::filesystem;
using apptest::ContentFixture;
using apptest::RecordingProgress;
using client::AssetsDownloader;

// Answers come straight from plain fields, so a test can change the stage of play between two
// downloads. By default nothing is completed or loaded and there is no current arena.
struct FakeStages : client::IStagesProgress {
  bool tutorial = false, loaded = false, training = false, firstTimeFlow = false;
  std::optional<std::vector<std::string>> arena;
  [[nodiscard]] bool IsTutorialCompleted() const override { return tutorial; }
  [[nodiscard]] bool IsLoaded() const override { return loaded; }
  [[nodiscard]] std::optional<std::vector<std::string>> CurrentArenaDownloadLabels() const override { return arena; }
  [[nodiscard]] bool IsTrainingArenaCompleted() const override { return training; }
  [[nodiscard]] bool IsFirstTimeFlowCompleted() const override { return firstTimeFlow; }
};

class AssetsDownloaderTests : public ContentFixture {
 protected:
  AssetsDownloaderTests() {
    downloader = engine.CreateObject("AssetsDownloader")->AddComponent<AssetsDownloader>();
    // The downloader is given the address of the member, so tests assign new values into stages
    // rather than replace the object.
    downloader->UseStages(&stages);
  }
  // Looks only for the five names listed here; a bundle under another name would go unnoticed
  // unless it is added.
  [[nodiscard]] std::set<std::string> CachedBundles() const {
    std::set<std::string> out;
    for (const char* b : {"common", "meta", "training", "arena", "extra"}) {
      if (Cached(b)) out.insert(b);
    }
    return out;
  }
  FakeStages stages;
  AssetsDownloader* downloader = nullptr;
};

TEST_F(AssetsDownloaderTests, EachSceneDownloadsTheLabelsItsStageOfPlayNeeds) {
  const std::set<std::string> all = {"common", "meta", "training", "arena", "extra"};
  struct Case {
    const char* name;
    const char* scene;
    FakeStages stages;
    std::set<std::string> bundles;  // meta depends on common
  };
  auto stagesOf = [](bool tutorial, bool loaded, bool training, bool firstTimeFlow, std::optional<std::vector<std::string>> arena) {
    FakeStages s;
    s.tutorial = tutorial;
    s.loaded = loaded;
    s.training = training;
    s.firstTimeFlow = firstTimeFlow;
    s.arena = std::move(arena);
    return s;
  };
  const std::vector<std::string> arena1 = {"Arena1"};
  // The extra bundle marks a full download, as it appears only where all is expected. In
  // GameScene, for example, training = false gives common and meta; training = true with loaded =
  // true gives all five; with loaded = false it falls back to common and meta.
  const std::vector<Case> cases = {
      {"start, tutorial not done, arenas not loaded", "StartScene", stagesOf(false, false, false, false, arena1), {"common", "training"}},
      {"start, tutorial done, arenas not loaded", "StartScene", stagesOf(true, false, false, true, arena1), {"common", "meta"}},
      {"start, arenas loaded, first-time flow running", "StartScene", stagesOf(true, true, false, false, arena1), {"common", "meta", "arena"}},
      {"start, arenas loaded, first-time flow done", "StartScene", stagesOf(true, true, true, true, arena1), all},
      {"main, first-time flow running", "MainScene", stagesOf(true, true, false, false, arena1), {"arena"}},
      {"main, first-time flow running, no arena", "MainScene", stagesOf(true, true, false, false, std::nullopt), {}},
      {"main, first-time flow done", "MainScene", stagesOf(true, true, true, true, arena1), all},
      {"main, arenas not loaded", "MainScene", stagesOf(true, false, true, true, arena1), {}},
      {"game, training arena", "GameScene", stagesOf(true, true, false, false, arena1), {"common", "meta"}},
      {"game, a later arena", "GameScene", stagesOf(true, true, true, false, arena1), all},
      {"game, a later arena, arenas not loaded", "GameScene", stagesOf(true, false, true, false, arena1), {"common", "meta"}},
      {"another scene", "SampleScene", stagesOf(true, true, true, true, arena1), {}},
  };
  for (const auto& c : cases) {
    // Without an empty cache, bundles kept from the previous case would be counted for this one.
    fs::remove_all(root / "cache");
    Pack();
    stages = c.stages;
    RecordingProgress view;
    Run(downloader->CheckDownloadAssets(c.scene, &view));
    EXPECT_EQ(CachedBundles(), c.bundles) << c.name;
    EXPECT_FALSE(downloader->IsDownloading()) << c.name;
  }
}

TEST_F(AssetsDownloaderTests, AFailureWithAViewIsRetriedUntilItSucceedsAndABackgroundOneIsDropped) {
  Pack();
  const fs::path served = root / "bundles/files/meta/meta.json";
  // The intact content is read before the damage below, so that the same bytes can be served again
  // later.
  const std::string good = [&] {
    std::ifstream in(served);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // The space leaves the JSON valid but the file one byte longer than when it was packed, which is
  // enough to make the download of meta fail. The temporary stream closes at the end of the
  // statement, so the byte is on disk before the download starts.
  std::ofstream(served, std::ios::app) << " ";

  // In a match (no view) the failure ends the download at once.
  stages.tutorial = stages.loaded = true;
  enginetest::LogCapture logs;
  // With training still false, GameScene asks for common and meta, so it is sure to meet the
  // damaged file. The low frame count shows that no retry was waited for.
  const int frames = Run(downloader->CheckDownloadAssets("GameScene", nullptr));
  EXPECT_LT(frames, 30);
  EXPECT_FALSE(Cached("meta"));
  EXPECT_FALSE(downloader->IsDownloading());

  // With a view the download retries behind the error (without a message box: after 2 s).
  RecordingProgress view;
  auto handle = Start(downloader->CheckDownloadAssets("StartScene", &view));
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_TRUE(handle.IsRunning());
  EXPECT_TRUE(downloader->IsDownloading());
  // A hidden view while the routine still runs means that an attempt has failed and the next one
  // is pending.
  EXPECT_GE(view.hidden, 1);
  std::ofstream(served, std::ios::trunc) << good;
  // At most 400 steps of 0.05 make 20 s, well beyond the 2 s before a retry.
  for (int i = 0; i < 400 && handle.IsRunning(); ++i) Step(0.05);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(Cached("meta"));
  EXPECT_FALSE(downloader->IsDownloading());
  EXPECT_EQ(view.shown, 2) << "the retry downloads only what the first attempt did not keep";
  // Two attempts with two hides each give 4.
  EXPECT_EQ(view.hidden, 4) << "each attempt hidden by the tool and by the service";
}

TEST_F(AssetsDownloaderTests, ASceneChangeTakesOverTheRunningDownloadAndWaitsForIt) {
  // Six more files in common, served one a frame, keep the download running long enough for a
  // second routine to join it.
  for (int i = 0; i < 6; ++i) Write("common/part-" + std::to_string(i) + ".json", "{\"part\": " + std::to_string(i) + "}");
  Pack(1);  // one file a frame
  RecordingProgress start, loading;
  auto download = Start(downloader->CheckDownloadAssets("StartScene", &start));
  // A first percentage proves that the download is under way; a wait started earlier might find
  // nothing to take over.
  for (int i = 0; i < 8 && start.percentages.empty(); ++i) Step();
  ASSERT_FALSE(start.percentages.empty());
  auto wait = Start(downloader->WaitPendingDownload(&loading));
  EXPECT_EQ(loading.shown, 1);
  int frames = 0;
  for (; frames < 100 && wait.IsRunning(); ++frames) {
    EXPECT_TRUE(downloader->IsDownloading());
    Step();
  }
  EXPECT_FALSE(wait.IsRunning());
  EXPECT_FALSE(downloader->IsDownloading());
  // The waiting routine may end before the one that started the download, which gets one more
  // frame to notice.
  Step();
  EXPECT_FALSE(download.IsRunning()) << "the scene's own routine ends once its download has";
  EXPECT_TRUE(Cached("common"));
  EXPECT_FLOAT_EQ(loading.percentages.back(), 100.0f);

  // Nothing running: the wait ends at once and shows nothing.
  RecordingProgress idle;
  Run(downloader->WaitPendingDownload(&idle));
  EXPECT_EQ(idle.shown, 0);
}

class PersistentAssetLoaderTests : public ContentFixture {};

TEST_F(PersistentAssetLoaderTests, ASecondLoadBeforeTheFirstEndsReplacesItAndEachHandleIsReleasedOnce) {
  Pack();
  InitializeCatalog();
  auto* loader = client::PersistentAssetLoader::Instance();
  ASSERT_NE(loader, nullptr);
  int calls = 0;
  loader->LoadAssetAsync("common/common", [&](const nlohmann::json& asset) {
    EXPECT_EQ(asset["bundle"], "common");
    ++calls;
  });
  // No frame has passed, so the first load is still pending. Both callbacks must run although only
  // one load and one hold remain.
  loader->LoadAssetAsync("common/common", [&](const nlohmann::json&) { ++calls; });
  Steps(3);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(loader->LoadedCount(), 1u);
  EXPECT_EQ(catalog->HoldCount("common/common"), 1) << "the replaced load was released";

  int atOnce = 0;
  loader->LoadAssetAsync("common/common", [&](const nlohmann::json&) { ++atOnce; });
  // No frame is stepped before this check, so the callback ran inside the call.
  EXPECT_EQ(atOnce, 1) << "a finished load answers at once";

  enginetest::LogCapture logs;
  bool called = false;
  loader->LoadAssetAsync("common/none", [&](const nlohmann::json&) { called = true; });
  Steps(3);
  EXPECT_FALSE(called);
  EXPECT_EQ(logs.Count(engine::LogType::Error, "Failed to load asset at address: common/none"), 1);

  loader->ReleaseAll();
  // The second call finds nothing left to release, and the hold count must stay at 0.
  loader->ReleaseAll();
  EXPECT_EQ(catalog->HoldCount("common/common"), 0);
  EXPECT_EQ(loader->LoadedCount(), 0u);
}

}  // namespace
