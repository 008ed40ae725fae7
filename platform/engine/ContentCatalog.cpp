/*
 * Packs a content folder into bundles with a hashed catalogue, and at run time fetches, verifies,
 * caches and loads the files that catalogue names. Public requests queue a Job and return its
 * ContentOperation at once; Step, run as an engine frame step, advances the jobs and turns an
 * exception into a failed operation. Bytes come from the BundleSource through a Fetcher, are
 * checked against the catalogue's size and SHA-256, and are then kept under the cache folder.
 * Stamps of size, modification time and hash spare later runs the re-hash. Loaded assets are
 * shared by address in loaded_ and counted, so each successful load needs a matching Release.
 */
#include "platform/engine/ContentCatalog.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>

#include "platform/engine/AtomicFile.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Sha256.h"

namespace engine {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  if (!WriteFileAtomically(file, bytes)) throw std::runtime_error("cannot write " + file.string());
}

// Catalogue paths come from the bundle source: only plain relative paths inside it.
bool SafeRelative(const std::string& path) {
  const fs::path p(path);
  if (path.empty() || p.is_absolute() || p.has_root_name()) return false;
  // A ".." part is refused wherever it stands, even in "a/../b", which would still end up inside
  // the folder.
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

// Entry i is the name of the AssetType whose value is i. AssetTypeNamed and AssetTypeName cast
// straight between index and enum, so the order here must follow the enum, and a new enumerator
// needs an entry or AssetTypeName reads past the end.
constexpr const char* kAssetTypeNames[] = {"Other", "Texture2D", "EntityViewTemplate", "SpriteAtlas", "Scene", "Bundle"};

// A name that is not in the table becomes Other, so a catalogue with an unknown type still loads.
AssetType AssetTypeNamed(const std::string& name) {
  for (std::size_t i = 0; i < std::size(kAssetTypeNames); ++i) {
    if (name == kAssetTypeNames[i]) return static_cast<AssetType>(i);
  }
  return AssetType::Other;
}

// The count is in the file clock's own unit and epoch, so it is only fit for equality tests
// against an earlier stamp. When ec is set the result means nothing; callers test ec before using
// it.
std::int64_t ModifiedTicks(const fs::path& file, std::error_code& ec) {
  return static_cast<std::int64_t>(fs::last_write_time(file, ec).time_since_epoch().count());
}

}  // namespace

// Goes by the end of the file name alone and is case-sensitive: "ui/hud.png" is a Texture2D,
// "ui/hud.PNG" is Other.
AssetType AssetTypeOfPath(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  auto ends = [&](std::string_view suffix) { return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0; };
  if (ends(".png") || ends(".jpg") || ends(".jpeg")) return AssetType::Texture2D;
  if (ends(".prefab")) return AssetType::EntityViewTemplate;
  if (ends(".atlas") || ends(".sprite")) return AssetType::SpriteAtlas;
  if (ends(".scene")) return AssetType::Scene;
  return AssetType::Other;
}

const char* AssetTypeName(AssetType type) { return kAssetTypeNames[static_cast<std::size_t>(type)]; }

// The read is finished by the time it is returned, so a job using this source never waits a frame
// for it. A failure is put in the result instead of thrown; Fetcher::Get turns it into an
// exception inside the job.
std::shared_ptr<BundleSource::Read> FolderBundleSource::Fetch(const std::string& path) {
  auto read = std::make_shared<Read>();
  read->done = true;
  try {
    read->bytes = ReadAll(folder_ / path);
    read->ok = true;
  } catch (const std::exception& e) {
    read->error = e.what();
  }
  return read;
}

