/*
 * Keeps a typed map in memory and moves it to and from one enciphered file. Save sorts the entries
 * by type into four parts, serialises them with Writer, pads and enciphers the result, and
 * replaces the file atomically. Load runs the same steps backwards through Decipher and Reader,
 * filling the map as it goes so that damage costs only what follows it. Inner helpers report
 * failure by throwing; Load and Save catch, log and turn it into a return value. Both take the key
 * from one shared cipher setting, checked by KeySchedule before its bytes are used.
 */
#include "client/backend/DictionaryFile.h"

#include <cxxabi.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "client/shell/Extensions.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"

#ifndef BATTLE_SAVE_KEY
#error "BATTLE_SAVE_KEY (the save files' 8-character cipher key) comes from the build"
#endif
#ifndef BATTLE_SAVE_IV
#error "BATTLE_SAVE_IV (the save files' 8-character initialisation vector) comes from the build"
#endif

namespace backend {
namespace {

constexpr std::size_t Block = DES_BLOCK_SIZE;
// Five groups of 7 bits hold 35 bits, enough for the 32-bit length that Writer stores.
constexpr int MaxLengthBytes = 5;

struct Cipher {
  std::string key = BATTLE_SAVE_KEY;
  std::string iv = BATTLE_SAVE_IV;
};

// Returned by reference so that UseCipherForTesting can replace it in place; the next Load or Save
// picks up the change.
Cipher& CurrentCipher() {
  static Cipher cipher;
  return cipher;
}

// The key schedule; refuses a key of the wrong size or one DES calls weak.
des_ctx KeySchedule() {
  const Cipher& cipher = CurrentCipher();
  // Both sizes are checked here because des_set_key and InitialVector each read a fixed 8 bytes.
  // Callers must therefore build the schedule before they encipher or decipher.
  if (cipher.key.size() != DES_KEY_SIZE || cipher.iv.size() != Block) {
    throw DictionaryFileKeyException("the cipher key and initialisation vector must be 8 bytes each");
  }
  des_ctx context{};
  // Nettle returns 0 for a weak key, though it still fills in the context.
  if (des_set_key(&context, reinterpret_cast<const std::uint8_t*>(cipher.key.data())) == 0) {
    throw DictionaryFileKeyException("the cipher key is a weak DES key");
  }
  return context;
}

// Nettle's CBC functions take a cipher callback with an untyped context; these two wrappers supply
// that signature without casting a function pointer.
void DesEncrypt(const void* context, std::size_t length, std::uint8_t* out, const std::uint8_t* in) {
  des_encrypt(static_cast<const des_ctx*>(context), length, out, in);
}
void DesDecrypt(const void* context, std::size_t length, std::uint8_t* out, const std::uint8_t* in) {
  des_decrypt(static_cast<const des_ctx*>(context), length, out, in);
}

// Gives a new copy for each run, since the CBC calls overwrite the vector with the last cipher
// block as they go.
std::array<std::uint8_t, Block> InitialVector() {
  std::array<std::uint8_t, Block> iv{};
  std::memcpy(iv.data(), CurrentCipher().iv.data(), Block);
  return iv;
}

std::string Encipher(const des_ctx& context, std::string plain) {
  // Padding is 1 to 8 bytes, each holding the padding's length. Data that already fills its blocks
  // gets a whole extra one, so the reader can always tell padding from data: an empty map's four
  // counts take 16 bytes and become 24.
  const std::size_t pad = Block - plain.size() % Block;
  plain.append(pad, static_cast<char>(pad));
  std::string out(plain.size(), '\0');
  auto iv = InitialVector();
  cbc_encrypt(&context, DesEncrypt, Block, iv.data(), plain.size(), reinterpret_cast<std::uint8_t*>(out.data()),
              reinterpret_cast<const std::uint8_t*>(plain.data()));
  return out;
}

// Deciphers the whole blocks. On wrong length or padding `plain` holds what a stream reader
// would have handed on before it met the damage (every block but the last) and this throws.
void Decipher(const des_ctx& context, const std::string& bytes, std::string& plain) {
  // A file cut to 29 bytes has 24 deciphered here, of which the first 16 are kept for the caller.
  const std::size_t whole = bytes.size() - bytes.size() % Block;
  plain.assign(whole, '\0');
  auto iv = InitialVector();
  cbc_decrypt(&context, DesDecrypt, Block, iv.data(), whole, reinterpret_cast<std::uint8_t*>(plain.data()),
              reinterpret_cast<const std::uint8_t*>(bytes.data()));
  const auto held_back = [&] { plain.resize(whole >= Block ? whole - Block : 0); };
  if (whole != bytes.size() || whole == 0) {
    held_back();
    throw DictionaryFileCipherException("the file is not whole cipher blocks");
  }
  const auto pad = static_cast<std::uint8_t>(plain.back());
  bool padded = pad >= 1 && pad <= Block;
  // Compares the last `pad` bytes from the end backwards. `pad` is at most 8 and `whole` at least
  // 8 by now, so the index stays inside the text.
  for (std::size_t i = 0; padded && i < pad; ++i) padded = static_cast<std::uint8_t>(plain[whole - 1 - i]) == pad;
  if (!padded) {
    held_back();
    throw DictionaryFileCipherException("the cipher padding is wrong");
  }
  plain.resize(whole - pad);
}

class Writer {
 public:
  // Appends the value's raw bytes in little-endian order on any machine; N must be a plain number
  // type, as its memory is copied. The width written is that of N, so callers choose the type with
  // care.
  template <class N>
  void Number(N value) {
    std::uint8_t bytes[sizeof(N)];
    std::memcpy(bytes, &value, sizeof(N));
    if constexpr (std::endian::native == std::endian::big) std::reverse(std::begin(bytes), std::end(bytes));
    out_.append(reinterpret_cast<const char*>(bytes), sizeof(N));
  }
  // The length goes out 7 bits at a time, lowest first, with the top bit set while more follow:
  // 300 becomes 0xAC 0x02.
  void Text(const std::string& text) {
    auto length = static_cast<std::uint32_t>(text.size());
    while (length >= 0x80) {
      out_.push_back(static_cast<char>((length & 0x7F) | 0x80));
      length >>= 7;
    }
    out_.push_back(static_cast<char>(length));
    out_ += text;
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// A cursor over bytes it doesn't own; the viewed text must outlive it. The cursor never passes the
// end, which keeps the unsigned "bytes left" subtractions from wrapping.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  template <class N>
  N Number() {
    Need(sizeof(N), "the data ends inside a number");
    std::uint8_t bytes[sizeof(N)];
    std::memcpy(bytes, bytes_.data() + at_, sizeof(N));
    if constexpr (std::endian::native == std::endian::big) std::reverse(std::begin(bytes), std::end(bytes));
    at_ += sizeof(N);
    N value{};
    std::memcpy(&value, bytes, sizeof(N));
    return value;
  }
  std::int32_t Count() {
    const auto count = Number<std::int32_t>();
    if (count < 0) throw DictionaryFileFormatException("a negative entry count");
    return count;
  }
  std::string Text() {
    std::uint64_t length = 0;
    for (int i = 0;; ++i) {
      if (i == MaxLengthBytes) throw DictionaryFileFormatException("a text length number over 5 bytes");
      Need(1, "the data ends inside a text length");
      const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
      // Collected in 64 bits because the fifth group is shifted by 28 and can reach past 32 bits.
      length |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) break;
    }
    // Compared with the bytes left before any allocation, so a damaged length can't ask for a huge
    // text.
    if (length > bytes_.size() - at_) throw DictionaryFileFormatException("a text length beyond the bytes left");
    std::string text(bytes_.substr(at_, static_cast<std::size_t>(length)));
    at_ += static_cast<std::size_t>(length);
    return text;
  }

