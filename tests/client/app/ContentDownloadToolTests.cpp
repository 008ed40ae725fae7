/*
 * Tests downloading labelled bundles from a packed folder into a cache, with the progress shown on
 * the way and the localization reload that follows. A test packs its content, starts the tool's
 * routine on the fixture's host and steps frames until the callback has delivered the result. The
 * catalogue is shared by all tools through a static pointer, whereas the pending reload is kept
 * per tool. The remaining tests cover key lookup by label, the progress text and the catalogue
 * update at start-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/app/ContentDownloadTool.h"
#include "tests/client/app/ContentFixture.h"

namespace {

namespace fs = std::filesystem;
using apptest::ContentFixture;
using apptest::RecordingProgress;
using client::ContentDownloadTool;

class ContentDownloadToolTests : public ContentFixture {};

TEST_F(ContentDownloadToolTests, AViewTakingOverAtAQuarterOfFortyMegabytesCountsTheRestFromZero) {
  const std::string megabyte(1000000, 'x');
  // One digit is added to each megabyte, so a file has 1,000,001 bytes. All 40 make 40,000,040
  // bytes, or 40.00004 MB, which the progress text rounds to 40. Numbering from 100 keeps the
  // names equally long, so their alphabetical order is also their numeric order.
  for (int i = 0; i < 40; ++i) Write("big/part-" + std::to_string(100 + i) + ".bin", megabyte + std::to_string(i % 10));
  rules.labels["big"] = {"DL_Big"};
  Pack(1000001);  // one file a frame
  ContentDownloadTool tool;
  RecordingProgress start, loading;
  bool done = false, ok = false;
  auto handle = Start(tool.DownloadAssets(&start, std::vector<std::string>{"DL_Big"}, [&](bool r) {
    done = true;
    ok = r;
  }));
  bool moved = false;
  for (int i = 0; i < 200 && !done; ++i) {
    Step();
    // With one file a frame, ten of the 40 equal files give exactly 25 %, so the hand-over happens
    // there, once, and 30 files are left for the second view.
    if (!moved && !start.percentages.empty() && start.percentages.back() >= 25.0f) {
      EXPECT_FLOAT_EQ(start.percentages.back(), 25.0f);
      tool.SetProgressView(&loading);
      moved = true;
    }
  }
  ASSERT_TRUE(done);
  EXPECT_TRUE(ok);
  EXPECT_EQ(start.shown, 1);
  EXPECT_EQ(start.details.front(), "0Mb / 40Mb");
  EXPECT_EQ(start.hidden, 0) << "the previous view is left as it is";
  const std::size_t startUpdates = start.percentages.size();

  EXPECT_EQ(loading.shown, 1);
  ASSERT_FALSE(loading.percentages.empty());
  EXPECT_EQ(loading.details.front(), "0Mb / 30Mb");
  // The new view counts against the remaining 30 files only, so a single file is 100 / 30, about
  // 3.33 %. A view that went on from the old total would start above 25 % and fail here.
  EXPECT_LT(loading.percentages.front(), 100.0f / 30.0f + 0.01f) << "at most one file past the hand-over";
  EXPECT_TRUE(std::is_sorted(loading.percentages.begin(), loading.percentages.end()));
  EXPECT_FLOAT_EQ(loading.percentages.back(), 100.0f);
  EXPECT_EQ(loading.details.back(), "30Mb / 30Mb");
  EXPECT_EQ(loading.hidden, 1);
  EXPECT_EQ(start.percentages.size(), startUpdates);
  EXPECT_EQ(reloads.count, 1);

  // Everything is cached now: success at once, nothing shown, the tables not reloaded.
  RecordingProgress again;
  bool cachedOk = false;
  // The bound of 10 frames tells a cached answer from a real download, which needs about one frame
  // per file and so at least 40.
  EXPECT_LE(Run(tool.DownloadAssets(&again, std::vector<std::string>{"DL_Big"}, [&](bool r) { cachedOk = r; })), 10);
  EXPECT_TRUE(cachedOk);
  EXPECT_EQ(again.shown, 0);
  EXPECT_EQ(again.hidden, 0);
  EXPECT_EQ(reloads.count, 1);
}

TEST_F(ContentDownloadToolTests, ACorruptBundleFailsTheDownloadAndKeepsTheReloadForLater) {
  Pack();
  // The extra byte is added after packing, so the bundle's file no longer matches what the
  // catalogue recorded about it.
  std::ofstream(root / "bundles/files/common/common.json", std::ios::app) << " ";
  ContentDownloadTool tool;
  RecordingProgress view;
  // The flag starts as true, so the check for false also fails if the callback is never called.
  bool result = true;
  Run(tool.DownloadAssets(&view, std::vector<std::string>{"DL_Common"}, [&](bool r) { result = r; }));
  EXPECT_FALSE(result);
  EXPECT_EQ(view.shown, 1);
  EXPECT_EQ(view.hidden, 1);
  EXPECT_FALSE(Cached("common"));
  EXPECT_TRUE(tool.ReloadsLocalization());
  EXPECT_EQ(reloads.count, 0);

  client::ContentDownloadTool::Catalog() = nullptr;
  bool without = true;
  Run(tool.DownloadAssets(&view, std::nullopt, [&](bool r) { without = r; }));
  EXPECT_FALSE(without) << "no catalogue is a failure, not a success";
}

TEST_F(ContentDownloadToolTests, EachToolReloadsTheTablesAfterItsFirstDownloadThatBroughtContent) {
  Pack();
  // The progress view may be null; the tool then downloads without showing anything.
  auto download = [&](ContentDownloadTool& tool, std::vector<std::string> labels) {
    bool ok = false;
    Run(tool.DownloadAssets(nullptr, std::move(labels), [&](bool r) { ok = r; }));
    EXPECT_TRUE(ok);
  };
  ContentDownloadTool startTool, serviceTool, cachedOnly;
  download(startTool, {"DL_Common"});
  EXPECT_EQ(reloads.count, 1);
  download(startTool, {"DL_Training"});
  EXPECT_EQ(reloads.count, 1) << "a later download of the same tool";
  // The bundle behind this label was cached by the first tool, so nothing is fetched and this tool
  // still has its reload to come.
  download(cachedOnly, {"DL_Common"});
  EXPECT_EQ(reloads.count, 1) << "nothing to download";
  EXPECT_TRUE(cachedOnly.ReloadsLocalization());
  download(serviceTool, {"Arena1"});
  EXPECT_EQ(reloads.count, 2);
  // An empty list asks for nothing, unlike std::nullopt, which asks for the whole catalogue.
  download(serviceTool, {});
  EXPECT_EQ(reloads.count, 2);
  EXPECT_FALSE(Cached("extra"));
  download(serviceTool, {"NoSuchLabel"});
  EXPECT_FALSE(Cached("extra")) << "an unknown label adds nothing";
}

TEST_F(ContentDownloadToolTests, NoLabelListDownloadsTheWholeCatalogue) {
  Pack();
  ContentDownloadTool tool;
  bool ok = false;
  Run(tool.DownloadAssets(nullptr, std::nullopt, [&](bool r) { ok = r; }));
  EXPECT_TRUE(ok);
  for (const char* bundle : {"common", "meta", "training", "arena", "extra"}) EXPECT_TRUE(Cached(bundle)) << bundle;
}

TEST_F(ContentDownloadToolTests, KeysByLabelsListDependenciesBeforeEachLocationKeepingDuplicates) {
  Pack();
  InitializeCatalog();
  // DL_Metagame gives its dependency "common", its own bundle "meta" and then the location
  // "meta/meta". The unknown label adds nothing, Arena1 adds two keys, and the repeated label adds
  // its three keys again, eight in all.
  EXPECT_EQ(ContentDownloadTool::GetKeysByLabels({"DL_Metagame", "NoSuchLabel", "Arena1", "DL_Metagame"}),
            (std::vector<std::string>{"common", "meta", "meta/meta", "arena", "arena/arena", "common", "meta", "meta/meta"}));
  EXPECT_TRUE(ContentDownloadTool::GetKeysByLabels({"NoSuchLabel"}).empty());
}

TEST(ContentDownloadProgressText, RoundsToTwoDecimalsTiesToEvenWithoutTrailingZeros) {
  struct Case {
    float fraction, totalMb;
    const char* text;
  };
  // Half of 0.25 is 0.125 and the full 0.375 is kept as it is; both are exact in binary and so
  // true ties at the third decimal. The even neighbour wins: 0.125 becomes 0.12 and 0.375 becomes
  // 0.38.
  for (const Case& c : {Case{0, 40, "0Mb / 40Mb"}, Case{0.5f, 25, "12.5Mb / 25Mb"}, Case{1, 30.03f, "30.03Mb / 30.03Mb"},
                        Case{0.5f, 0.25f, "0.12Mb / 0.25Mb"}, Case{1, 0.375f, "0.38Mb / 0.38Mb"}, Case{0.25f, 3000.0f, "750Mb / 3000Mb"}}) {
    EXPECT_EQ(ContentDownloadTool::ToDownloadProgress(c.fraction, c.totalMb), c.text) << c.fraction << " of " << c.totalMb;
  }
  EXPECT_DOUBLE_EQ(ContentDownloadTool::BToMb(5000000000LL), 5000.0) << "sizes above 32 bits";
  EXPECT_DOUBLE_EQ(ContentDownloadTool::BToKb(1500), 1.5);
}

}  // namespace

namespace {

TEST_F(ContentDownloadToolTests, StartUpAppliesAChangedCatalogueAndOnlyLogsAFailedCheck) {
  Pack();
  // Reads the whole hash file the cache keeps; a missing file gives an empty string.
  const auto cachedHash = [&] {
    std::ifstream in(root / "cache/catalog.hash");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  Run(ContentDownloadTool::UpdateCatalogs());
  const std::string first = cachedHash();
  EXPECT_FALSE(first.empty()) << "the first start keeps the source's catalogue";

  Write("extra/more.json", "{}");
  // The bundles are packed directly, not through Pack, which would also replace the catalogue
  // object. The one in use has to discover by itself that its source has changed.
  engine::PackBundles(root / "content", root / "bundles", rules);
  Run(ContentDownloadTool::UpdateCatalogs());
  EXPECT_NE(cachedHash(), first) << "a changed catalogue is applied";
  const std::string second = cachedHash();

  // A source that cannot answer: only logged; the catalogue in use stays.
  fs::remove(root / "bundles/catalog.hash");
  enginetest::LogCapture logs;
  Run(ContentDownloadTool::UpdateCatalogs());
  EXPECT_EQ(cachedHash(), second);
  EXPECT_EQ(logs.Count(engine::LogType::Log, "ContentDownloadTool: catalogue check Failed"), 1);
}

}  // namespace
