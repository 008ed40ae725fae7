#include "platform/engine/ContentCatalog.h"

#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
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
  fs::create_directories(file.parent_path());
  const fs::path temp = file.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
  fs::rename(temp, file);
}

// Catalogue paths come from the bundle source: only plain relative paths inside it.
bool SafeRelative(const std::string& path) {
  const fs::path p(path);
  if (path.empty() || p.is_absolute() || p.has_root_name()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

void PackBundles(const fs::path& content, const fs::path& bundleFolder, const PackRules& rules) {
  if (!fs::is_directory(content)) throw std::runtime_error("no content folder at " + content.string());
  std::map<std::string, Json> bundles;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  fs::remove_all(bundleFolder / "files");
  for (const auto& file : files) {
    const fs::path relative = fs::relative(file, content);
    const std::string bundleName = std::distance(relative.begin(), relative.end()) > 1 ? relative.begin()->string() : "root";
    Json& bundle = bundles[bundleName];
    if (bundle.is_null()) {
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
    fs::path address = relative;
    address.replace_extension();
    bundle["files"].push_back({{"address", address.generic_string()},
                               {"path", relative.generic_string()},
                               {"size", static_cast<std::int64_t>(bytes.size())},
                               {"sha256", Sha256Hex(bytes)}});
    bundle["size"] = bundle["size"].get<std::int64_t>() + static_cast<std::int64_t>(bytes.size());
    WriteAll(bundleFolder / "files" / relative, bytes);
  }
  Json catalog = {{"bundles", Json::array()}};
  for (auto& [name, bundle] : bundles) catalog["bundles"].push_back(bundle);
  const std::string text = catalog.dump(1);
  WriteAll(bundleFolder / "catalog.json", text);
  WriteAll(bundleFolder / "catalog.hash", Sha256Hex(text));
}

// One running operation: Advance does a frame's worth and answers true when done.
struct ContentCatalog::Job {
  std::shared_ptr<ContentOperation> op = std::make_shared<ContentOperation>();
  std::function<bool(ContentOperation&)> advance;
};

ContentCatalog::ContentCatalog(fs::path bundleSource, fs::path cache) : source_(std::move(bundleSource)), cache_(std::move(cache)) {
  frameStep_ = Engine::Get().AddFrameStep([this] { Step(); });
}

ContentCatalog::~ContentCatalog() {
  if (auto* e = Engine::Current()) e->RemoveFrameStep(frameStep_);
}

std::shared_ptr<ContentOperation> ContentCatalog::Start(std::unique_ptr<Job> job) {
  auto op = job->op;
  jobs_.push_back(std::move(job));
  return op;
}

void ContentCatalog::Step() {
  // Jobs started by a job's completion wait for the next frame.
  const std::size_t count = jobs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Job& job = *jobs_[i];
    try {
      if (job.advance(*job.op) && job.op->status == ContentOperation::Status::Running) job.op->status = ContentOperation::Status::Succeeded;
    } catch (const std::exception& e) {
      job.op->status = ContentOperation::Status::Failed;
      job.op->error = e.what();
    }
  }
  std::erase_if(jobs_, [](const auto& j) { return j->op->IsDone(); });
}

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
      if (!SafeRelative(file.path)) throw std::runtime_error("catalogue file path outside the bundle folder: " + file.path);
      bundle.files.push_back(std::move(file));
    }
    bundles.push_back(std::move(bundle));
  }
  bundles_ = std::move(bundles);
}