void PackBundles(const fs::path& content, const fs::path& bundleFolder, const PackRules& rules) {
  if (!fs::is_directory(content)) throw std::runtime_error("no content folder at " + content.string());
  std::map<std::string, Json> bundles;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration has no fixed order. Sorting makes the same content give the same catalogue
  // text, and so the same catalog.hash.
  std::sort(files.begin(), files.end());
  // Clears the earlier pack, so files since removed from the content do not linger beside the new
  // ones.
  fs::remove_all(bundleFolder / "files");
  for (const auto& file : files) {
    const fs::path relative = fs::relative(file, content);
    // The first folder names the bundle: "ui/icons/star.png" goes to bundle "ui", while
    // "readme.txt", with a single path part, goes to "root".
    const std::string bundleName = std::distance(relative.begin(), relative.end()) > 1 ? relative.begin()->string() : "root";
    Json& bundle = bundles[bundleName];
    if (bundle.is_null()) {
      // A bundle's first label is its own name, so LocateKey given that name matches by label and
      // yields the bundle's files, not the bundle itself.
      Json labels = Json::array({bundleName});
      if (auto it = rules.labels.find(bundleName); it != rules.labels.end()) {
        for (const auto& l : it->second) labels.push_back(l);
      }
      Json deps = Json::array();
      if (auto it = rules.dependencies.find(bundleName); it != rules.dependencies.end()) {
        for (const auto& d : it->second) deps.push_back(d);
      }
      bundle = {{"name", bundleName}, {"labels", labels}, {"dependencies", deps}, {"files", Json::array()}, {"size", 0}};
    }
    const std::string bytes = ReadAll(file);
    // The address is the path without its extension: "ui/hud.prefab" is loaded as "ui/hud". Files
    // differing only in extension share an address, and FileAt then answers the first in catalogue
    // order.
    fs::path address = relative;
    address.replace_extension();
    bundle["files"].push_back({{"address", address.generic_string()},
                               {"path", relative.generic_string()},
                               {"type", AssetTypeName(AssetTypeOfPath(relative.generic_string()))},
                               {"size", static_cast<std::int64_t>(bytes.size())},
                               {"sha256", Sha256Hex(bytes)}});
    bundle["size"] = bundle["size"].get<std::int64_t>() + static_cast<std::int64_t>(bytes.size());
    WriteAll(bundleFolder / "files" / relative, bytes);
  }
  Json catalog = {{"bundles", Json::array()}};
  for (auto& [name, bundle] : bundles) catalog["bundles"].push_back(bundle);
  // The hash covers exactly these bytes, indentation included. UpdateCatalogs hashes the fetched
  // text as it arrives, so the file must be written from this same string and not dumped again.
  const std::string text = catalog.dump(1);
  WriteAll(bundleFolder / "catalog.json", text);
  WriteAll(bundleFolder / "catalog.hash", Sha256Hex(text));
}

// One running operation: Advance does a frame's worth and answers true when done.
struct ContentCatalog::Job {
  std::shared_ptr<ContentOperation> op = std::make_shared<ContentOperation>();
  std::function<bool(ContentOperation&)> advance;
};

// The source reads of one job: Get starts a read the first time and answers its bytes once it
// has arrived (null until then); a failed read throws.
struct ContentCatalog::Fetcher {
  // Borrowed from the catalogue, which owns the source.
  BundleSource* source;
  std::map<std::string, std::shared_ptr<BundleSource::Read>> reads;
  // Calling again for the same path reuses the stored read, so jobs can simply ask every frame.
  // The pointer leads into that read and is good until Drop; a failed read stays stored and throws
  // on each later call.
  const std::string* Get(const std::string& path) {
    auto& read = reads[path];
    if (!read) read = source->Fetch(path);
    if (!read->done) return nullptr;
    if (!read->ok) throw std::runtime_error("cannot read " + path + " from the bundle source: " + read->error);
    return &read->bytes;
  }
  void Drop(const std::string& path) { reads.erase(path); }
};

// The catalogue's one locator over its bundles.
class ContentCatalog::Locator final : public ResourceLocator {
 public:
  explicit Locator(const ContentCatalog& catalog) : catalog_(catalog) {}
  [[nodiscard]] std::string LocatorId() const override { return "catalog"; }
  // Lists labels first, then bundle names and addresses, each key once at its first place. A
  // bundle "ui" labelled "ui" and "core" holding "ui/hud" gives "ui", "core", "ui/hud".
  [[nodiscard]] std::vector<std::string> Keys() const override {
    std::vector<std::string> keys;
    auto add = [&](const std::string& k) {
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    };
    for (const auto& b : catalog_.bundles_) {
      for (const auto& l : b.labels) add(l);
    }
    for (const auto& b : catalog_.bundles_) {
      add(b.name);
      for (const auto& f : b.files) add(f.address);
    }
    return keys;
  }
  bool Locate(const std::string& key, std::vector<ResourceLocation>& out) const override { return catalog_.LocateKey(key, out); }

 private:
  // Reads the catalogue's bundles on each call, so the locator needs no rebuilding after
  // ReadCatalog replaces them.
  const ContentCatalog& catalog_;
};

ContentCatalog::ContentCatalog(fs::path bundleFolder, fs::path cache)
    : ContentCatalog(std::make_unique<FolderBundleSource>(std::move(bundleFolder)), std::move(cache)) {}

