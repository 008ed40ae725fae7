/*
 * Turns the raw target of a bundle request into a file with its size and content type, or into the
 * status to answer instead. The text is checked segment by segment before the file system is
 * touched; only then are folder and file resolved and compared, so a link is judged by where it
 * leads. The result starts as 404, which the early returns keep unless they set 400.
 */
#include "services/backend/Bundles.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace services {
namespace fs = std::filesystem;

namespace {

// Refusing a leading dot covers "." and ".."; '%' fails the character test, so nothing encoded
// gets through.
bool PlainSegment(const std::string& segment) {
  if (segment.empty() || segment.front() == '.') return false;
  return std::all_of(segment.begin(), segment.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

const char* TypeOf(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".json") return "application/json";
  if (extension == ".hash" || extension == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

BundleFile FindBundleFile(const fs::path& folder, const std::string& target) {
  static const std::string prefix = "/bundles/";
  BundleFile found;
  const std::string path = target.substr(0, target.find('?'));
  if (path.rfind(prefix, 0) != 0) {
    found.Status = 400;  // "/bundles" reached through an encoded slash
    return found;
  }
  const std::string relative = path.substr(prefix.size());
  if (relative.size() > MaxBundlePath) {
    found.Status = 400;
    return found;
  }
  std::size_t start = 0;
  while (start <= relative.size()) {
    // Without a further slash the segment runs to the end. "a/" leaves an empty last segment and
    // is refused.
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    if (!PlainSegment(relative.substr(start, end - start))) {
      found.Status = relative.empty() ? 404 : 400;
      return found;
    }
    start = end + 1;
  }
  if (folder.empty()) return found;
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return found;
  const fs::path file = fs::canonical(root / relative, error);
  if (error) return found;
  // A link inside the folder may point out of it.
  const fs::path inside = file.lexically_relative(root);
  // Both paths are canonical, so a leading ".." means the file lies outside the root.
  if (inside.empty() || *inside.begin() == "..") return found;
  if (!fs::is_regular_file(file, error)) return found;
  found.Size = fs::file_size(file, error);
  if (error) return found;
  found.Status = 200;
  found.File = file;
  found.Type = TypeOf(file);
  return found;
}

}  // namespace services
