#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Sha256.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::ContentCatalog;
using engine::ContentOperation;
using enginetest::EngineFixture;

class ContentCatalogTests : public EngineFixture {
 protected:
  void SetUp() override {
    root = fs::path(BATTLE_TEST_OUTPUT_DIR) / "catalog" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root);
    content = root / "content";
    fs::copy(fs::path(BATTLE_TEST_FIXTURES_DIR) / "bundle-content", content, fs::copy_options::recursive);
    engine::PackRules rules;
    rules.labels["menu"] = {"DL_Metagame"};
    rules.dependencies["menu"] = {"shared"};
    engine::PackBundles(content, root / "bundles", rules);
  }
  // Steps frames until the operation is done (at most 50).
  int Await(const std::shared_ptr<ContentOperation>& op) {
    int frames = 0;
    while (!op->IsDone() && frames < 50) {
      Step();
      ++frames;
    }
    return frames;
  }
  static std::int64_t SizeOf(const fs::path& file) { return static_cast<std::int64_t>(fs::file_size(file)); }
  fs::path root, content;
};

TEST(Sha256Tests, KnownDigests) {
  EXPECT_EQ(engine::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(engine::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(ContentCatalogTests, ALabelDownloadsItsBundlesAndTheirDependenciesWithRealSizesOverFrames) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  catalog.bytesPerFrame = 64;
  ASSERT_EQ(Await(catalog.Initialize()), 1);
  EXPECT_EQ(catalog.Labels(), (std::vector<std::string>{"DL_Metagame", "menu", "shared"}));
  const std::int64_t expected = SizeOf(content / "menu/popup.json") + SizeOf(content / "shared/colours.json");
  auto size = catalog.GetDownloadSizeAsync("DL_Metagame");
  Await(size);
  EXPECT_EQ(size->totalBytes, expected);
  auto download = catalog.DownloadDependenciesAsync("DL_Metagame");
  std::vector<float> progress;
  while (!download->IsDone()) {
    Step();
    progress.push_back(download->PercentComplete());
  }
  ASSERT_EQ(download->status, ContentOperation::Status::Succeeded) << download->error;
  EXPECT_GE(progress.size(), 2u);  // a whole file per frame at this budget
  EXPECT_LT(progress.front(), 1.0f);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  auto again = catalog.GetDownloadSizeAsync("DL_Metagame");
  Await(again);
  EXPECT_EQ(again->totalBytes, 0);
  EXPECT_EQ(engine::Sha256HexOfFile(root / "cache/files/menu/popup.json"), engine::Sha256HexOfFile(content / "menu/popup.json"));
}

TEST_F(ContentCatalogTests, ACorruptedBundleFileFailsTheDownloadAndIsNotKept) {
  std::ofstream(root / "bundles/files/shared/colours.json", std::ios::app) << " ";
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  auto download = catalog.DownloadDependenciesAsync("shared");
  Await(download);
  EXPECT_EQ(download->status, ContentOperation::Status::Failed);
  EXPECT_NE(download->error.find("does not match the catalogue"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "cache/files/shared/colours.json"));
}

TEST_F(ContentCatalogTests, UpdatesAreFoundByTheCatalogueHashAndApplied) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  auto check = catalog.CheckForCatalogUpdates();
  Await(check);
  EXPECT_EQ(check->catalogs.size(), 1u);
  Await(catalog.UpdateCatalogs());
  auto none = catalog.CheckForCatalogUpdates();
  Await(none);
  EXPECT_TRUE(none->catalogs.empty());
  std::ofstream(content / "shared/colours.json") << R"({"green": "#00FF00"})";
  engine::PackBundles(content, root / "bundles");
  auto changed = catalog.CheckForCatalogUpdates();
  Await(changed);
  EXPECT_EQ(changed->catalogs.size(), 1u);
}

TEST_F(ContentCatalogTests, LoadsInstantiatesAndReleasesByAddress) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  auto colours = catalog.LoadAssetAsync("shared/colours");
  Await(colours);
  ASSERT_EQ(colours->status, ContentOperation::Status::Succeeded) << colours->error;
  EXPECT_EQ(colours->asset["red"], "#D64545");
  auto instance = catalog.InstantiateAsync("menu/popup");
  EXPECT_EQ(Await(instance), 1);
  ASSERT_NE(instance->instance, nullptr);
  EXPECT_EQ(instance->instance->Find("Title")->GetComponent<engine::Text>()->GetText(), "HELLO");
  EXPECT_EQ(catalog.HoldCount("menu/popup"), 1);
  catalog.Release("menu/popup");
  EXPECT_EQ(catalog.HoldCount("menu/popup"), 0);
  auto missing = catalog.LoadAssetAsync("menu/nothing");
  Await(missing);
  EXPECT_EQ(missing->status, ContentOperation::Status::Failed);
}

