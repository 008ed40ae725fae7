/*
 * Checks DictionaryFile, an encrypted key-value file, against bytes that the tests encipher and
 * decipher themselves, so a mistake made alike in saving and loading cannot cancel out. The plain
 * content is four counted parts, integers, longs, floats and texts, under DES-CBC with PKCS7
 * padding. The fixture installs the test cipher before any file is touched and captures the log,
 * because failures show up as a return value plus one error line. The tests cover creation, the
 * exact layout, values across a save and load, damaged input, interrupted saves and a refused key.
 */
#include <gtest/gtest.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/backend/DictionaryFile.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {
namespace {

using backend::DictionaryFile;

// The tests' own cipher pair, so files can be made and read here independently of the code.
constexpr char Key[] = "T3stKey9";
// Key and vector are eight characters each, the key and block size of DES. The terminating zero of
// the arrays is never read.
constexpr char Iv[] = "Iv8Vect0";

// nettle's CBC functions pass the context as an untyped pointer, while des_encrypt wants a
// des_ctx. This adapter restores the type; calling des_encrypt through a cast function pointer
// would be undefined behaviour.
void Encrypt(const void* context, std::size_t length, std::uint8_t* out, const std::uint8_t* in) {
  des_encrypt(static_cast<const des_ctx*>(context), length, out, in);
}
void Decrypt(const void* context, std::size_t length, std::uint8_t* out, const std::uint8_t* in) {
  des_decrypt(static_cast<const des_ctx*>(context), length, out, in);
}

// DES-CBC of `plain` plus `padding` as given (PKCS7 when left empty).
std::string Encipher(std::string plain, std::string padding = "") {
  // The default padding is one to eight bytes, each holding the padding's length. A text of 37
  // bytes gets three bytes of value 3, and one of 16 bytes gets a full block of eight. Padding
  // given by a caller must also bring the total to a multiple of 8.
  if (padding.empty()) padding.assign(8 - plain.size() % 8, static_cast<char>(8 - plain.size() % 8));
  plain += padding;
  des_ctx context{};
  des_set_key(&context, reinterpret_cast<const std::uint8_t*>(Key));
  std::uint8_t iv[8];
  // cbc_encrypt overwrites the vector as it goes, so it works on a copy.
  std::memcpy(iv, Iv, 8);
  std::string out(plain.size(), '\0');
  cbc_encrypt(&context, Encrypt, 8, iv, plain.size(), reinterpret_cast<std::uint8_t*>(out.data()),
              reinterpret_cast<const std::uint8_t*>(plain.data()));
  return out;
}

// The deciphered bytes with the padding removed.
std::string Decipher(const std::string& bytes) {
  des_ctx context{};
  des_set_key(&context, reinterpret_cast<const std::uint8_t*>(Key));
  std::uint8_t iv[8];
  std::memcpy(iv, Iv, 8);
  std::string plain(bytes.size(), '\0');
  cbc_decrypt(&context, Decrypt, 8, iv, bytes.size(), reinterpret_cast<std::uint8_t*>(plain.data()),
              reinterpret_cast<const std::uint8_t*>(bytes.data()));
  // The last byte says how many bytes to drop: 24 bytes ending in 8 shrink to 16. The cast keeps
  // the count from turning negative where char is signed.
  if (!plain.empty()) plain.resize(plain.size() - static_cast<std::uint8_t>(plain.back()));
  return plain;
}

// Lowest byte first, whatever the byte order of the machine: -2 becomes FE FF FF FF. Shifting the
// unsigned form avoids sign extension.
std::string I32(std::int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}
std::string I64(std::int64_t v) {
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
  return out;
}
// A text of under 128 bytes: one length byte.
std::string T(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

class DictionaryFileTest : public AccountsTest {
 protected:
  void SetUp() override {
    // The base fixture runs first here and last in TearDown, so the test cipher and the log
    // capture exist only inside its lifetime.
    AccountsTest::SetUp();
    DictionaryFile::UseCipherForTesting(Key, Iv);
    engine::Logger::BeginCapture();
  }
  void TearDown() override {
    engine::Logger::EndCapture();
    // The hook is shared by the process and is cleared here as well, in case a test stopped at an
    // ASSERT while its own hook was still set.
    engine::AtomicWriteBeforeRenameHook() = nullptr;
    DictionaryFile::UseCipherForTesting("", "");
    AccountsTest::TearDown();
  }
  std::filesystem::path PathOf(const std::string& name) const { return folder / name; }
  void Write(const std::string& name, const std::string& bytes) const {
    // The unnamed stream is closed at the end of the statement, so the bytes have reached the file
    // before a test loads it.
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Gives the messages of type Error since the last BeginCapture. Other log types are left out, so
  // they cannot disturb the exact comparisons.
  static std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const auto& entry : engine::Logger::Captured()) {
      if (entry.type == engine::LogType::Error) errors.push_back(entry.message);
    }
    return errors;
  }
  // Saves and loads again under the same name, so what the caller inspects has gone through the
  // disk. If the load fails, a nameless file is returned, and the test goes on with recorded
  // failures instead of reading an empty optional.
  static DictionaryFile Reload(DictionaryFile& file) {
    EXPECT_TRUE(file.Save());
    auto loaded = DictionaryFile::Load(file.FileName(), false);
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : DictionaryFile("", "");
  }
};

TEST_F(DictionaryFileTest, MissingEmptyAndCreatedFiles) {
  EXPECT_FALSE(DictionaryFile::Load("Options", false).has_value()) << "missing without create";
  EXPECT_FALSE(std::filesystem::exists(PathOf("Options")));

  // Zero bytes hold no block and no padding, yet they are accepted without an error. Any other
  // size below one block counts as damage, as the five-byte case further down shows.
  Write("Empty", "");
  const auto empty = DictionaryFile::Load("Empty", false);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->Entries().empty());
  EXPECT_TRUE(Errors().empty()) << "a 0-byte file is a valid empty map";