 private:
  void Need(std::size_t count, const char* what) const {
    if (bytes_.size() - at_ < count) throw DictionaryFileFormatException(what);
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The readable name of the error's dynamic type, or the mangled one when demangling fails. The
// demangler allocates with malloc, hence std::free as the deleter.
std::string TypeName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

void LogFailure(const char* operation, const std::exception& error, const std::string& fileName) {
  engine::Logger::LogError(std::string("DictionaryFile.") + operation + "() :: Exception '" + TypeName(error) +
                           "' occured for '" + fileName + "'!");
}

std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  // Refuses directories, which some platforms let a stream open.
  if (!std::filesystem::is_regular_file(path, error)) throw DictionaryFileIOException("not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DictionaryFileIOException("cannot open the file");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw DictionaryFileIOException("cannot read the file");
  return bytes;
}

// Reads the four parts into the map, entry by entry, so a throw leaves what came before.
void ReadParts(std::string_view plain, std::map<std::string, DictionaryFile::Value>& entries) {
  // The order of the parts is fixed and must match WriteParts, as nothing in the stream marks a
  // part's type. A key that appears again in a later part takes the later value.
  Reader reader(plain);
  for (std::int32_t n = reader.Count(); n > 0; --n) {
    std::string key = reader.Text();
    // The right side of an assignment is evaluated first, so when the number is cut off the throw
    // comes before the key is added.
    entries[std::move(key)] = reader.Number<std::int32_t>();
  }
  for (std::int32_t n = reader.Count(); n > 0; --n) {
    std::string key = reader.Text();
    entries[std::move(key)] = reader.Number<std::int64_t>();
  }
  for (std::int32_t n = reader.Count(); n > 0; --n) {
    std::string key = reader.Text();
    entries[std::move(key)] = reader.Number<float>();
  }
  for (std::int32_t n = reader.Count(); n > 0; --n) {
    std::string key = reader.Text();
    entries[std::move(key)] = std::optional<std::string>(reader.Text());
  }
}

std::string DoubleText(double value) {
  char text[64];
  const auto result = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(text, result.ptr);
}

// The lists point at the map's own keys, so the map must stay unchanged until writing ends.
// Entries keep the map's key order, which makes equal maps give equal bytes.
std::string WriteParts(const std::map<std::string, DictionaryFile::Value>& entries) {
  std::vector<std::pair<const std::string*, std::int32_t>> ints;
  std::vector<std::pair<const std::string*, std::int64_t>> longs;
  std::vector<std::pair<const std::string*, float>> floats;
  std::vector<std::pair<const std::string*, std::string>> texts;
  // Doubles join the texts in their text form. An absent text matches no branch and is left out of
  // the file.
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) ints.emplace_back(&key, *i);
    else if (const auto* l = std::get_if<std::int64_t>(&value)) longs.emplace_back(&key, *l);
    else if (const auto* f = std::get_if<float>(&value)) floats.emplace_back(&key, *f);
    else if (const auto* d = std::get_if<double>(&value)) texts.emplace_back(&key, DoubleText(*d));
    else if (const auto& t = std::get<std::optional<std::string>>(value)) texts.emplace_back(&key, *t);
  }
  Writer writer;
  // Writes the count, then each key with its value. The count comes from the filtered list, so it
  // agrees with what follows.
  const auto part = [&](const auto& list, auto write) {
    writer.Number(static_cast<std::int32_t>(list.size()));
    for (const auto& [key, value] : list) {
      writer.Text(*key);
      write(value);
    }
  };
  part(ints, [&](std::int32_t v) { writer.Number(v); });
  part(longs, [&](std::int64_t v) { writer.Number(v); });
  part(floats, [&](float v) { writer.Number(v); });
  part(texts, [&](const std::string& v) { writer.Text(v); });
  return writer.Take();
}

// Null both for a missing key and for a value of another type, which is how the getters fall back
// without converting. The pointer is good until the entry changes.
template <class T>
const T* Find(const std::map<std::string, DictionaryFile::Value>& entries, const std::string& key) {
  const auto found = entries.find(key);
  return found == entries.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

DictionaryFile::DictionaryFile(std::string fileName, std::string filePath)
    : fileName_(std::move(fileName)), filePath_(std::move(filePath)) {}

void DictionaryFile::UseCipherForTesting(std::string key, std::string iv) {
  // With only one of the two empty, the cipher is still replaced, and KeySchedule then refuses it
  // for its size.
  CurrentCipher() = key.empty() && iv.empty() ? Cipher{} : Cipher{std::move(key), std::move(iv)};
}

std::optional<DictionaryFile> DictionaryFile::Load(const std::string& fileName, bool create) {
  const std::string path = GetPath(fileName);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (!create) return std::nullopt;
    DictionaryFile file(fileName, path);
    // Saving at once means a refused key or an unwritable folder shows up here as none, not at a
    // later Save.
    if (!file.Save()) return std::nullopt;
    return file;
  }
  DictionaryFile file(fileName, path);
  std::string plain;
  try {
    // The key comes before the file is read, so a refused key gives none even for an empty file.
    const des_ctx context = KeySchedule();
    const std::string bytes = ReadWholeFile(path);
    // A file of zero bytes counts as an empty map without a log line; Decipher would reject it as
    // not whole blocks.
    if (bytes.empty()) return file;
    try {
      Decipher(context, bytes, plain);
    } catch (const DictionaryFileCipherException&) {
      // What came before the damage still counts; the damage is the error to report.
      try {
        // The kept text usually stops inside an entry, so a format error is expected and
        // swallowed. The rethrow below then passes on the cipher error, which is the one logged.
        ReadParts(plain, file.entries_);
      } catch (const DictionaryFileFormatException&) {
      }
      throw;
    }
    ReadParts(plain, file.entries_);
  } catch (const DictionaryFileKeyException& refused) {
    // This handler must stand before the general one, which would also catch the key error and
    // return a file.
    LogFailure("Load", refused, fileName);
    return std::nullopt;
  } catch (const std::exception& damage) {
    // Falls through to return what was read; a file that couldn't be opened therefore gives an
    // empty map, not none.
    LogFailure("Load", damage, fileName);
  }
  return file;
}

bool DictionaryFile::Exists(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::error_code error;
  return std::filesystem::exists(GetPath(fileName), error);
}

std::string DictionaryFile::GetPath(const std::string& fileName) { return client::PathUtils::GetPersistentPath(fileName); }

void DictionaryFile::Delete(const std::string& fileName) {
  if (fileName.empty()) return;
  std::error_code error;
  std::filesystem::remove(GetPath(fileName), error);
}

bool DictionaryFile::Save() {
  try {
    const std::string bytes = Encipher(KeySchedule(), WriteParts(entries_));
    // A failed write is turned into an exception so that it shares the log line and the false
    // result with key errors.
    if (!engine::WriteFileAtomically(filePath_, bytes, {.temporarySuffix = TemporarySuffix})) {
      throw DictionaryFileIOException("cannot write the file");
    }
    return true;
  } catch (const std::exception& error) {
    LogFailure("Save", error, fileName_);
    return false;
  }
}

std::int32_t DictionaryFile::GetInt(const std::string& key, std::int32_t fallback) const {
  const auto* value = Find<std::int32_t>(entries_, key);
  return value != nullptr ? *value : fallback;
}

std::int64_t DictionaryFile::GetLong(const std::string& key, std::int64_t fallback) const {
  const auto* value = Find<std::int64_t>(entries_, key);
  return value != nullptr ? *value : fallback;
}

float DictionaryFile::GetFloat(const std::string& key, float fallback) const {
  const auto* value = Find<float>(entries_, key);
  return value != nullptr ? *value : fallback;
}

double DictionaryFile::GetDouble(const std::string& key, double fallback) const {
  // A double set since the load is found directly; only after that is the text form tried.
  if (const auto* value = Find<double>(entries_, key)) return *value;
  // A double read back from the file is the text Save wrote for it.
  if (const auto* text = Find<std::optional<std::string>>(entries_, key); text != nullptr && *text) {
    double parsed = 0;
    const auto [end, error] = std::from_chars((*text)->data(), (*text)->data() + (*text)->size(), parsed);
    // The whole text must be a number: "1.5" gives 1.5, while "1.5x" or an empty text gives the
    // default. A numeric text stored by SetString is read the same way.
    if (error == std::errc() && end == (*text)->data() + (*text)->size() && !(*text)->empty()) return parsed;
  }
  return fallback;
}

std::optional<std::string> DictionaryFile::GetString(const std::string& key, std::optional<std::string> fallback) const {
  const auto* value = Find<std::optional<std::string>>(entries_, key);
  // A key stored with an absent text gives that absent text, not the default.
  return value != nullptr ? *value : fallback;
}

bool DictionaryFile::GetBool(const std::string& key, bool fallback) const {
  // Bools are stored as 32-bit integers, so the default passes through as 1 or 0 and any nonzero
  // integer reads as true.
  return GetInt(key, fallback ? 1 : 0) != 0;
}

}  // namespace backend
