#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/lockstep/AssetId.h"

namespace lockstep {

// A simulation data asset: read-only once loaded, shared by every frame.
class Asset {
 public:
  virtual ~Asset() = default;
  [[nodiscard]] virtual const char* Kind() const = 0;
  // True for the asset's own kind and every kind it derives from; a kind that derives from
  // another overrides it.
  [[nodiscard]] virtual bool IsKind(std::string_view kind) const { return kind == Kind(); }

  AssetId Id{};
  // Where the asset came from, for log lines ("stages/sample#2").
  std::string Path;
};

// The assets of a match by id. Assets are added before the match starts and never change.
class AssetDatabase {
 public:
  AssetDatabase() = default;
  AssetDatabase(AssetDatabase&&) noexcept = default;
  AssetDatabase& operator=(AssetDatabase&&) noexcept = default;

  // False, adding nothing, when the id is 0 or already taken.
  bool Add(std::unique_ptr<Asset> asset);

  [[nodiscard]] const Asset* Find(AssetId id) const;
  // The asset of that id when it is of kind T (T::KindName) or derives from it; null when missing
  // or of another kind.
  template <typename T>
  [[nodiscard]] const T* Get(AssetId id) const {
    const Asset* asset = Find(id);
    if (asset == nullptr || !asset->IsKind(T::KindName)) return nullptr;
    return static_cast<const T*>(asset);
  }
  // By typed reference: the reference's kind must be T's.
  template <typename T, typename Reference>
    requires requires { Reference::AssetKind; }
  [[nodiscard]] const T* Get(Reference reference) const {
    const T* asset = Get<T>(reference.Id);
    if (asset == nullptr || !asset->IsKind(Reference::AssetKind)) return nullptr;
    return asset;
  }

  [[nodiscard]] std::size_t Count() const { return assets_.size(); }
  // Every asset in id order.
  template <typename F>
  void ForEach(F&& f) const {
    for (const auto& [id, asset] : assets_) f(*asset);
  }

 private:
  std::map<std::uint64_t, std::unique_ptr<Asset>> assets_;
};

}  // namespace lockstep