  // The whole folder is removed so that the creating load has to make it again.
  std::filesystem::remove_all(folder);
  const auto created = DictionaryFile::Load("Options", true);
  ASSERT_TRUE(created.has_value()) << "the folder is made too";
  EXPECT_TRUE(created->Entries().empty());
  EXPECT_EQ(created->FilePath(), (folder / "Options").string());
  const std::string bytes = Read("Options");
  // Four empty parts are four 4-byte counts, 16 bytes. Since 16 is a whole number of blocks, the
  // padding adds another 8.
  EXPECT_EQ(bytes.size(), 24u);
  EXPECT_EQ(Decipher(bytes), I32(0) + I32(0) + I32(0) + I32(0));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DictionaryFileTest, NamesExistAndDelete) {
  // An empty name is never an existing file, and deleting it does nothing and logs nothing.
  EXPECT_FALSE(DictionaryFile::Exists(""));
  EXPECT_FALSE(DictionaryFile::Exists("Savegame"));
  DictionaryFile::Delete("");
  DictionaryFile::Delete("Savegame");  // missing: no error
  Write("Savegame", "");
  EXPECT_TRUE(DictionaryFile::Exists("Savegame"));
  EXPECT_EQ(DictionaryFile::GetPath("Savegame"), folder.string() + "/Savegame");
  DictionaryFile::Delete("Savegame");
  EXPECT_FALSE(DictionaryFile::Exists("Savegame"));
  EXPECT_TRUE(Errors().empty());
}

