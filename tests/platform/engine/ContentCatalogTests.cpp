/*
 * Checks the path of content from a source folder to a running game: PackBundles writes files, a
 * catalogue and its hash into a bundle folder, and a ContentCatalog reads those and keeps
 * downloaded files in a cache folder. Its work is handed out as operations that finish while
 * frames run, so tests step the engine until an operation is done and then read its status and
 * results. Initialize has to finish before the other calls. Many tests edit the source, the
 * bundles or the cache between two steps to see which copy is used and whether a digest mismatch
 * is noticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Sha256.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::ContentCatalog;
using engine::ContentOperation;
using enginetest::EngineFixture;

// Gives each test a folder named after itself, emptied at the start, so no cache or bundle carries
// over from another test or an earlier run. The fixture content is copied there because tests
// change it before packing again.
class ContentCatalogTests : public EngineFixture {
 protected:
  void SetUp() override {
    root = fs::path(BATTLE_TEST_OUTPUT_DIR) / "catalog" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root);
    content = root / "content";
    fs::copy(fs::path(BATTLE_TEST_FIXTURES_DIR) / "bundle-content", content, fs::copy_options::recursive);
    engine::PackRules rules;
    // The label "DL_Metagame" is put on the "menu" bundle alone; "shared" is reached from it only
    // through the dependency.
    rules.labels["menu"] = {"DL_Metagame"};
    rules.dependencies["menu"] = {"shared"};
    engine::PackBundles(content, root / "bundles", rules);
  }
  // Steps frames until the operation is done (at most 50).
  int Await(const std::shared_ptr<ContentOperation>& op) {
    // Returns the frames it took: 0 for an operation already done, 50 for one that may still be
    // unfinished. It does not look at success, so callers check the status themselves.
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
  // A budget this small spreads the download over several frames, so that a progress value below 1
  // can be seen before the final one.
  catalog.bytesPerFrame = 64;
  ASSERT_EQ(Await(catalog.Initialize()), 1);
  // A bundle's own name works as a label beside those the rules add, so two bundles and one rule
  // label give three entries.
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
  // The size is what is still to be fetched, not the size of the content, so it drops to 0 once
  // the files are cached.
  EXPECT_EQ(again->totalBytes, 0);
  EXPECT_EQ(engine::Sha256HexOfFile(root / "cache/files/menu/popup.json"), engine::Sha256HexOfFile(content / "menu/popup.json"));
}

TEST_F(ContentCatalogTests, ACorruptedBundleFileFailsTheDownloadAndIsNotKept) {
  // The extra space changes the packed file after its size and digest went into the catalogue, so
  // the two no longer agree.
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
  // With an empty cache the catalogue counts as new, even right after Initialize and with
  // unchanged bundles. UpdateCatalogs is what settles it, as the next check shows.
  EXPECT_EQ(check->catalogs.size(), 1u);
  Await(catalog.UpdateCatalogs());
  auto none = catalog.CheckForCatalogUpdates();
  Await(none);
  EXPECT_TRUE(none->catalogs.empty());
  std::ofstream(content / "shared/colours.json") << R"({"green": "#00FF00"})";
  // Packing again records the new file's digest in the catalogue, which changes the catalogue's
  // own hash. The running catalogue object sees this without being initialized again.
  engine::PackBundles(content, root / "bundles");
  auto changed = catalog.CheckForCatalogUpdates();
  Await(changed);
  EXPECT_EQ(changed->catalogs.size(), 1u);
}

TEST_F(ContentCatalogTests, LoadsInstantiatesAndReleasesByAddress) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  // No download is asked for first; loading by address works straight after Initialize.
  auto colours = catalog.LoadAssetAsync("shared/colours");
  Await(colours);
  ASSERT_EQ(colours->status, ContentOperation::Status::Succeeded) << colours->error;
  EXPECT_EQ(colours->asset["red"], "#D64545");
  auto instance = catalog.InstantiateAsync("menu/popup");
  EXPECT_EQ(Await(instance), 1);
  ASSERT_NE(instance->instance, nullptr);
  EXPECT_EQ(instance->instance->Find("Title")->GetComponent<engine::Text>()->GetText(), "HELLO");
  // Instantiating takes a hold on the address just as a load does, and one Release gives it back.
  EXPECT_EQ(catalog.HoldCount("menu/popup"), 1);
  catalog.Release("menu/popup");
  EXPECT_EQ(catalog.HoldCount("menu/popup"), 0);
  auto missing = catalog.LoadAssetAsync("menu/nothing");
  Await(missing);
  EXPECT_EQ(missing->status, ContentOperation::Status::Failed);
}

TEST_F(ContentCatalogTests, ACatalogueNamingAPathOutsideTheBundleFolderIsRefused) {
  // The path climbs out of the folder with "..". A single such entry makes Initialize fail as a
  // whole, before any of the listed files is asked for.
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
  // Adds up the source files straight from disk, so the sizes in the catalogue are compared with a
  // figure the packer had no part in.
  std::int64_t onDisk = 0;
  for (const auto& e : fs::recursive_directory_iterator(BATTLE_CONTENT_DIR)) {
    if (e.is_regular_file()) onDisk += static_cast<std::int64_t>(e.file_size());
  }
  const auto catalog = engine::ReadJsonFile(bundles / "catalog.json");
  std::int64_t packed = 0;
  for (const auto& b : catalog["bundles"]) packed += b["size"].get<std::int64_t>();
  EXPECT_EQ(packed, onDisk);
  // The comparison is exact, so catalog.hash must hold the hex digest of catalog.json and nothing
  // more, not even a line break.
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
  // This file carries the label too but is not a text asset: three files are packed and two texts
  // come back.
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

  // A label that matches nothing is an empty success, whereas loading a single unknown address
  // fails.
  auto none = catalog.LoadTextAssetsAsync("NoSuchLabel");
  Await(none);
  EXPECT_EQ(none->status, ContentOperation::Status::Succeeded);
  EXPECT_TRUE(none->texts.empty());

  // A source file changed after packing no longer matches its digest.
  std::ofstream(root / "bundles/files/tables/strings-yy.txt") << "\"A\" = \"tampered\"\n";
  // A second cache folder is needed here: the first one may hold good copies from the load above,
  // which would hide the change in the bundle folder.
  ContentCatalog fresh(root / "bundles", root / "cache2");
  Await(fresh.Initialize());
  auto tampered = fresh.LoadTextAssetsAsync("Tables");
  Await(tampered);
  EXPECT_EQ(tampered->status, ContentOperation::Status::Failed);
}

}  // namespace

namespace {

using engine::AssetType;
using engine::ResourceLocation;

// The fixture's content with a texture, a template, an atlas and a scene under "art", a bundle
// that "menu" and "art" both depend on.
class TypedContentTests : public ContentCatalogTests {
 protected:
  // The base class has already packed the plain fixture content; the second pack writes over it
  // with the added files and the wider rules.
  void SetUp() override {
    ContentCatalogTests::SetUp();
    fs::create_directories(content / "art");
    // These bytes are not a real image and need not be, since the asset type is taken from the
    // file name and nothing here decodes the picture.
    std::ofstream(content / "art/icon.png", std::ios::binary) << "\x89PNG-not-really";
    std::ofstream(content / "art/creep.prefab") << R"({"root": {"name": "Creep"}})";
    std::ofstream(content / "art/icons.sprite") << R"({"sprite": "icons", "width": 4, "height": 4})";
    std::ofstream(content / "art/notes.json") << "{}";
    std::ofstream(content / "art/Arena.scene") << R"({"roots": [{"name": "Board", "children": [{"name": "Tile"}]}, {"name": "Sky"}]})";
    rules.labels["art"] = {"Art"};
    rules.labels["menu"] = {"DL_Metagame"};
    rules.dependencies["menu"] = {"shared"};
    rules.dependencies["art"] = {"shared"};
    engine::PackBundles(content, root / "bundles", rules);
  }
  // Kept as a member so that a test can change the content and pack it again with the same labels
  // and dependencies.
  engine::PackRules rules;
};

TEST_F(TypedContentTests, LocatorsFindLabelsAddressesAndBundlesWithTheirDependenciesAndTypes) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  auto init = catalog.Initialize();
  Await(init);
  ASSERT_EQ(init->status, ContentOperation::Status::Succeeded) << init->error;
  // One list of keys covers labels from the rules, bundle names and single addresses, so any of
  // them can be handed to a lookup.
  for (const char* key : {"Art", "DL_Metagame", "art", "art/icon", "shared/colours", "menu"}) {
    EXPECT_NE(std::find(init->keys.begin(), init->keys.end(), key), init->keys.end()) << key;
  }
  const auto locators = catalog.ResourceLocators();
  ASSERT_EQ(locators.size(), 1u);

  std::vector<ResourceLocation> art;
  ASSERT_TRUE(locators[0]->Locate("Art", art));
  std::map<std::string, AssetType> types;
  for (const auto& l : art) {
    types[l.primaryKey] = l.type;
    std::vector<std::string> deps;
    for (const auto& d : l.dependencies) deps.push_back(d.primaryKey);
    EXPECT_EQ(deps, (std::vector<std::string>{"shared", "art"})) << l.primaryKey << ": dependencies first, own bundle last";
  }
  EXPECT_EQ(types, (std::map<std::string, AssetType>{{"art/icon", AssetType::Texture2D},
                                                     {"art/creep", AssetType::EntityViewTemplate},
                                                     {"art/icons", AssetType::SpriteAtlas},
                                                     {"art/notes", AssetType::Other},
                                                     {"art/Arena", AssetType::Scene}}));

  std::vector<ResourceLocation> one;
  ASSERT_TRUE(locators[0]->Locate("menu/popup", one));
  ASSERT_EQ(one.size(), 1u);
  // The internal id is the path inside the bundle folder with its extension; the primary key is
  // the same path without it.
  EXPECT_EQ(one[0].internalId, "menu/popup.json");
  std::vector<ResourceLocation> none;
  EXPECT_FALSE(locators[0]->Locate("NoSuchLabel", none));
  EXPECT_TRUE(none.empty());

  // A catalogue written before locations had types still reads them from the file names.
  auto catalogJson = engine::ReadJsonFile(root / "bundles/catalog.json");
  for (auto& b : catalogJson["bundles"]) {
    for (auto& f : b["files"]) f.erase("type");
  }
  std::ofstream(root / "old.json") << catalogJson.dump();
  fs::create_directories(root / "old-cache");
  // The catalogue without types goes into a cache folder of its own, and the one in the bundle
  // folder stays as packed.
  fs::copy_file(root / "old.json", root / "old-cache/catalog.json");
  ContentCatalog old(root / "bundles", root / "old-cache");
  Await(old.Initialize());
  std::vector<ResourceLocation> icon;
  ASSERT_TRUE(old.ResourceLocators()[0]->Locate("art/icon", icon));
  EXPECT_EQ(icon[0].type, AssetType::Texture2D);
}

TEST_F(TypedContentTests, KeyListsAreMergedAsAUnionAndUnknownKeysAddNothing) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  std::int64_t artBytes = 0;
  for (const auto& e : fs::directory_iterator(content / "art")) artBytes += SizeOf(e.path());
  const std::int64_t shared = SizeOf(content / "shared/colours.json");
  const std::int64_t menu = SizeOf(content / "menu/popup.json");
  struct Case {
    std::vector<std::string> keys;
    std::int64_t bytes;
  };
  // Expected sizes count each file once however often it is named. The second case reaches the
  // same files by label, by one address and by bundle name, and still gives the art files plus
  // "shared". Unknown and empty key lists give 0.
  const std::vector<Case> cases = {
      {{"Art", "DL_Metagame"}, artBytes + menu + shared},  // "shared" counted once
      {{"Art", "art/icon", "art"}, artBytes + shared},
      {{"NoSuchLabel"}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    auto size = catalog.GetDownloadSizeAsync(c.keys);
    Await(size);
    EXPECT_EQ(size->totalBytes, c.bytes) << ::testing::PrintToString(c.keys);
  }
  auto nothing = catalog.DownloadDependenciesAsync(std::vector<std::string>{"NoSuchLabel"});
  Await(nothing);
  EXPECT_EQ(nothing->status, ContentOperation::Status::Succeeded);
  // With nothing to fetch, progress must read as complete and not come from dividing zero by zero.
  EXPECT_FLOAT_EQ(nothing->PercentComplete(), 1.0f);
}

TEST_F(TypedContentTests, ACachedFileIsHashedOnceUntilItChangesAndACorruptOneIsStillRefused) {
  {
    // The inner scope destroys this catalogue before the next one is made, so the second can know
    // the files only from the stamps on disk.
    ContentCatalog catalog(root / "bundles", root / "cache");
    Await(catalog.Initialize());
    auto download = catalog.DownloadDependenciesAsync(std::vector<std::string>{"Art", "DL_Metagame"});
    Await(download);
    ASSERT_EQ(download->status, ContentOperation::Status::Succeeded) << download->error;
    Step();  // the stamps are written at the end of the frame
  }
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  auto size = catalog.GetDownloadSizeAsync(std::vector<std::string>{"Art", "DL_Metagame"});
  Await(size);
  EXPECT_EQ(size->totalBytes, 0);
  EXPECT_EQ(catalog.BytesHashed(), 0) << "every cached file matched its stamp";

  // Same size, other bytes: the changed time sends it to the hash, which refuses it.
  const fs::path colours = root / "cache/files/shared/colours.json";
  std::string text = [&] {
    std::ifstream in(colours);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Swapping one byte in the middle keeps the length, so a size check alone cannot notice the
  // change.
  text[text.size() / 2] = text[text.size() / 2] == 'x' ? 'y' : 'x';
  std::ofstream(colours, std::ios::trunc | std::ios::binary) << text;
  // Moves the time five seconds past the rewrite, so it differs from the stamped time even where
  // the file system stores times coarsely.
  fs::last_write_time(colours, fs::last_write_time(colours) + std::chrono::seconds(5));
  auto again = catalog.GetDownloadSizeAsync(std::vector<std::string>{"Art", "DL_Metagame"});
  Await(again);
  // A cached file that fails its digest counts as absent, so its full size is to be downloaded
  // again.
  EXPECT_EQ(again->totalBytes, SizeOf(content / "shared/colours.json"));
  EXPECT_EQ(catalog.BytesHashed(), SizeOf(colours)) << "only the changed file was hashed";
  auto load = catalog.LoadAssetAsync("shared/colours");
  Await(load);
  ASSERT_EQ(load->status, ContentOperation::Status::Succeeded) << load->error;
  EXPECT_EQ(load->asset["red"], "#D64545") << "the corrupt copy was replaced from the source";

  // Unreadable stamps only cost a re-hash.
  std::ofstream(root / "cache/stamps.json", std::ios::trunc) << "{not json";
  ContentCatalog fresh(root / "bundles", root / "cache");
  Await(fresh.Initialize());
  auto rehashed = fresh.GetDownloadSizeAsync(std::vector<std::string>{"Art"});
  Await(rehashed);
  // The files themselves are intact, so nothing has to be fetched; the lost stamps show only in
  // the bytes hashed.
  EXPECT_EQ(rehashed->totalBytes, 0);
  EXPECT_GT(fresh.BytesHashed(), 0);
}

TEST_F(TypedContentTests, CleaningTheCacheRemovesWhatTheCatalogueNoLongerNames) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  Await(catalog.DownloadDependenciesAsync(std::vector<std::string>{"Art", "DL_Metagame"}));
  // Removing the source folder and packing again drops "art" from the catalogue, although the
  // rules still mention it. The update has to come before the cleaning, which goes by the
  // catalogue in use.
  fs::remove_all(content / "art");
  engine::PackBundles(content, root / "bundles", rules);
  Await(catalog.UpdateCatalogs());
  auto clean = catalog.CleanBundleCacheAsync();
  Await(clean);
  ASSERT_EQ(clean->status, ContentOperation::Status::Succeeded) << clean->error;
  EXPECT_FALSE(fs::exists(root / "cache/files/art/icon.png"));
  EXPECT_TRUE(fs::exists(root / "cache/files/menu/popup.json"));
  EXPECT_TRUE(fs::exists(root / "cache/files/shared/colours.json"));
  auto size = catalog.GetDownloadSizeAsync(std::vector<std::string>{"DL_Metagame"});
  Await(size);
  EXPECT_EQ(size->totalBytes, 0) << "what stays is still cached";
}

TEST_F(TypedContentTests, ALocationListLoadsInOneOperationAndItsReleaseCountsOnce) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  // Takes a first, separate hold on this address, so the list load below raises it to 2 and its
  // release must bring it back to 1, not 0.
  auto colours = catalog.LoadAssetAsync("shared/colours");
  Await(colours);
  auto locations = catalog.LoadResourceLocationsAsync({"Art", "shared", "Art"});
  Await(locations);
  ASSERT_EQ(locations->status, ContentOperation::Status::Succeeded);
  EXPECT_EQ(locations->locations.size(), 6u) << "five art files and colours, each once";
  auto load = catalog.LoadAssetsAsync(locations->locations);
  Await(load);
  ASSERT_EQ(load->status, ContentOperation::Status::Succeeded) << load->error;
  EXPECT_EQ(catalog.HoldCount("art/icon"), 1);
  EXPECT_EQ(catalog.HoldCount("shared/colours"), 2);
  // Releasing by operation gives back one hold for each address it loaded. The repeat must do
  // nothing; if it counted again, it would take the hold of the earlier single load.
  catalog.Release(load);
  catalog.Release(load);
  EXPECT_EQ(catalog.HoldCount("art/icon"), 0);
  EXPECT_EQ(catalog.HoldCount("shared/colours"), 1) << "the second release of the same load did not take the other hold";

  // The first location is good and the second names a file the catalogue does not have. The
  // operation fails as a whole, and any hold on the good one must be given back.
  auto missing = catalog.LoadAssetsAsync({locations->locations[0], ResourceLocation{"art/gone", "art/gone.png", AssetType::Texture2D, {}}});
  Await(missing);
  EXPECT_EQ(missing->status, ContentOperation::Status::Failed);
  EXPECT_EQ(catalog.HoldCount(locations->locations[0].primaryKey), 0) << "a failed load holds nothing";
}

TEST_F(TypedContentTests, ScenesOfTheCatalogueLoadByNameFromTheCachedBundle) {
  ContentCatalog catalog(root / "bundles", root / "cache");
  Await(catalog.Initialize());
  Await(catalog.DownloadDependenciesAsync(std::vector<std::string>{"Art"}));
  // Makes the scenes known to the engine by bare name: the address "art/Arena" is then loaded as
  // "Arena".
  catalog.RegisterScenes(engine.Scenes());
  ASSERT_TRUE(engine.Scenes().IsRegistered("Arena"));
  auto load = engine.Scenes().LoadSceneAsync("Arena", engine::LoadSceneMode::Single);
  // Waits at most five frames, so a load that never ends fails the assertion below and does not
  // hang the run.
  for (int i = 0; i < 5 && !load->IsDone(); ++i) Step();
  ASSERT_TRUE(load->IsDone());
  engine::EngineScene* scene = engine.Scenes().GetSceneByName("Arena");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->RootCount(), 2u);
  EXPECT_EQ(scene->Root(0)->Name(), "Board");
  EXPECT_NE(scene->Root(0)->Find("Tile"), nullptr);

  // A scene document that no longer matches the catalogue loads empty, with the reason logged.
  std::ofstream(root / "cache/files/art/Arena.scene", std::ios::trunc) << R"({"roots": [{"name": "Forged"}]})";
  // Both copies have to be changed. If only the cached one were, it could be replaced from the
  // bundle folder, as the colours file is in the cache test above.
  std::ofstream(root / "bundles/files/art/Arena.scene", std::ios::trunc) << R"({"roots": [{"name": "Forged"}]})";
  enginetest::LogCapture logs;
  auto forged = engine.Scenes().LoadSceneAsync("Arena", engine::LoadSceneMode::Single);
  for (int i = 0; i < 5 && !forged->IsDone(); ++i) Step();
  ASSERT_TRUE(forged->IsDone());
  // The load still finishes, so code waiting on it is not stuck; what it gets is a scene with no
  // roots and one logged error.
  EXPECT_EQ(engine.Scenes().GetSceneByName("Arena")->RootCount(), 0u);
  EXPECT_EQ(logs.Count(engine::LogType::Error, "scene 'Arena' not built"), 1);
}

}  // namespace
