/*
 * Times asking a content catalogue what is left to download when everything is cached, with the
 * cached files hashed again or their stamps trusted, beside a memcpy of as many bytes. One fixture
 * packs and downloads the content, then runs engine frames until each operation ends. The
 * benchmarks share it, so a setting changed by one must be put back.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace {

namespace fs = std::filesystem;

// The project's content and 24 MB of art, packed and downloaded whole into a cache once.
struct CachedCatalog {
  CachedCatalog() : engine(clock) {
    root = fs::temp_directory_path() / "battle-bench-catalog";
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(BATTLE_CONTENT_DIR, root / "content", fs::copy_options::recursive);
    const std::string megabyte(1000000, 'a');
    fs::create_directories(root / "content/art");
    // The number after the million equal bytes makes each tile's content unique: tile-7 has
    // 1000001 bytes, tile-12 has 1000002.
    for (int i = 0; i < 24; ++i) std::ofstream(root / "content/art" / ("tile-" + std::to_string(i) + ".png"), std::ios::binary) << megabyte << i;
    engine::PackBundles(root / "content", root / "bundles");
    catalog = std::make_unique<engine::ContentCatalog>(root / "bundles", root / "cache");
    catalog->bytesPerFrame = std::int64_t{1} << 40;
    auto init = catalog->Initialize();
    Await(init);
    keys = init->keys;
    Await(catalog->DownloadDependenciesAsync(keys));
    for (const auto& e : fs::recursive_directory_iterator(root / "cache/files")) {
      if (e.is_regular_file()) cachedBytes += static_cast<std::int64_t>(e.file_size());
    }
  }
  ~CachedCatalog() {
    catalog.reset();
    fs::remove_all(root);
  }
  // Runs frames of a 60th of a second on the manual clock until the operation is done. A finished
  // operation costs no frame; one that doesn't finish keeps this looping.
  void Await(const std::shared_ptr<engine::ContentOperation>& op) {
    while (!op->IsDone()) {
      clock.Advance(1.0 / 60);
      engine.RunFrame();
    }
  }
  // Declared before the engine, which is built on this clock and so must be destroyed first.
  engine::ManualClock clock;
  engine::Engine engine;
  fs::path root;
  std::unique_ptr<engine::ContentCatalog> catalog;
  std::vector<std::string> keys;
  std::int64_t cachedBytes = 0;
};

// Built on the first call and kept until the process exits, so repeated benchmark runs don't pack
// and download again.
CachedCatalog& Cached() {
  static CachedCatalog cached;
  return cached;
}

// A whole-catalogue download-size check over a cache that is complete: 0 bytes to download.
// Arg 0 re-hashes every cached file (as before the stamps), arg 1 trusts the stamps.
void BM_CachedWholeCatalogSizeCheck(benchmark::State& state) {
  CachedCatalog& c = Cached();
  c.catalog->trustStamps = state.range(0) == 1;
  // The counter carries over from earlier runs on the shared catalogue, so the difference is what
  // counts.
  const std::int64_t hashedBefore = c.catalog->BytesHashed();
  std::int64_t checks = 0;
  for (auto _ : state) {
    auto size = c.catalog->GetDownloadSizeAsync(c.keys);
    c.Await(size);
    if (size->totalBytes != 0) state.SkipWithError("the cache is not complete");
    ++checks;
  }
  state.counters["bytes_hashed_per_check"] = static_cast<double>(c.catalog->BytesHashed() - hashedBefore) / static_cast<double>(checks);
  state.counters["cached_bytes"] = static_cast<double>(c.cachedBytes);
  c.catalog->trustStamps = true;
}
BENCHMARK(BM_CachedWholeCatalogSizeCheck)->ArgName("stamps")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline of the same run: copying the cached bytes once in memory.
void BM_CachedCatalogBytesMemcpy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(Cached().cachedBytes);
  // Both buffers are filled here, which keeps the cost of first touching their pages out of the
  // loop.
  std::vector<char> from(bytes, 'b'), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CachedCatalogBytesMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