// The four parts in their order, little-endian, each entry a length-prefixed key and its value.
TEST_F(DictionaryFileTest, SaveWritesTheFourPartsAndLoadReadsAHandMadeFile) {
  auto file = *DictionaryFile::Load("Format", true);
  // One entry for each part keeps the expected bytes independent of the order in which a part
  // writes its keys.
  file.SetInt("i", -2);
  file.SetLong("l", 0x0102030405060708);
  file.SetFloat("f", 1.5f);
  file.SetString("s", std::string("x"));
  ASSERT_TRUE(file.Save());
  // The eight bytes of the long all differ, so any swap would show. 1.5f is 0x3FC00000, stored as
  // 00 00 C0 3F; its string is given the length 4 because it begins with zero bytes, at which a
  // plain literal would end.
  const std::string expected = I32(1) + T("i") + I32(-2) + I32(1) + T("l") + I64(0x0102030405060708) + I32(1) + T("f") +
                               std::string("\x00\x00\xC0\x3F", 4) + I32(1) + T("s") + T("x");
  EXPECT_EQ(Decipher(Read("Format")), expected);

  // The first part announces two entries with the same key, 7 and then 8. Both are read, and the
  // later one replaces the earlier.
  Write("HandMade", Encipher(I32(2) + T("a") + I32(7) + T("a") + I32(8) + I32(0) + I32(0) + I32(1) + T("k") + T("v")));
  const auto loaded = DictionaryFile::Load("HandMade", false);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->GetInt("a", 0), 8) << "the last entry of a key wins";
  EXPECT_EQ(loaded->GetString("k", std::nullopt), "v");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DictionaryFileTest, ValuesAcrossASaveAndLoad) {
  auto file = *DictionaryFile::Load("Values", true);
  // Bools are integers 1 and 0.
  file.SetBool("flag", true);
  file.SetBool("off", false);
  EXPECT_EQ(file.GetInt("flag", 0), 1);
  EXPECT_EQ(file.GetInt("off", 5), 0);
  EXPECT_TRUE(file.GetBool("missing", true)) << "the default counts as 1";
  // Non-ASCII keys and texts count bytes, and a text of 128 bytes or more takes a longer length.
  const std::string key = "cl\xC3\xA9-\xE9\x8D\xB5";
  // A length of 300 does not fit into seven bits, so this text needs a length of more than one
  // byte.
  const std::string long_text(300, 'z');
  file.SetString(key, std::string("v\xC3\xA4rde \xE2\x9C\x93"));
  file.SetString("long", long_text);
  // Retyping keeps only the last type.
  file.SetInt("retyped", 3);
  // Setting a text under a key that held an integer replaces the integer, so the key must not
  // appear in two parts of the saved file.
  file.SetString("retyped", std::string("three"));
  // An absent text lives in memory only.
  file.SetString("absent", std::nullopt);
  EXPECT_TRUE(file.Contains("absent"));
  EXPECT_EQ(file.GetString("absent", std::string("default")), std::nullopt) << "the stored absent text, not the default";
  // A 64-bit float keeps every bit.
  const double value = 0.1 + 0.2;
  // The format has no part for 64-bit floats, so they are stored as text. This sum needs 17 digits
  // to come back unchanged, and the value below it is the smallest magnitude a double can hold.
  file.SetDouble("FUTETime", value);
  file.SetDouble("tiny", -4.9e-324);
  EXPECT_EQ(file.GetDouble("FUTETime", 0), value);

  const auto loaded = Reload(file);
  EXPECT_TRUE(loaded.GetBool("flag", false));
  EXPECT_FALSE(loaded.GetBool("off", true));
  EXPECT_EQ(loaded.GetString(key, std::nullopt), "v\xC3\xA4rde \xE2\x9C\x93");
  EXPECT_EQ(loaded.GetString("long", std::nullopt), long_text);
  EXPECT_EQ(loaded.GetString("retyped", std::nullopt), "three");
  EXPECT_EQ(loaded.GetInt("retyped", -1), -1) << "no conversion between types";
  // An absent text is not written, so after a load the key is gone, where before the save Contains
  // was true.
  EXPECT_FALSE(loaded.Contains("absent"));
  EXPECT_EQ(loaded.GetDouble("FUTETime", 0), value);
  EXPECT_EQ(loaded.GetDouble("tiny", 0), -4.9e-324);
  EXPECT_EQ(loaded.GetString("FUTETime", std::nullopt), "0.30000000000000004") << "its text in the texts part";
  EXPECT_EQ(loaded.GetDouble("long", 2.5), 2.5) << "a text that is no number gives the default";
  EXPECT_TRUE(Errors().empty());
}

