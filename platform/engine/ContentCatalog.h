#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class SceneObject;
class SceneManager;

// How a content folder is cut into bundles: each top-level folder is one bundle named after
// it, labelled with its name and the labels given here, depending on the bundles named here.
struct PackRules {
  std::map<std::string, std::vector<std::string>> labels;
  std::map<std::string, std::vector<std::string>> dependencies;
};

// Packs a content folder into a bundle folder: the files under "files/", a "catalog.json"
// with every bundle's files, real sizes and SHA-256, and "catalog.hash", the catalogue's own
// SHA-256. Throws std::runtime_error when the folders cannot be read or written.
void PackBundles(const std::filesystem::path& content, const std::filesystem::path& bundleFolder, const PackRules& rules = {});

// A text file of a bundle: its name is the last part of its address ("strings-en_US").
struct TextAsset {
  std::string name;
  std::string text;
};

// What a catalogue location holds, from the catalogue's "type" or else the file's extension.
enum class AssetType { Other = 0, Texture2D = 1, EntityViewTemplate = 2, SpriteAtlas = 3, Scene = 4, Bundle = 5 };
[[nodiscard]] AssetType AssetTypeOfPath(const std::string& path);
[[nodiscard]] const char* AssetTypeName(AssetType type);

// One thing a locator finds: a file of a bundle (primary key = its address) or a bundle (primary
// key = its name); a file depends on its bundle and that bundle's dependencies, in load order.
struct ResourceLocation {
  std::string primaryKey;
  std::string internalId;  // the file's path in the bundle folder, or the bundle's name
  AssetType type = AssetType::Other;
  std::vector<ResourceLocation> dependencies;
};

// Finds locations by key: a label, an address or a bundle name.
class ResourceLocator {
 public:
  virtual ~ResourceLocator() = default;
  [[nodiscard]] virtual std::string LocatorId() const = 0;
  [[nodiscard]] virtual std::vector<std::string> Keys() const = 0;
  // Appends the key's locations; false (nothing appended) when the key is unknown.
  virtual bool Locate(const std::string& key, std::vector<ResourceLocation>& out) const = 0;
};

// Where bundles come from: "catalog.hash", "catalog.json" and "files/<path>". A read completes on
// a later Poll (a folder completes at once); the catalogue polls its source once a frame.
class BundleSource {
 public:
  struct Read {
    bool done = false;
    bool ok = false;
    std::string bytes;
    std::string error;
  };
  virtual ~BundleSource() = default;
  virtual std::shared_ptr<Read> Fetch(const std::string& path) = 0;
  virtual void Poll() {}
};

// A bundle folder on disk, as PackBundles writes it.
class FolderBundleSource final : public BundleSource {
 public:
  explicit FolderBundleSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::shared_ptr<Read> Fetch(const std::string& path) override;

 private:
  std::filesystem::path folder_;
};

// An operation of the catalogue that completes over frames.
class ContentOperation {
 public:
  enum class Status { Running, Succeeded, Failed };
  [[nodiscard]] bool IsDone() const { return status != Status::Running; }
  [[nodiscard]] float PercentComplete() const { return totalBytes == 0 ? (IsDone() ? 1.0f : 0.0f) : static_cast<float>(doneBytes) / static_cast<float>(totalBytes); }
  Status status = Status::Running;
  std::string error;
  std::int64_t totalBytes = 0;
  std::int64_t doneBytes = 0;
  nlohmann::json asset;               // a loaded asset
  std::vector<std::string> catalogs;  // catalogues with updates
  SceneObject* instance = nullptr;    // an instantiated prefab
  std::vector<TextAsset> texts;       // text assets loaded by label
  std::vector<std::string> keys;      // Initialize: every key of the catalogue's locator
  std::vector<ResourceLocation> locations;  // LoadResourceLocationsAsync
  std::vector<std::string> holds;     // addresses this operation holds until it is released
  bool released = false;
};

// Labelled content over a bundle source with a local bundle cache: update checks, download
// sizes and downloads with progress (each file checked against its SHA-256), asynchronous loads,
// instantiation and release. Operations advance once per frame on the current engine.
class ContentCatalog {
 public:
  ContentCatalog(std::filesystem::path bundleFolder, std::filesystem::path cache);
  ContentCatalog(std::unique_ptr<BundleSource> source, std::filesystem::path cache);
  ~ContentCatalog();
  ContentCatalog(const ContentCatalog&) = delete;
  ContentCatalog& operator=(const ContentCatalog&) = delete;

