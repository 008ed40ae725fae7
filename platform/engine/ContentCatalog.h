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
};

// Labelled content over a bundle source with a local bundle cache: update checks, download
// sizes and downloads with progress (each file checked against its SHA-256), asynchronous loads,
// instantiation and release. Operations advance once per frame on the current engine.
class ContentCatalog {
 public:
  ContentCatalog(std::filesystem::path bundleSource, std::filesystem::path cache);
  ~ContentCatalog();
  ContentCatalog(const ContentCatalog&) = delete;
  ContentCatalog& operator=(const ContentCatalog&) = delete;

  // Reads the cached catalogue, or the source's on the first run.
  std::shared_ptr<ContentOperation> Initialize();
  std::shared_ptr<ContentOperation> CheckForCatalogUpdates();
  std::shared_ptr<ContentOperation> UpdateCatalogs();
  // Bytes still to download for the label's bundles and their dependencies.
  std::shared_ptr<ContentOperation> GetDownloadSizeAsync(const std::string& label);
  std::shared_ptr<ContentOperation> DownloadDependenciesAsync(const std::string& label);
  // Loads a JSON asset by address, downloading its bundle first when needed.
  std::shared_ptr<ContentOperation> LoadAssetAsync(const std::string& address);
  // Loads every text asset (".txt" file) of the label's bundles, downloading them first when
  // needed, in catalogue order; they stay in memory with the operation.
  std::shared_ptr<ContentOperation> LoadTextAssetsAsync(const std::string& label);
  // Loads a prefab document ({"root": ...}) and builds an instance under the parent.
  std::shared_ptr<ContentOperation> InstantiateAsync(const std::string& address, SceneObject* parent = nullptr);
  // Drops one hold on a loaded asset; the last release frees it.
  void Release(const std::string& address);
  [[nodiscard]] int HoldCount(const std::string& address) const;
  [[nodiscard]] std::vector<std::string> Labels() const;

  // Bytes copied per frame, so a download reports progress over several frames.
  std::int64_t bytesPerFrame = 256 * 1024;

 private:
  struct FileEntry {
    std::string address;
    std::string path;
    std::int64_t size = 0;
    std::string sha256;
  };
  struct Bundle {
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::string> dependencies;
    std::vector<FileEntry> files;
  };
  struct Job;

  void Step();
  void ReadCatalog(const nlohmann::json& catalog);
  [[nodiscard]] std::vector<const FileEntry*> FilesFor(const std::string& label) const;
  [[nodiscard]] const FileEntry* FileAt(const std::string& address) const;
  [[nodiscard]] bool Cached(const FileEntry& file) const;
  std::shared_ptr<ContentOperation> Start(std::unique_ptr<Job> job);

  std::filesystem::path source_;
  std::filesystem::path cache_;
  std::vector<Bundle> bundles_;
  std::map<std::string, std::pair<int, nlohmann::json>> loaded_;
  std::vector<std::unique_ptr<Job>> jobs_;
  int frameStep_ = 0;
};

}  // namespace engine