ContentCatalog::ContentCatalog(std::unique_ptr<BundleSource> source, fs::path cache)
    : source_(std::move(source)), cache_(std::move(cache)), locator_(std::make_unique<Locator>(*this)) {
  // Tested before the frame step is added: a constructor that throws runs no destructor, and a
  // step left registered would hold a dangling this.
  if (!source_) throw std::invalid_argument("a content catalogue needs a bundle source");
  frameStep_ = Engine::Get().AddFrameStep([this] { Step(); });
}

// The frame step captures this, so it must go before the catalogue does. The null test covers an
// engine that is already gone.
ContentCatalog::~ContentCatalog() {
  if (auto* e = Engine::Current()) e->RemoveFrameStep(frameStep_);
}

std::shared_ptr<ContentOperation> ContentCatalog::Start(std::unique_ptr<Job> job) {
  auto op = job->op;
  jobs_.push_back(std::move(job));
  return op;
}

void ContentCatalog::Step() {
  // Polled before the jobs run, so a read that completes here is seen by Get in the same frame.
  source_->Poll();
  // Jobs started by a job's completion wait for the next frame.
  const std::size_t count = jobs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The reference is to the Job on the heap, so it stays good when advance calls Start and jobs_
    // reallocates.
    Job& job = *jobs_[i];
    try {
      if (job.advance(*job.op) && job.op->status == ContentOperation::Status::Running) job.op->status = ContentOperation::Status::Succeeded;
    } catch (const std::exception& e) {
      // A failure ends this job only; the remaining jobs still get their turn this frame.
      job.op->status = ContentOperation::Status::Failed;
      job.op->error = e.what();
    }
  }
  // Only the job is dropped. The caller shares the operation and can read its result for as long
  // as it keeps it.
  std::erase_if(jobs_, [](const auto& j) { return j->op->IsDone(); });
  // Written at most once a frame, however many files were stamped in it.
  if (stampsDirty_) SaveStamps();
}

// Builds the new list aside and swaps it in at the end, so a missing key or a refused entry throws
// with the old catalogue still in place. The swap replaces every Bundle and FileEntry, so pointers
// from FilesFor, FileAt or BundleNamed do not outlive it.
void ContentCatalog::ReadCatalog(const Json& catalog) {
  std::vector<Bundle> bundles;
  for (const auto& b : catalog.at("bundles")) {
    Bundle bundle;
    bundle.name = b.at("name").get<std::string>();
    bundle.labels = b.at("labels").get<std::vector<std::string>>();
    bundle.dependencies = b.at("dependencies").get<std::vector<std::string>>();
    for (const auto& f : b.at("files")) {
      FileEntry file{f.at("address").get<std::string>(), f.at("path").get<std::string>(), f.at("size").get<std::int64_t>(),
                     f.at("sha256").get<std::string>()};
      // The path is later joined to the cache folder for reading and writing, so it is checked
      // here, before any entry can be used.
      if (!SafeRelative(file.path)) throw std::runtime_error("catalogue file path outside the bundle folder: " + file.path);
      // Sizes are summed into progress totals and taken off the download budget, where a negative
      // one would count backwards.
      if (file.size < 0) throw std::runtime_error("catalogue file with a negative size: " + file.path);
      file.type = f.contains("type") ? AssetTypeNamed(f["type"].get<std::string>()) : AssetTypeOfPath(file.path);
      // The bundle is pushed only after its files are read, so the current count is the index it
      // will get: files of the first bundle hold 0. LocationOf uses it to find the owning bundle.
      file.bundle = bundles.size();
      bundle.files.push_back(std::move(file));
    }
    bundles.push_back(std::move(bundle));
  }
  bundles_ = std::move(bundles);
}

