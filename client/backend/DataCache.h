#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "client/backend/Analytics.h"
#include "client/shell/Singleton.h"
#include "client/shell/TypeName.h"

namespace backend {

// At most one record per record type, keyed by the type the caller names. Records are shared:
// a caller that changes a record it got changes the cached one.
class DataCache {
 public:
  // False (and nothing changed) for an absent record or when a T is stored already.
  template <typename T>
  bool AddData(std::shared_ptr<T> record) {
    if (!record || ExistData<T>()) return false;
    records_[typeid(T)] = std::move(record);
    return true;
  }
  // An absent record is ignored: the earlier one stays.
  template <typename T>
  void UpdateOrAddData(std::shared_ptr<T> record) {
    if (record) records_[typeid(T)] = std::move(record);
  }
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> GetData() const {
    const auto found = records_.find(typeid(T));
    return found == records_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
  }
  template <typename T>
  [[nodiscard]] bool ExistData() const {
    return records_.count(typeid(T)) != 0;
  }
  template <typename T>
  bool RemoveData() {
    AnalyticsBridge::Log("Remove Data was called for type of data: " + client::FullTypeName<T>());
    return records_.erase(typeid(T)) != 0;
  }
  void RemoveAll() {
    AnalyticsBridge::Log("Remove All Type Data was called for Data Cache");
    records_.clear();
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> records_;
};

// The scene-surviving owner of the application's one data cache.
class DataManagerCache : public client::SingletonBehaviour<DataManagerCache> {
 public:
  [[nodiscard]] DataCache& Cache() { return *cache_; }

 protected:
  void OnInit() override;

 private:
  std::unique_ptr<DataCache> cache_ = std::make_unique<DataCache>();
};

}  // namespace backend