std::shared_ptr<ContentOperation> ContentCatalog::Initialize() {
  auto job = std::make_unique<Job>();
  job->advance = [this](ContentOperation&) {
    const fs::path cached = cache_ / "catalog.json";
    ReadCatalog(Json::parse(ReadAll(fs::exists(cached) ? cached : source_ / "catalog.json")));
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::CheckForCatalogUpdates() {
  auto job = std::make_unique<Job>();
  job->advance = [this](ContentOperation& op) {
    const std::string remote = ReadAll(source_ / "catalog.hash");
    const fs::path local = cache_ / "catalog.hash";
    if (!fs::exists(local) || ReadAll(local) != remote) op.catalogs.push_back("catalog");
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::UpdateCatalogs() {
  auto job = std::make_unique<Job>();
  job->advance = [this](ContentOperation&) {
    const std::string text = ReadAll(source_ / "catalog.json");
    if (Sha256Hex(text) != ReadAll(source_ / "catalog.hash")) throw std::runtime_error("catalogue does not match its hash");
    ReadCatalog(Json::parse(text));
    WriteAll(cache_ / "catalog.json", text);
    WriteAll(cache_ / "catalog.hash", Sha256Hex(text));
    return true;
  };
  return Start(std::move(job));
}

std::vector<const ContentCatalog::FileEntry*> ContentCatalog::FilesFor(const std::string& label) const {
  // The labelled bundles and, transitively, the bundles they depend on.
  std::set<std::string> wanted;
  std::vector<std::string> stack;
  for (const auto& b : bundles_) {
    if (std::find(b.labels.begin(), b.labels.end(), label) != b.labels.end()) stack.push_back(b.name);
  }
  while (!stack.empty()) {
    const std::string name = stack.back();
    stack.pop_back();
    if (!wanted.insert(name).second) continue;
    for (const auto& b : bundles_) {
      if (b.name == name) stack.insert(stack.end(), b.dependencies.begin(), b.dependencies.end());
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

bool ContentCatalog::Cached(const FileEntry& file) const {
  const fs::path p = cache_ / "files" / file.path;
  std::error_code ec;
  return fs::exists(p, ec) && static_cast<std::int64_t>(fs::file_size(p, ec)) == file.size && Sha256HexOfFile(p) == file.sha256;
}

std::shared_ptr<ContentOperation> ContentCatalog::GetDownloadSizeAsync(const std::string& label) {
  auto job = std::make_unique<Job>();
  job->advance = [this, label](ContentOperation& op) {
    op.totalBytes = 0;
    for (const FileEntry* f : FilesFor(label)) {
      if (!Cached(*f)) op.totalBytes += f->size;
    }
    op.doneBytes = op.totalBytes;
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::DownloadDependenciesAsync(const std::string& label) {
  auto job = std::make_unique<Job>();
  auto pending = std::make_shared<std::vector<const FileEntry*>>();
  auto started = std::make_shared<bool>(false);
  job->advance = [this, label, pending, started](ContentOperation& op) {
    if (!*started) {
      *started = true;
      for (const FileEntry* f : FilesFor(label)) {
        if (!Cached(*f)) {
          pending->push_back(f);
          op.totalBytes += f->size;
        }
      }
    }
    // A frame's budget of whole files (at least one), each checked before it is kept.
    std::int64_t budget = bytesPerFrame;
    while (!pending->empty() && (budget > 0 || op.doneBytes == 0)) {
      const FileEntry& f = *pending->front();
      const std::string bytes = ReadAll(source_ / "files" / f.path);
      if (static_cast<std::int64_t>(bytes.size()) != f.size || Sha256Hex(bytes) != f.sha256) {
        throw std::runtime_error("downloaded file does not match the catalogue: " + f.path);
      }
      WriteAll(cache_ / "files" / f.path, bytes);
      op.doneBytes += f.size;
      budget -= f.size;
      pending->erase(pending->begin());
      if (budget <= 0) break;
    }
    return pending->empty();
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::LoadAssetAsync(const std::string& address) {
  auto job = std::make_unique<Job>();
  job->advance = [this, address](ContentOperation& op) {
    if (auto it = loaded_.find(address); it != loaded_.end()) {
      ++it->second.first;
      op.asset = it->second.second;
      return true;
    }
    const FileEntry* f = FileAt(address);
    if (f == nullptr) throw std::runtime_error("no asset at address '" + address + "'");
    if (!Cached(*f)) {
      const std::string bytes = ReadAll(source_ / "files" / f->path);
      if (Sha256Hex(bytes) != f->sha256) throw std::runtime_error("downloaded file does not match the catalogue: " + f->path);
      WriteAll(cache_ / "files" / f->path, bytes);
    }
    op.totalBytes = op.doneBytes = f->size;
    op.asset = Json::parse(ReadAll(cache_ / "files" / f->path));
    loaded_[address] = {1, op.asset};
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::LoadTextAssetsAsync(const std::string& label) {
  auto job = std::make_unique<Job>();
  job->advance = [this, label](ContentOperation& op) {
    for (const FileEntry* f : FilesFor(label)) {
      if (fs::path(f->path).extension() != ".txt") continue;
      if (!Cached(*f)) {
        const std::string bytes = ReadAll(source_ / "files" / f->path);
        if (Sha256Hex(bytes) != f->sha256) throw std::runtime_error("downloaded file does not match the catalogue: " + f->path);
        WriteAll(cache_ / "files" / f->path, bytes);
      }
      op.totalBytes += f->size;
      op.texts.push_back({fs::path(f->address).filename().string(), ReadAll(cache_ / "files" / f->path)});
    }
    op.doneBytes = op.totalBytes;
    return true;
  };
  return Start(std::move(job));
}

std::shared_ptr<ContentOperation> ContentCatalog::InstantiateAsync(const std::string& address, SceneObject* parent) {
  auto load = LoadAssetAsync(address);
  auto job = std::make_unique<Job>();
  Ref<SceneObject> parentRef(parent);
  job->advance = [load, parentRef, parent](ContentOperation& op) {
    if (!load->IsDone()) return false;
    if (load->status == ContentOperation::Status::Failed) throw std::runtime_error(load->error);
    if (!load->asset.contains("root")) throw std::runtime_error("not a prefab document");
    if (parent != nullptr && !parentRef) throw std::runtime_error("the parent was destroyed");
    EngineScene* scene = parent != nullptr ? nullptr : Engine::Get().Scenes().ActiveScene();
    op.instance = ComponentRegistry::Global().Build(load->asset["root"], scene, parentRef.Get());
    op.asset = load->asset;
    return true;
  };
  return Start(std::move(job));
}

void ContentCatalog::Release(const std::string& address) {
  auto it = loaded_.find(address);
  if (it == loaded_.end()) return;
  if (--it->second.first <= 0) loaded_.erase(it);
}

int ContentCatalog::HoldCount(const std::string& address) const {
  auto it = loaded_.find(address);
  return it == loaded_.end() ? 0 : it->second.first;
}

std::vector<std::string> ContentCatalog::Labels() const {
  std::set<std::string> labels;
  for (const auto& b : bundles_) labels.insert(b.labels.begin(), b.labels.end());
  return {labels.begin(), labels.end()};
}

}  // namespace engine
