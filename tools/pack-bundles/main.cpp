// pack-bundles: packs the content folder into the bundle folder clients download.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/ContentCatalog.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// An empty message stands for a request for help and gives exit status 0; otherwise the status is
// 2.
int Usage(const std::string& message) {
  if (!message.empty()) std::cerr << "pack-bundles: " << message << '\n';
  std::cerr << "usage: pack-bundles --content DIR --rules FILE --out DIR\n"
               "Packs each folder at the top of DIR into one bundle of OUT (catalog.hash, catalog.json,\n"
               "files/...), labelled with its name and the labels FILE gives it:\n"
               "  {\"labels\": {folder: [label]}, \"dependencies\": {folder: [folder]}, \"unpacked\": [folder]}\n"
               "Folders under \"unpacked\" and files at the top of DIR are left out.\n";
  return message.empty() ? 0 : 2;
}

// A member that is an object of lists of texts.
std::map<std::string, std::vector<std::string>> Lists(const Json& rules, const char* key) {
  // The member is optional: leaving it out gives an empty map.
  if (!rules.contains(key)) return {};
  try {
    // The conversion throws on any other shape. The error is replaced by one that names the key,
    // which main prints before it exits with 1.
    return rules[key].get<std::map<std::string, std::vector<std::string>>>();
  } catch (const Json::exception&) {
    throw std::runtime_error(std::string("\"") + key + "\" must map folder names to lists of texts");
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path content, rulesFile, out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage("");
    if (i + 1 >= argc) return Usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--content") content = value;
    else if (arg == "--rules") rulesFile = value;
    else if (arg == "--out") out = value;
    else return Usage("unknown option " + arg);
  }
  if (content.empty() || rulesFile.empty() || out.empty()) return Usage("--content, --rules and --out are required");
  // The working copy sits beside the output folder under its name: "build/bundles" uses
  // "build/bundles.staging".
  const fs::path staging = out.parent_path() / (out.filename().string() + ".staging");
  try {
    std::ifstream in(rulesFile);
    if (!in) throw std::runtime_error("cannot read " + rulesFile.string());
    // Malformed JSON gives a discarded value here instead of an exception, so it ends in the same
    // message as a file holding some other JSON value.
    const Json rules = Json::parse(in, nullptr, false);
    if (!rules.is_object()) throw std::runtime_error(rulesFile.string() + " is not a JSON object");
    engine::PackRules pack;
    pack.labels = Lists(rules, "labels");
    pack.dependencies = Lists(rules, "dependencies");
    std::set<std::string> unpacked;
    if (rules.contains("unpacked")) {
      if (!rules["unpacked"].is_array()) throw std::runtime_error("\"unpacked\" must be a list of folder names");
      for (const auto& name : rules["unpacked"]) {
        if (!name.is_string()) throw std::runtime_error("\"unpacked\" must be a list of folder names");
        unpacked.insert(name.get<std::string>());
      }
    }
    if (!fs::is_directory(content)) throw std::runtime_error("no content folder at " + content.string());
    // Only the packed folders go into the copy the bundles are packed from.
    fs::remove_all(staging);
    // The folder was emptied first, since leftovers of an interrupted run would otherwise be
    // packed as well.
    fs::create_directories(staging);
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(content)) {
      const std::string name = entry.path().filename().string();
      // Top-level files and the folders named under "unpacked" stop here; `folders` gathers the
      // names that were copied, for the two checks below.
      if (!entry.is_directory() || unpacked.count(name) != 0) continue;
      fs::copy(entry.path(), staging / name, fs::copy_options::recursive);
      folders.insert(name);
    }
    for (const auto& [name, labels] : pack.labels) {
      // A label for a folder that is not packed, such as a misspelt name, stops the run before any
      // bundle is made. Dependencies are handed on without such a check.
      if (folders.count(name) == 0) throw std::runtime_error("the rules label \"" + name + "\", which is no packed folder of " + content.string());
    }
    for (const auto& name : folders) {
      // A folder without extra labels is still packed; this is only a notice.
      if (pack.labels.count(name) == 0) std::cerr << "pack-bundles: \"" << name << "\" has no label but its own\n";
    }
    engine::PackBundles(staging, out, pack);
    // The copy can go only now, because the packing reads from it.
    fs::remove_all(staging);
  } catch (const std::exception& error) {
    std::error_code ignored;
    // With an error code remove_all reports failure without throwing, so a clean-up that fails
    // cannot keep the real error from being printed.
    fs::remove_all(staging, ignored);
    std::cerr << "pack-bundles: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
