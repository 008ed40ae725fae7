#pragma once

#include <vector>

#include "platform/engine/Object.h"

namespace client {

class LocalizationObserver {
 public:
  virtual ~LocalizationObserver() = default;
  virtual void OnLocalizationChanged() = 0;
};

// Tells every registered observer that the language changed. Lives on the object
// "~LocalizationMonitor", which survives scene loads.
class LocalizationMonitor : public engine::Component {
 public:
  static constexpr const char* ObjectName = "~LocalizationMonitor";
  // Searches by name at every call; creates the object when there is none.
  static LocalizationMonitor* Instance();
  static void NotifyLocalizationChanged();

  void Register(LocalizationObserver* observer) { localizationObservers.push_back(observer); }
  // Removes the first equal entry.
  void Unregister(LocalizationObserver* observer);
  // In registration order; an observer registered or removed meanwhile is seen next time.
  void OnLocalizationChanged();

  std::vector<LocalizationObserver*> localizationObservers;
};

}  // namespace client