TEST_F(ContentCatalogTests, ACatalogueNamingAPathOutsideTheBundleFolderIsRefused) {
  std::ofstream(root / "bundles/catalog.json", std::ios::trunc)
      << R"({"bundles": [{"name": "x", "labels": ["x"], "dependencies": [], "files": [{"address": "a", "path": "../../secret", "size": 1, "sha256": ""}]}]})";
  ContentCatalog catalog(root / "bundles", root / "cache");
  auto init = catalog.Initialize();
  Await(init);
  EXPECT_EQ(init->status, ContentOperation::Status::Failed);
  EXPECT_NE(init->error.find("outside the bundle folder"), std::string::npos);
}

TEST_F(ContentCatalogTests, TheProjectContentPacksWithItsRealSizes) {
  const fs::path bundles = root / "project";
  engine::PackBundles(BATTLE_CONTENT_DIR, bundles);
  std::int64_t onDisk = 0;
  for (const auto& e : fs::recursive_directory_iterator(BATTLE_CONTENT_DIR)) {
    if (e.is_regular_file()) onDisk += static_cast<std::int64_t>(e.file_size());
  }
  const auto catalog = engine::ReadJsonFile(bundles / "catalog.json");
  std::int64_t packed = 0;
  for (const auto& b : catalog["bundles"]) packed += b["size"].get<std::int64_t>();
  EXPECT_EQ(packed, onDisk);
  EXPECT_EQ(engine::Sha256HexOfFile(bundles / "catalog.json"), [&] {
    std::ifstream in(bundles / "catalog.hash");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
}

}  // namespace

namespace {

TEST_F(ContentCatalogTests, TextAssetsOfALabelLoadByNameAndAFileThatDoesNotMatchFails) {
  fs::create_directories(content / "tables");
  std::ofstream(content / "tables/strings-xx.txt") << "\"A\" = \"1\"\n";
  std::ofstream(content / "tables/strings-yy.txt") << "\"A\" = \"2\"\n";
  std::ofstream(content / "tables/notes.json") << "{}";
  engine::PackRules rules;
  rules.labels["tables"] = {"Tables"};
  engine::PackBundles(content, root / "bundles", rules);
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  auto load = catalog.LoadTextAssetsAsync("Tables");
  Await(load);
  ASSERT_EQ(load->status, ContentOperation::Status::Succeeded) << load->error;
  ASSERT_EQ(load->texts.size(), 2u);
  EXPECT_EQ(load->texts[0].name, "strings-xx");
  EXPECT_EQ(load->texts[0].text, "\"A\" = \"1\"\n");
  EXPECT_EQ(load->texts[1].name, "strings-yy");

  auto none = catalog.LoadTextAssetsAsync("NoSuchLabel");
  Await(none);
  EXPECT_EQ(none->status, ContentOperation::Status::Succeeded);
  EXPECT_TRUE(none->texts.empty());

  // A source file changed after packing no longer matches its digest.
  std::ofstream(root / "bundles/files/tables/strings-yy.txt") << "\"A\" = \"tampered\"\n";
  ContentCatalog fresh(root / "bundles", root / "cache2");
  Await(fresh.Initialize());
  auto tampered = fresh.LoadTextAssetsAsync("Tables");
  Await(tampered);
  EXPECT_EQ(tampered->status, ContentOperation::Status::Failed);
}

}  // namespace
