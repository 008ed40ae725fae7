#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace engine {

struct AtomicWriteOptions {
  // The temporary's name is the file's followed by this.
  std::string_view temporarySuffix = ".tmp";
  // Permission bits of a newly written file (the temporary is made with them before any byte is
  // written); 0600 keeps it private to the user.
  std::filesystem::perms mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                std::filesystem::perms::group_read | std::filesystem::perms::others_read;
};

// Writes the whole file through a temporary beside it: write, flush to the disk, rename over the
// old file, flush the folder. A crash at any point leaves the old file or the new one, never
// neither; creates the folder. False (and the old file kept) on failure.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         const AtomicWriteOptions& options = {});

// Tests: called after the temporary is written and flushed, before the rename; returning false
// stops the write there (as a crash would), which then reports failure.
std::function<bool(const std::filesystem::path& temporary)>& AtomicWriteBeforeRenameHook();

}  // namespace engine