// A cached catalogue wins without asking the source, even if the source has a newer one;
// UpdateCatalogs is what replaces it. A catalogue read from the source here is used but not
// cached, so with an empty cache CheckForCatalogUpdates still reports an update afterwards.
std::shared_ptr<ContentOperation> ContentCatalog::Initialize() {
  auto job = std::make_unique<Job>();
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  job->advance = [this, fetch](ContentOperation& op) {
    const fs::path cached = cache_ / "catalog.json";
    if (fs::exists(cached)) {
      ReadCatalog(Json::parse(ReadAll(cached)));
    } else {
      const std::string* text = fetch->Get("catalog.json");
      if (text == nullptr) return false;
      ReadCatalog(Json::parse(*text));
    }
    op.keys = locator_->Keys();
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::CheckForCatalogUpdates() {
  auto job = std::make_unique<Job>();
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  job->advance = [this, fetch](ContentOperation& op) {
    const std::string* remote = fetch->Get("catalog.hash");
    if (remote == nullptr) return false;
    const fs::path local = cache_ / "catalog.hash";
    // A plain comparison of the two hash texts; no local hash counts as an update. Nothing is
    // changed here, the operation only names the catalogue to pass to UpdateCatalogs.
    if (!fs::exists(local) || ReadAll(local) != *remote) op.catalogs.push_back("catalog");
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::UpdateCatalogs(const std::vector<std::string>& catalogs) {
  auto job = std::make_unique<Job>();
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  const bool wanted = std::find(catalogs.begin(), catalogs.end(), "catalog") != catalogs.end();
  job->advance = [this, fetch, wanted](ContentOperation& op) {
    if (!wanted) return true;
    // Both reads are asked for before either is tested, so they run side by side instead of one
    // after the other.
    const std::string* text = fetch->Get("catalog.json");
    const std::string* hash = fetch->Get("catalog.hash");
    if (text == nullptr || hash == nullptr) return false;
    if (Sha256Hex(*text) != *hash) throw std::runtime_error("catalogue does not match its hash");
    // The order matters. Parsing first means a catalogue that ReadCatalog refuses never reaches
    // the cache. Writing the hash last means a stop between the two writes leaves the old hash,
    // and the next check reports the update again.
    ReadCatalog(Json::parse(*text));
    WriteAll(cache_ / "catalog.json", *text);
    WriteAll(cache_ / "catalog.hash", *hash);
    op.catalogs.push_back("catalog");
    return true;
  };
  return Start(std::move(job));
}

// Goes by path alone: a file the catalogue still names stays, even if its content is out of date,
// and Cached rejects it later. With no catalogue read yet nothing is named, and every cached file
// is removed.
std::shared_ptr<ContentOperation> ContentCatalog::CleanBundleCacheAsync() {
  auto job = std::make_unique<Job>();
  job->advance = [this](ContentOperation&) {
    std::set<std::string> named;
    for (const auto& b : bundles_) {
      for (const auto& f : b.files) named.insert(fs::path(f.path).generic_string());
    }
    const fs::path files = cache_ / "files";
    // Collected first and removed after, so the folder does not change under the iterator.
    std::vector<fs::path> stale;
    std::error_code ec;
    if (fs::is_directory(files, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(files)) {
        if (e.is_regular_file() && named.count(fs::relative(e.path(), files).generic_string()) == 0) stale.push_back(e.path());
      }
    }
    for (const auto& p : stale) fs::remove(p, ec);
    // Loads the saved stamps before pruning; otherwise an empty map would be pruned and the
    // entries on disk would remain.
    ReadStamps();
    std::erase_if(stamps_, [&](const auto& entry) {
      const bool gone = named.count(entry.first) == 0;
      stampsDirty_ |= gone;
      return gone;
    });
    return true;
  };
  return Start(std::move(job));
}

const ContentCatalog::Bundle* ContentCatalog::BundleNamed(const std::string& name) const {
  for (const auto& b : bundles_) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

std::vector<std::string> ContentCatalog::BundleOrder(const std::string& bundle) const {
  // The bundle's dependencies, transitively and each once, then the bundle itself.
  std::vector<std::string> order;
  std::set<std::string> seen;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    // Marked before its dependencies are visited, which ends the recursion when bundles depend on
    // each other in a circle.
    if (!seen.insert(name).second) return;
    // A name with no bundle in the catalogue is left out of the order. If "ui" depends on "core"
    // and "fonts", and "fonts" on "core", the order is "core", "fonts", "ui".
    if (const Bundle* b = BundleNamed(name)) {
      for (const auto& d : b->dependencies) visit(d);
      order.push_back(name);
    }
  };
  visit(bundle);
  return order;
}

// A bundle's location leaves the bundle out of its own dependencies, while a file's location below
// includes its owning bundle, as the last one. FilesFor relies on this difference.
ResourceLocation ContentCatalog::LocationOf(const Bundle& bundle) const {
  ResourceLocation location{bundle.name, bundle.name, AssetType::Bundle, {}};
  for (const auto& d : BundleOrder(bundle.name)) {
    if (d != bundle.name) location.dependencies.push_back({d, d, AssetType::Bundle, {}});
  }
  return location;
}

ResourceLocation ContentCatalog::LocationOf(const FileEntry& file) const {
  ResourceLocation location{file.address, file.path, file.type, {}};
  for (const auto& d : BundleOrder(bundles_[file.bundle].name)) location.dependencies.push_back({d, d, AssetType::Bundle, {}});
  return location;
}

// Labels come first: every file of every bundle carrying the label is added. Only when that adds
// nothing is the key tried as an address, then as a bundle name. It appends to out, so success is
// judged by growth and not by out being non-empty.
bool ContentCatalog::LocateKey(const std::string& key, std::vector<ResourceLocation>& out) const {
  const std::size_t before = out.size();
  for (const auto& b : bundles_) {
    if (std::find(b.labels.begin(), b.labels.end(), key) == b.labels.end()) continue;
    for (const auto& f : b.files) out.push_back(LocationOf(f));
  }
  if (out.size() == before) {
    if (const FileEntry* f = FileAt(key)) out.push_back(LocationOf(*f));
    else if (const Bundle* b = BundleNamed(key)) out.push_back(LocationOf(*b));
  }
  return out.size() != before;
}

std::vector<const ResourceLocator*> ContentCatalog::ResourceLocators() const { return {locator_.get()}; }

// Works in whole bundles: if "ui" depends on "core", the key "ui/hud" yields all files of both, in
// catalogue order. An unknown key adds nothing and raises no error.
std::vector<const ContentCatalog::FileEntry*> ContentCatalog::FilesFor(const std::vector<std::string>& keys) const {
  // Every bundle a key's locations depend on (a bundle key stands for itself), each once.
  std::set<std::string> wanted;
  for (const auto& key : keys) {
    std::vector<ResourceLocation> found;
    LocateKey(key, found);
    for (const auto& location : found) {
      if (location.type == AssetType::Bundle) wanted.insert(location.primaryKey);
      for (const auto& d : location.dependencies) wanted.insert(d.primaryKey);
    }
  }
  std::vector<const FileEntry*> files;
  for (const auto& b : bundles_) {
    if (wanted.count(b.name) == 0) continue;
    for (const auto& f : b.files) files.push_back(&f);
  }
  return files;
}

const ContentCatalog::FileEntry* ContentCatalog::FileAt(const std::string& address) const {
  for (const auto& b : bundles_) {
    for (const auto& f : b.files) {
      if (f.address == address) return &f;
    }
  }
  return nullptr;
}

void ContentCatalog::ReadStamps() {
  if (stampsRead_) return;
  // Set before the attempt, so an unreadable file is tried and logged once, not on every Cached
  // call.
  stampsRead_ = true;
  {
    try {
      const fs::path stampFile = cache_ / "stamps.json";
      if (fs::exists(stampFile)) {
        const Json stamps = Json::parse(ReadAll(stampFile));
        for (const auto& [path, s] : stamps.items()) {
          stamps_[path] = Stamp{s.at("size").get<std::int64_t>(), s.at("mtime").get<std::int64_t>(), s.at("sha256").get<std::string>()};
        }
      }
    } catch (const std::exception& e) {
      // Unreadable stamps only cost a re-hash.
      stamps_.clear();
      Logger::LogWarning(std::string("content cache: stamps ignored: ") + e.what());
    }
  }
}

// Tells whether the cache holds exactly the file the catalogue describes. Existence and size are
// tested first because they are cheap; then a matching stamp answers without reading the content,
// and only failing that is the file hashed and, if it matches, stamped.
bool ContentCatalog::Cached(const FileEntry& file) {
  ReadStamps();
  const fs::path p = cache_ / "files" / file.path;
  std::error_code ec;
  if (!fs::exists(p, ec)) return false;
  const auto size = static_cast<std::int64_t>(fs::file_size(p, ec));
  if (ec || size != file.size) return false;
  const std::int64_t mtime = ModifiedTicks(p, ec);
  if (ec) return false;
  // The stamp's hash must equal the catalogue's too, so a catalogue update that changes a file but
  // not its size still invalidates the cached copy. With trustStamps off, every call hashes.
  if (auto it = stamps_.find(file.path); trustStamps && it != stamps_.end() && it->second.size == size && it->second.mtime == mtime && it->second.sha256 == file.sha256) {
    return true;
  }
  bytesHashed_ += size;
  if (Sha256HexOfFile(p) != file.sha256) return false;
  stamps_[file.path] = Stamp{size, mtime, file.sha256};
  stampsDirty_ = true;
  return true;
}

// Records a file just written from verified bytes, without hashing it again. It does not load the
// saved stamps itself: its callers go through Cached first, which does, so SaveStamps writes old
// and new entries together.
void ContentCatalog::StampVerified(const FileEntry& file) {
  std::error_code ec;
  const fs::path p = cache_ / "files" / file.path;
  const std::int64_t mtime = ModifiedTicks(p, ec);
  // Without a time there is no stamp, and the next Cached call hashes the file instead.
  if (ec) return;
  stamps_[file.path] = Stamp{file.size, mtime, file.sha256};
  stampsDirty_ = true;
}

void ContentCatalog::SaveStamps() {
  // Cleared before the write, so a failing write is logged once and not repeated each frame. The
  // stamps stay in memory and are written with the next change.
  stampsDirty_ = false;
  Json out = Json::object();
  for (const auto& [path, s] : stamps_) out[path] = {{"size", s.size}, {"mtime", s.mtime}, {"sha256", s.sha256}};
  try {
    WriteAll(cache_ / "stamps.json", out.dump());
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("content cache: stamps not saved: ") + e.what());
  }
}

// Size and hash are checked before anything is written, so a damaged download fails the job and
// never replaces a cached file.
void ContentCatalog::KeepDownloaded(const FileEntry& file, const std::string& bytes) {
  if (static_cast<std::int64_t>(bytes.size()) != file.size || Sha256Hex(bytes) != file.sha256) {
    throw std::runtime_error("downloaded file does not match the catalogue: " + file.path);
  }
  WriteAll(cache_ / "files" / file.path, bytes);
  StampVerified(file);
}

// Answers the file's content from the cache, or fetches, verifies and caches it first. Null means
// the read is still under way and the caller should ask again next frame. The result points at
// storage, which must outlive its use.
const std::string* ContentCatalog::CachedBytes(const FileEntry& file, Fetcher& fetch, std::string& storage) {
  if (!Cached(file)) {
    const std::string* bytes = fetch.Get("files/" + file.path);
    if (bytes == nullptr) return nullptr;
    KeepDownloaded(file, *bytes);
    // Copied before Drop, which frees the read that bytes points into.
    storage = *bytes;
    fetch.Drop("files/" + file.path);
    return &storage;
  }
  storage = ReadAll(cache_ / "files" / file.path);
  return &storage;
}

std::shared_ptr<ContentOperation> ContentCatalog::GetDownloadSizeAsync(const std::string& key) {
  return GetDownloadSizeAsync(std::vector<std::string>{key});
}

// Counts what is not validly cached, for whole bundles with their dependencies. It all happens in
// one step, so files without a stamp are hashed within that frame.
std::shared_ptr<ContentOperation> ContentCatalog::GetDownloadSizeAsync(const std::vector<std::string>& keys) {
  auto job = std::make_unique<Job>();
  job->advance = [this, keys](ContentOperation& op) {
    op.totalBytes = 0;
    for (const FileEntry* f : FilesFor(keys)) {
      if (!Cached(*f)) op.totalBytes += f->size;
    }
    op.doneBytes = op.totalBytes;
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::DownloadDependenciesAsync(const std::string& key) {
  return DownloadDependenciesAsync(std::vector<std::string>{key});
}

std::shared_ptr<ContentOperation> ContentCatalog::DownloadDependenciesAsync(const std::vector<std::string>& keys) {
  auto job = std::make_unique<Job>();
  auto pending = std::make_shared<std::vector<const FileEntry*>>();
  auto started = std::make_shared<bool>(false);
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  job->advance = [this, keys, pending, started, fetch](ContentOperation& op) {
    // The list of missing files is made once, on the first step; later steps only work it off from
    // the front.
    if (!*started) {
      *started = true;
      for (const FileEntry* f : FilesFor(keys)) {
        if (!Cached(*f)) {
          pending->push_back(f);
          op.totalBytes += f->size;
        }
      }
    }
    // A frame's budget of whole files (at least one), each checked before it is kept; a few
    // reads run ahead so a remote source is not asked one file a frame.
    constexpr std::size_t kAhead = 4;
    // Starts at 1 because the loop below asks for the front file itself: up to three further reads
    // are under way. Asking again in later frames only finds the stored reads.
    for (std::size_t i = 1; i < std::min(kAhead, pending->size()); ++i) fetch->Get("files/" + (*pending)[i]->path);
    std::int64_t budget = bytesPerFrame;
    bool first = true;
    // The budget may be overrun by the last file: with 1000 bytes a frame and three files of 600,
    // two are kept this frame (400 left, then -200) and the third the next. The first flag
    // guarantees progress even with a budget of zero.
    while (!pending->empty() && (budget > 0 || first)) {
      first = false;
      const FileEntry& f = *pending->front();
      const std::string* bytes = fetch->Get("files/" + f.path);
      // Files are kept strictly in order, so the rest wait for the front one even if their reads
      // have arrived.
      if (bytes == nullptr) break;
      KeepDownloaded(f, *bytes);
      fetch->Drop("files/" + f.path);
      op.doneBytes += f.size;
      budget -= f.size;
      pending->erase(pending->begin());
    }
    return pending->empty();
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::LoadResourceLocationsAsync(const std::vector<std::string>& keys) {
  auto job = std::make_unique<Job>();
  job->advance = [this, keys](ContentOperation& op) {
    for (const auto& key : keys) {
      std::vector<ResourceLocation> found;
      LocateKey(key, found);
      for (auto& l : found) {
        // Keys can overlap, such as a label and the address of a file under it. Type is compared
        // as well because a bundle and a file may share a key.
        const bool known = std::any_of(op.locations.begin(), op.locations.end(), [&](const ResourceLocation& o) { return o.primaryKey == l.primaryKey && o.type == l.type; });
        if (!known) op.locations.push_back(std::move(l));
      }
    }
    return true;
  };
  return Start(std::move(job));
}

namespace {
// Document extensions are parsed as JSON, and malformed text throws and so fails the load.
// Everything else, ".txt" included, is kept as raw bytes in a binary value.
Json ParseAsset(const std::string& path, const std::string& bytes) {
  const std::string ext = fs::path(path).extension().string();
  if (ext == ".json" || ext == ".prefab" || ext == ".asset" || ext == ".scene" || ext == ".sprite" || ext == ".atlas") return Json::parse(bytes);
  return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
}  // namespace

std::shared_ptr<ContentOperation> ContentCatalog::LoadAssetAsync(const std::string& address) {
  auto job = std::make_unique<Job>();
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  job->advance = [this, address, fetch](ContentOperation& op) {
    // Looked up again on every step, so when two loads of one address overlap, the later one finds
    // the first one's asset and adds a hold instead of parsing it twice. Byte counts stay
    // untouched in that case.
    if (auto it = loaded_.find(address); it != loaded_.end()) {
      ++it->second.first;
      op.asset = it->second.second;
      op.holds.push_back(address);
      return true;
    }
    const FileEntry* f = FileAt(address);
    if (f == nullptr) throw std::runtime_error("no asset at address '" + address + "'");
    std::string storage;
    const std::string* bytes = CachedBytes(*f, *fetch, storage);
    if (bytes == nullptr) return false;
    op.totalBytes = op.doneBytes = f->size;
    op.asset = ParseAsset(f->path, *bytes);
    // The first hold belongs to this operation and is recorded in op.holds, which Release later
    // walks.
    loaded_[address] = {1, op.asset};
    op.holds.push_back(address);
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::LoadAssetsAsync(const std::vector<ResourceLocation>& locations) {
  auto job = std::make_unique<Job>();
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  // The position survives between steps, so a wait for one file resumes at that file without
  // holding the earlier assets again.
  auto next = std::make_shared<std::size_t>(0);
  job->advance = [this, locations, fetch, next](ContentOperation& op) {
    // Each asset is held as it loads; a failure part way releases what the operation holds.
    try {
      for (; *next < locations.size(); ++*next) {
        const std::string& address = locations[*next].primaryKey;
        if (locations[*next].type == AssetType::Bundle) continue;
        if (auto it = loaded_.find(address); it != loaded_.end()) {
          ++it->second.first;
          op.holds.push_back(address);
          continue;
        }
        const FileEntry* f = FileAt(address);
        if (f == nullptr) throw std::runtime_error("no asset at address '" + address + "'");
        std::string storage;
        const std::string* bytes = CachedBytes(*f, *fetch, storage);
        if (bytes == nullptr) return false;
        loaded_[address] = {1, ParseAsset(f->path, *bytes)};
        op.holds.push_back(address);
        op.doneBytes += f->size;
      }
    } catch (...) {
      for (const auto& a : op.holds) Release(a);
      // Emptied so that releasing the failed operation later does not give the same holds back
      // twice.
      op.holds.clear();
      throw;
    }
    op.totalBytes = op.doneBytes;
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::LoadTextAssetsAsync(const std::string& label) {
  auto job = std::make_unique<Job>();
  auto fetch = std::make_shared<Fetcher>(Fetcher{source_.get(), {}});
  // Starts over from the first file on each step until all are there. The lists are therefore
  // local and only moved into the operation at the end; files fetched in earlier steps now come
  // from the cache.
  job->advance = [this, label, fetch](ContentOperation& op) {
    std::vector<TextAsset> texts;
    std::int64_t total = 0;
    for (const FileEntry* f : FilesFor({label})) {
      if (fs::path(f->path).extension() != ".txt") continue;
      std::string storage;
      const std::string* bytes = CachedBytes(*f, *fetch, storage);
      if (bytes == nullptr) return false;
      total += f->size;
      // Named by the last part of the address: "words/en.txt" has the address "words/en" and
      // becomes "en".
      texts.push_back({fs::path(f->address).filename().string(), *bytes});
    }
    op.texts = std::move(texts);
    op.totalBytes = op.doneBytes = total;
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::InstantiateAsync(const std::string& address, SceneObject* parent) {
  // Queued before the job below, so Step advances the load first and a load that finishes at once
  // can be instantiated in the same frame.
  auto load = LoadAssetAsync(address);
  auto job = std::make_unique<Job>();
  Ref<SceneObject> parentRef(parent);
  job->advance = [load, parentRef, parent](ContentOperation& op) {
    if (!load->IsDone()) return false;
    if (load->status == ContentOperation::Status::Failed) throw std::runtime_error(load->error);
    // Taken over before the checks that may throw, so releasing this operation gives the asset
    // back even when building fails.
    op.holds = load->holds;
    if (!load->asset.contains("root")) throw std::runtime_error("not a prefab document");
    // The raw pointer only tells whether a parent was asked for; parentRef tells whether it still
    // exists after the wait.
    if (parent != nullptr && !parentRef) throw std::runtime_error("the parent was destroyed");
    // The scene is passed only for a root object; with a parent it stays null.
    EngineScene* scene = parent != nullptr ? nullptr : Engine::Get().Scenes().ActiveScene();
    op.instance = ComponentRegistry::Global().Build(load->asset["root"], scene, parentRef.Get());
    op.asset = load->asset;
    return true;
  };
  return Start(std::move(job));
}

void ContentCatalog::RegisterScenes(SceneManager& scenes) {
  for (const auto& b : bundles_) {
    for (const auto& f : b.files) {
      if (f.type != AssetType::Scene) continue;
      const std::string name = fs::path(f.address).filename().string();
      // The address is captured, not the FileEntry, because ReadCatalog may have replaced the
      // entries by the time the scene loads. The catalogue itself is captured by pointer and must
      // outlive these registrations.
      const std::string address = f.address;
      scenes.Register(name, [this, address, name](EngineScene& scene) {
        // A scene that cannot be read loads empty, with the reason logged.
        try {
          const FileEntry* file = FileAt(address);
          if (file == nullptr) throw std::runtime_error("the catalogue no longer has it");
          Fetcher fetch{source_.get(), {}};
          std::string storage;
          const std::string* bytes = CachedBytes(*file, fetch, storage);
          // A scene is built in one call and cannot wait for a later frame. A source that answers
          // at once still works without a cached copy; with any other the bundle must be
          // downloaded beforehand.
          if (bytes == nullptr) throw std::runtime_error("its bundle is not downloaded");
          ComponentRegistry::Global().BuildScene(Json::parse(*bytes), scene);
        } catch (const std::exception& e) {
          Logger::LogError("scene '" + name + "' not built: " + e.what());
        }
      });
    }
  }
}

// Gives back one hold and drops the shared asset with the last one. An address that is not loaded
// is ignored.
void ContentCatalog::Release(const std::string& address) {
  auto it = loaded_.find(address);
  if (it == loaded_.end()) return;
  if (--it->second.first <= 0) loaded_.erase(it);
}

void ContentCatalog::Release(const std::shared_ptr<ContentOperation>& operation) {
  // The released flag makes a second release of the same operation do nothing, so it cannot take
  // holds that belong to others.
  if (!operation || operation->released) return;
  operation->released = true;
  for (const auto& address : operation->holds) Release(address);
}

int ContentCatalog::HoldCount(const std::string& address) const {
  auto it = loaded_.find(address);
  return it == loaded_.end() ? 0 : it->second.first;
}

std::vector<std::string> ContentCatalog::Labels() const {
  // The set removes labels shared between bundles and gives the result in sorted order.
  std::set<std::string> labels;
  for (const auto& b : bundles_) labels.insert(b.labels.begin(), b.labels.end());
  return {labels.begin(), labels.end()};
}

}  // namespace engine