// Each damaged file keeps the entries before the damage, logs one line and the next save is clean.
TEST_F(DictionaryFileTest, DamagedFilesLoadWhatPrecedesTheDamage) {
  // Three empty parts, 12 bytes, which complete a file whose first part holds all the entries.
  const std::string noParts = I32(0) + I32(0) + I32(0);
  // The count takes 4 bytes and each entry 7: a length byte, two letters and a 4-byte integer.
  const std::string three = I32(3) + T("k1") + I32(1) + T("k2") + I32(2) + T("k3") + I32(3);  // 25 bytes
  // The 37 plain bytes get 3 bytes of padding. Cut to 37 enciphered bytes, four whole blocks
  // remain, and the last of these is held back, so 24 plain bytes can be read. k2 ends at byte 18,
  // but k3 would need 25, so it is lost.
  const std::string full = Encipher(three + noParts);                                       // 40 bytes
  struct Case {
    const char* why;
    std::string bytes;
    // `kept` is the complete expected content, since its size is compared with the number of
    // entries. `lost` names keys that stand in the file behind the damage.
    std::vector<std::string> kept, lost;
    // The cipher exception stands for wrong blocks or padding, the format exception for bytes that
    // decipher properly but cannot be read as entries.
    const char* type;
  };
  // A padding byte of 9 or 0 lies outside 1 to 8, but the entries end at byte 25, ahead of the
  // last block, so all three survive. A huge count just means reading until the bytes run out. A
  // bad count or length stops at that spot, so entries behind it are not reached: a length of 127
  // with three bytes left loses k2. Five bytes give no block at all and leave an empty map.
  const std::vector<Case> cases = {
      {"truncated: the last whole block is held back", full.substr(0, 37), {"k1", "k2"}, {"k3"},
       "DictionaryFileCipherException"},
      {"bad padding", Encipher(three + noParts, std::string(3, '\x09')), {"k1", "k2", "k3"}, {},
       "DictionaryFileCipherException"},
      {"padding byte 0", Encipher(three + noParts, std::string(3, '\0')), {"k1", "k2", "k3"}, {},
       "DictionaryFileCipherException"},
      {"a count of 2^31-1", Encipher(I32(0x7FFFFFFF) + T("k1") + I32(1) + T("k2") + I32(2)), {"k1", "k2"}, {},
       "DictionaryFileFormatException"},
      {"a negative count", Encipher(I32(1) + T("k1") + I32(1) + I32(-1) + T("k2") + I64(2)), {"k1"}, {"k2"},
       "DictionaryFileFormatException"},
      {"a length number over 5 bytes",
       Encipher(I32(1) + T("k1") + I32(1) + I32(1) + std::string("\x80\x80\x80\x80\x80\x01", 6) + "k2" + I64(2)),
       {"k1"}, {"k2"}, "DictionaryFileFormatException"},
      {"a text length beyond the bytes left",
       Encipher(I32(1) + T("k1") + I32(1) + noParts.substr(0, 8) + I32(1) + T("k2") + "\x7F" + "abc"), {"k1"}, {"k2"},
       "DictionaryFileFormatException"},
      {"a text length near 2^35", Encipher(I32(1) + T("k1") + I32(1) + I32(1) + std::string("\xFF\xFF\xFF\xFF\x7F", 5)),
       {"k1"}, {}, "DictionaryFileFormatException"},
      {"not one whole block", std::string(5, 'x'), {}, {}, "DictionaryFileCipherException"},
  };
  for (const auto& c : cases) {
    // Restarting the capture drops the lines of the previous case, so exactly one error can be
    // expected for this one.
    engine::Logger::EndCapture();
    engine::Logger::BeginCapture();
    Write("Damaged", c.bytes);
    auto loaded = DictionaryFile::Load("Damaged", false);
    // A damaged file still gives a usable object; its failure is visible only in the log.
    ASSERT_TRUE(loaded.has_value()) << c.why;
    for (const auto& key : c.kept) EXPECT_TRUE(loaded->Contains(key)) << c.why << ": " << key;
    for (const auto& key : c.lost) EXPECT_FALSE(loaded->Contains(key)) << c.why << ": " << key;
    EXPECT_EQ(loaded->Entries().size(), c.kept.size()) << c.why;
    EXPECT_EQ(Errors(), std::vector<std::string>{std::string("DictionaryFile.Load() :: Exception 'backend::") + c.type +
                                                 "' occured for 'Damaged'!"})
        << c.why;
    const auto again = Reload(*loaded);
    EXPECT_EQ(again.Entries().size(), c.kept.size()) << c.why << ": the next save writes a clean file";
    // Still the one error from the first load, so neither the save nor the second load complained.
    EXPECT_EQ(Errors().size(), 1u) << c.why;
  }
}

