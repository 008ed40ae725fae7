/*
 * Puts the new contents in a temporary file and renames it over the target only once every byte is
 * written, synced and closed. Failures before the rename return false and leave the target
 * untouched.
 */
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace engine {
namespace {

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    // An interrupted call is retried, and a short write continues with the rest: 4 of 10 bytes
    // leaves 6.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent, meaning the current folder. Failures are ignored, as the
  // rename has already happened.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::function<bool(const std::filesystem::path&)>& AtomicWriteBeforeRenameHook() {
  static std::function<bool(const std::filesystem::path&)> hook;
  return hook;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         const AtomicWriteOptions& options) {
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  const auto temporary = std::filesystem::path(file.string() + std::string(options.temporarySuffix));
  const auto mode = static_cast<mode_t>(options.mode);
  // A left-over temporary may carry other permissions: start from a fresh one.
  std::filesystem::remove(temporary, error);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The umask can narrow the mode given to open, so it is set again explicitly.
  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
  // Close comes first in the expression so that the descriptor is released even after a failed
  // write.
  written = ::close(fd) == 0 && written;
  const auto& hook = AtomicWriteBeforeRenameHook();
  // A refusing hook leaves the temporary behind; the next write removes it.
  if (written && hook && !hook(temporary)) return false;
  if (!written) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

}  // namespace engine