  // Reads the cached catalogue, or the source's on the first run; the operation's keys are every
  // label, address and bundle name of it.
  std::shared_ptr<ContentOperation> Initialize();
  std::shared_ptr<ContentOperation> CheckForCatalogUpdates();
  // Applies the source's catalogue (checked against its hash); the names are those a check gave.
  std::shared_ptr<ContentOperation> UpdateCatalogs(const std::vector<std::string>& catalogs = {"catalog"});
  // Removes cached files and stamps that the catalogue no longer names.
  std::shared_ptr<ContentOperation> CleanBundleCacheAsync();
  // Bytes still to download for the keys' bundles and their dependencies (a union: a bundle
  // counts once); unknown keys add nothing.
  std::shared_ptr<ContentOperation> GetDownloadSizeAsync(const std::string& key);
  std::shared_ptr<ContentOperation> GetDownloadSizeAsync(const std::vector<std::string>& keys);
  std::shared_ptr<ContentOperation> DownloadDependenciesAsync(const std::string& key);
  std::shared_ptr<ContentOperation> DownloadDependenciesAsync(const std::vector<std::string>& keys);
  // The locations of every key, merged as a union in order of discovery.
  std::shared_ptr<ContentOperation> LoadResourceLocationsAsync(const std::vector<std::string>& keys);
  // Loads every location's asset in one operation (JSON documents parsed, other files as bytes);
  // the operation holds them until Release(operation).
  std::shared_ptr<ContentOperation> LoadAssetsAsync(const std::vector<ResourceLocation>& locations);
  [[nodiscard]] std::vector<const ResourceLocator*> ResourceLocators() const;
  // Registers a builder for every scene document (".scene": {"roots": [...]}) of the catalogue,
  // named after its file, that builds the scene from the cached bundle.
  void RegisterScenes(SceneManager& scenes);
  // Loads a JSON asset by address, downloading its bundle first when needed.
  std::shared_ptr<ContentOperation> LoadAssetAsync(const std::string& address);
  // Loads every text asset (".txt" file) of the label's bundles, downloading them first when
  // needed, in catalogue order; they stay in memory with the operation.
  std::shared_ptr<ContentOperation> LoadTextAssetsAsync(const std::string& label);
  // Loads a prefab document ({"root": ...}) and builds an instance under the parent.
  std::shared_ptr<ContentOperation> InstantiateAsync(const std::string& address, SceneObject* parent = nullptr);
  // Drops one hold on a loaded asset; the last release frees it.
  void Release(const std::string& address);
  // Drops what the operation holds; a second release of the same operation does nothing.
  void Release(const std::shared_ptr<ContentOperation>& operation);
  [[nodiscard]] int HoldCount(const std::string& address) const;
  [[nodiscard]] std::vector<std::string> Labels() const;

  // Bytes copied per frame, so a download reports progress over several frames.
  std::int64_t bytesPerFrame = 256 * 1024;
  // False re-hashes every cached file at every check, ignoring the stamps (for measurements).
  bool trustStamps = true;
  // Bytes hashed to verify cached files since the catalogue was made.
  [[nodiscard]] std::int64_t BytesHashed() const { return bytesHashed_; }

 private:
  struct FileEntry {
    std::string address;
    std::string path;
    std::int64_t size = 0;
    std::string sha256;
    AssetType type = AssetType::Other;
    std::size_t bundle = 0;  // index in bundles_
  };
  struct Bundle {
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::string> dependencies;
    std::vector<FileEntry> files;
  };
  struct Job;
  struct Fetcher;
  class Locator;
  // The size and modification time of a cached file when it was last verified.
  struct Stamp {
    std::int64_t size = 0;
    std::int64_t mtime = 0;
    std::string sha256;
  };

  void Step();
  void ReadCatalog(const nlohmann::json& catalog);
  [[nodiscard]] std::vector<const FileEntry*> FilesFor(const std::vector<std::string>& keys) const;
  [[nodiscard]] std::vector<std::string> BundleOrder(const std::string& bundle) const;
  [[nodiscard]] const Bundle* BundleNamed(const std::string& name) const;
  [[nodiscard]] const FileEntry* FileAt(const std::string& address) const;
  [[nodiscard]] ResourceLocation LocationOf(const FileEntry& file) const;
  [[nodiscard]] ResourceLocation LocationOf(const Bundle& bundle) const;
  bool LocateKey(const std::string& key, std::vector<ResourceLocation>& out) const;
  // Whether the cached copy matches the catalogue: by its stamp when the file is unchanged since
  // it was verified, else by hashing it (and stamping it when it matches).
  bool Cached(const FileEntry& file);
  void ReadStamps();
  void StampVerified(const FileEntry& file);
  void SaveStamps();
  // The bytes of a cached file, verified; fetched from the source and cached first when needed.
  // Null while the fetch runs.
  const std::string* CachedBytes(const FileEntry& file, Fetcher& fetch, std::string& storage);
  void KeepDownloaded(const FileEntry& file, const std::string& bytes);
  std::shared_ptr<ContentOperation> Start(std::unique_ptr<Job> job);

  std::unique_ptr<BundleSource> source_;
  std::filesystem::path cache_;
  std::vector<Bundle> bundles_;
  std::unique_ptr<Locator> locator_;
  std::map<std::string, Stamp> stamps_;
  bool stampsRead_ = false;
  bool stampsDirty_ = false;
  std::int64_t bytesHashed_ = 0;
  std::map<std::string, std::pair<int, nlohmann::json>> loaded_;
  std::vector<std::unique_ptr<Job>> jobs_;
  int frameStep_ = 0;
};

}  // namespace engine
