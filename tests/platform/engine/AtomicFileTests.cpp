/*
 * Checks that an atomic write either replaces a whole file or leaves the old one as it was. Each
 * test empties its own folder under the test output directory, writes through
 * engine::WriteFileAtomically and compares what is then on disk. A shared hook, called with the
 * temporary file's path before the rename, lets a test look at that file or stop the write.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder(const char* name) {
  const auto dir = fs::path(BATTLE_TEST_OUTPUT_DIR) / "atomic" / name;
  fs::remove_all(dir);
  return dir;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The hook outlives the test that sets it. This guard clears it even when a failed ASSERT returns
// early, so no later write calls a lambda whose captured locals are gone.
struct HookReset {
  ~HookReset() { engine::AtomicWriteBeforeRenameHook() = nullptr; }
};

TEST(AtomicFileTests, WritesThroughTheFolderAndReplacesTheOldFile) {
  const auto file = Folder("replace") / "deep" / "data.bin";
  // The explicit length 7 keeps the zero byte and the text after it; built from the literal alone,
  // the string would end at "one".
  ASSERT_TRUE(engine::WriteFileAtomically(file, std::string("one\0two", 7)));
  EXPECT_EQ(Read(file), std::string("one\0two", 7));
  ASSERT_TRUE(engine::WriteFileAtomically(file, "second"));
  EXPECT_EQ(Read(file), "second");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(AtomicFileTests, APrivateModeHoldsForTheTemporaryAndTheFile) {
  const auto file = Folder("mode") / "token";
  HookReset reset;
  // Stays 0 if the hook does not run or stat fails, so the 0600 check also proves that the
  // temporary existed.
  unsigned seen = 0;
  engine::AtomicWriteBeforeRenameHook() = [&](const fs::path& temporary) {
    struct stat info {};
    if (::stat(temporary.c_str(), &info) == 0) seen = info.st_mode & 0777;
    return true;
  };
  engine::AtomicWriteOptions options;
  options.temporarySuffix = ".temp";
  options.mode = fs::perms::owner_read | fs::perms::owner_write;
  ASSERT_TRUE(engine::WriteFileAtomically(file, "secret", options));
  EXPECT_EQ(seen, 0600u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFileTests, AStopBeforeTheRenameKeepsTheOldFile) {
  const auto file = Folder("stop") / "save";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
  HookReset reset;
  engine::AtomicWriteBeforeRenameHook() = [](const fs::path&) { return false; };
  EXPECT_FALSE(engine::WriteFileAtomically(file, "new"));
  EXPECT_EQ(Read(file), "old");
}

TEST(AtomicFileTests, AnUnwritableFolderFailsWithoutTouchingAnything) {
  const auto folder = Folder("blocked");
  fs::create_directories(folder);
  // A file where the folder should be.
  std::ofstream(folder / "file") << "x";
  EXPECT_FALSE(engine::WriteFileAtomically(folder / "file" / "inner", "data"));
  EXPECT_EQ(Read(folder / "file"), "x");
}

}  // namespace