TEST_F(DictionaryFileTest, AFailedSaveLeavesTheOldFile) {
  auto file = *DictionaryFile::Load("Options", true);
  file.SetInt("kept", 1);
  ASSERT_TRUE(file.Save());
  const std::string before = Read("Options");
  struct Case {
    const char* why;
    // Called with the path of the finished temporary just before the rename. Returning false ends
    // the save there, and true lets it go on.
    std::function<bool(const std::filesystem::path&)> hook;
  };
  const std::vector<Case> cases = {
      {"a stop before the rename", [](const std::filesystem::path&) { return false; }},
      {"a failing rename after the temporary was written",
       [](const std::filesystem::path& temporary) {
         std::filesystem::remove(temporary);
         std::filesystem::create_directory(temporary);  // a folder cannot be renamed over the file
         // The save continues and then fails in the rename itself, which is a different path from
         // being stopped by the hook.
         return true;
       }},
  };
  for (const auto& c : cases) {
    engine::Logger::EndCapture();
    engine::Logger::BeginCapture();
    engine::AtomicWriteBeforeRenameHook() = c.hook;
    file.SetInt("kept", 2);
    EXPECT_FALSE(file.Save()) << c.why;
    // The new value reaches only the temporary, so the file under its real name must be the same
    // byte for byte.
    EXPECT_EQ(Read("Options"), before) << c.why;
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "DictionaryFile.Save() :: Exception 'backend::DictionaryFileIOException' occured for 'Options'!"})
        << c.why;
    engine::AtomicWriteBeforeRenameHook() = nullptr;
    // The left-over may be a file or a folder depending on the case, and remove_all handles both.
    // A folder left here would stand in the way of the next temporary.
    std::filesystem::remove_all(PathOf("Options.temp"));
  }
  // A left-over temporary is reused by the next save.
  Write("Options.temp", "left over");
  ASSERT_TRUE(file.Save());
  // The failed saves did not undo the change in memory, so the first successful save writes the 2.
  EXPECT_EQ(DictionaryFile::Load("Options", false)->GetInt("kept", 0), 2);
}

TEST_F(DictionaryFileTest, AWeakKeyIsRefusedAndNothingIsWritten) {
  auto file = *DictionaryFile::Load("Options", true);
  file.SetInt("kept", 1);
  ASSERT_TRUE(file.Save());
  const std::string before = Read("Options");
  engine::Logger::EndCapture();
  engine::Logger::BeginCapture();
  // Eight bytes of 0x01 are one of the known weak keys of DES, under which enciphering twice gives
  // the plain text back. The key is switched only after a good file exists, so the test can show
  // that this file is left alone.
  DictionaryFile::UseCipherForTesting(std::string(8, '\x01'), Iv);
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(Read("Options"), before);
  // Unlike damaged content, a refused key gives no object at all, so a caller cannot mistake the
  // result for an empty file and save over it.
  EXPECT_FALSE(DictionaryFile::Load("Options", false).has_value());
  EXPECT_FALSE(DictionaryFile::Load("Fresh", true).has_value());
  EXPECT_FALSE(std::filesystem::exists(PathOf("Fresh")));
  const std::string refused = "Exception 'backend::DictionaryFileKeyException' occured for ";
  // The third line names Save although Load was called: creating a missing file goes through a
  // save, and that is where the key is refused.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"DictionaryFile.Save() :: " + refused + "'Options'!",
                                                "DictionaryFile.Load() :: " + refused + "'Options'!",
                                                "DictionaryFile.Save() :: " + refused + "'Fresh'!"}));
}

}  // namespace
}  // namespace backend_tests
