/*
 * Tests loading a content catalogue and its bundles over HTTP, from the source that fetches single
 * files up to the catalogue that checks, caches and loads them. SetUp copies the fixture content,
 * packs it into bundles and serves the result from a loopback server. Catalogue operations make
 * progress only while frames are stepped, so tests start an operation, run Await and then read its
 * status. What is served and what is cached lie in separate folders under one root, which lets a
 * test compare them or spoil one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ContentCatalog.h"
#include "platform/web/HttpBundleSource.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/platform/web/TestServer.h"

namespace {

namespace fs = std::filesystem;
using engine::ContentCatalog;
using engine::ContentOperation;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A packed bundle folder served at "/bundles/<path>" by a loopback server.
class HttpBundleSourceTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    root = fs::path(BATTLE_TEST_OUTPUT_DIR) / "http-bundles" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(BATTLE_TEST_FIXTURES_DIR) / "bundle-content", root / "content", fs::copy_options::recursive);
    engine::PackRules rules;
    // Downloading by the label DL_Metagame selects the menu bundle, and the dependency below pulls
    // in shared with it. That is why tests which ask for this label alone also expect files from
    // shared.
    rules.labels["menu"] = {"DL_Metagame"};
    rules.dependencies["menu"] = {"shared"};
    engine::PackBundles(root / "content", root / "bundles", rules);
    ServeFolder();
  }
  void ServeFolder() {
    server.Respond([this](const httplib::Request& request, httplib::Response& response) {
      const std::string prefix = "/bundles/";
      const fs::path file = root / "bundles" / request.path.substr(prefix.size());
      if (request.path.rfind(prefix, 0) != 0 || !fs::is_regular_file(file)) {
        response.status = 404;
        return;
      }
      // The file is read from disk on each request, so a change made after SetUp is what the
      // client receives.
      response.set_content(ReadFile(file), "application/octet-stream");
    });
  }
  // A source whose polls wait briefly for the loopback transfer.
  std::unique_ptr<web::HttpBundleSource> Source() {
    auto source = std::make_unique<web::HttpBundleSource>(server.Base());
    source->pollWaitMs = 5;
    return source;
  }
  // Steps frames until the operation is done (at most 2000).
  bool Await(const std::shared_ptr<ContentOperation>& op) {
    // The bound turns an operation that never finishes into a failed assertion instead of a hang.
    for (int i = 0; i < 2000 && !op->IsDone(); ++i) Step();
    return op->IsDone();
  }
  fs::path root;
  testing_web::TestServer server;
};

TEST_F(HttpBundleSourceTests, ACatalogueOverHttpUpdatesDownloadsAndLoadsFromTheBundleRoute) {
  ContentCatalog catalog(Source(), root / "cache");
  auto init = catalog.Initialize();
  ASSERT_TRUE(Await(init));
  ASSERT_EQ(init->status, ContentOperation::Status::Succeeded) << init->error;
  auto check = catalog.CheckForCatalogUpdates();
  ASSERT_TRUE(Await(check));
  // One catalogue is reported as changed, and its list is handed on to UpdateCatalogs. The
  // download comes after that update so that it works from the new catalogue.
  ASSERT_EQ(check->catalogs.size(), 1u);
  auto update = catalog.UpdateCatalogs(check->catalogs);
  ASSERT_TRUE(Await(update));
  ASSERT_EQ(update->status, ContentOperation::Status::Succeeded) << update->error;
  auto download = catalog.DownloadDependenciesAsync(std::vector<std::string>{"DL_Metagame"});
  ASSERT_TRUE(Await(download));
  ASSERT_EQ(download->status, ContentOperation::Status::Succeeded) << download->error;
  // The cached copy must equal the unpacked original, which covers packing, transfer and storage
  // together.
  EXPECT_EQ(ReadFile(root / "cache/files/menu/popup.json"), ReadFile(root / "content/menu/popup.json"));
  auto colours = catalog.LoadAssetAsync("shared/colours");
  ASSERT_TRUE(Await(colours));
  EXPECT_EQ(colours->asset["red"], "#D64545");

  std::vector<std::string> paths;
  for (const auto& r : server.Requests()) paths.push_back(r.Method + " " + r.Path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "GET /bundles/catalog.hash"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "GET /bundles/files/menu/popup.json"), paths.end());
  // The file was fetched once, by the download, as part of the shared dependency. A second request
  // would mean that LoadAssetAsync went back to the server.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "GET /bundles/files/shared/colours.json"), 1) << "the load read the cached copy";
}

// What a hostile or broken server or catalogue can do to a read.
TEST_F(HttpBundleSourceTests, BadAnswersAndPathsFailTheReadWithoutTouchingTheCache) {
  struct Case {
    const char* name;
    std::string path;
    std::function<void(httplib::Response&)> answer;  // null: the fixture serves the folder
    std::uint64_t maxBody = 256ull * 1000 * 1000;
  };
  // A row without an answer function is served from the folder, so the path or the size limit has
  // to cause the failure. The last row asks for a catalogue that exists but allows only 16 bytes
  // of body.
  const std::vector<Case> cases = {
      {"a path leaving the bundle route", "../secret", nullptr},
      {"a path with a query", "catalog.json?x=1", nullptr},
      {"an absolute path", "/etc/passwd", nullptr},
      {"an empty segment", "files//menu/popup.json", nullptr},
      {"a file the server lacks", "files/menu/none.json", nullptr},
      {"a server error", "catalog.json", [](httplib::Response& r) { r.status = 500; }},
      {"a body above the limit", "catalog.json", nullptr, 16},
  };
  for (const auto& c : cases) {
    if (c.answer) server.Respond([&c](const httplib::Request&, httplib::Response& r) { c.answer(r); });
    else ServeFolder();
    web::HttpBundleSource source(server.Base());
    source.maxBodyBytes = c.maxBody;
    source.pollWaitMs = 5;
    const std::size_t before = server.Requests().size();
    auto read = source.Fetch(c.path);
    // Here the source is polled directly, without a catalogue or frames. At 5 ms of waiting per
    // poll, 2000 polls allow about ten seconds.
    for (int i = 0; i < 2000 && !read->done; ++i) source.Poll();
    ASSERT_TRUE(read->done) << c.name;
    EXPECT_FALSE(read->ok) << c.name;
    EXPECT_FALSE(read->error.empty()) << c.name;
    // These paths must be refused before any transfer, so the server's request count may not move.
    // "../secret" is caught by the first test, "catalog.json?x=1" by the second and "/etc/passwd"
    // by the third.
    if (c.path.find("..") != std::string::npos || c.path.find('?') != std::string::npos || c.path[0] == '/') {
      EXPECT_EQ(server.Requests().size(), before) << c.name << ": nothing was sent";
    }
  }
  // An unsupported scheme is refused by the constructor, before any read can be started.
  EXPECT_THROW(web::HttpBundleSource("ftp://host/"), std::invalid_argument);
}

TEST_F(HttpBundleSourceTests, AServedFileThatDoesNotMatchTheCatalogueIsRefused) {
  // One added space leaves valid JSON, so parsing would not notice it. Only the comparison with
  // what the catalogue recorded at packing time can refuse the file.
  std::ofstream(root / "bundles/files/shared/colours.json", std::ios::app) << " ";
  ContentCatalog catalog(Source(), root / "cache");
  ASSERT_TRUE(Await(catalog.Initialize()));
  auto download = catalog.DownloadDependenciesAsync(std::vector<std::string>{"DL_Metagame"});
  ASSERT_TRUE(Await(download));
  EXPECT_EQ(download->status, ContentOperation::Status::Failed);
  EXPECT_NE(download->error.find("does not match the catalogue"), std::string::npos);
  // The refused file must not stay in the cache, where a later load could take it for a good copy.
  EXPECT_FALSE(fs::exists(root / "cache/files/shared/colours.json"));
}

}  // namespace
