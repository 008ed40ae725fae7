// The client's HTTP bundle source against the backend's bundle route: a catalogue updated,
// downloaded and loaded from a packed folder the backend serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/web/HttpBundleSource.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

namespace fs = std::filesystem;

// Packs a small content tree, has the backend serve it, and runs the client's engine by hand so
// that catalogue operations can finish inside a test.
class BundleSourceOverBackendTest : public BackendTest {
 protected:
  void Configure(services::BackendOptions& options) override {
    folder = fs::temp_directory_path() / ("battle-bundle-source-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "content/menu");
    fs::create_directories(folder / "content/shared");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // PackBundles reads it.
    std::ofstream(folder / "content/menu/popup.prefab") << R"({"root": {"name": "Popup"}})";
    std::ofstream(folder / "content/shared/colours.json") << R"({"red": "#D64545"})";
    engine::PackRules rules;
    // Only "menu" has the label; "shared" is reached as its dependency.
    rules.labels["menu"] = {"DL_Metagame"};
    rules.dependencies["menu"] = {"shared"};
    engine::PackBundles(folder / "content", folder / "bundles", rules);
    options.BundleFolder = folder / "bundles";
  }
  void TearDown() override { fs::remove_all(folder); }
  // Hides the base fixture's Await. Steps up to 2000 frames of 1/60 s, about 33 s on the manual
  // clock, and returns false for a failed operation as for an unfinished one.
  bool Await(const std::shared_ptr<engine::ContentOperation>& op) {
    for (int i = 0; i < 2000 && !op->IsDone(); ++i) {
      clock.Advance(1.0 / 60);
      engine.RunFrame();
    }
    return op->IsDone() && op->status == engine::ContentOperation::Status::Succeeded;
  }
  fs::path folder;
  // Must stay above `engine`, which is constructed from it: members are initialised in the order
  // declared.
  engine::ManualClock clock;
  engine::Engine engine{clock};
};

TEST_F(BundleSourceOverBackendTest, TheCatalogueUpdatesDownloadsAndLoadsThroughTheBundleRoute) {
  auto source = std::make_unique<web::HttpBundleSource>(base);
  // Set before the move below, which leaves `source` null.
  source->pollWaitMs = 5;
  engine::ContentCatalog catalog(std::move(source), folder / "cache");
  ASSERT_TRUE(Await(catalog.Initialize()));
  auto check = catalog.CheckForCatalogUpdates();
  ASSERT_TRUE(Await(check));
  ASSERT_TRUE(Await(catalog.UpdateCatalogs(check->catalogs)));
  auto size = catalog.GetDownloadSizeAsync(std::vector<std::string>{"DL_Metagame"});
  ASSERT_TRUE(Await(size));
  EXPECT_GT(size->totalBytes, 0);
  auto download = catalog.DownloadDependenciesAsync(std::vector<std::string>{"DL_Metagame"});
  ASSERT_TRUE(Await(download)) << download->error;
  auto popup = catalog.LoadAssetAsync("menu/popup");
  ASSERT_TRUE(Await(popup)) << popup->error;
  EXPECT_EQ(popup->asset["root"]["name"], "Popup");
  // The same label now needs 0 bytes, because the download filled the cache folder.
  auto none = catalog.GetDownloadSizeAsync(std::vector<std::string>{"DL_Metagame"});
  ASSERT_TRUE(Await(none));
  EXPECT_EQ(none->totalBytes, 0);
}

}  // namespace
}  // namespace backend_tests
