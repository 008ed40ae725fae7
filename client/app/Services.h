#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/IService.h"
#include "platform/engine/Object.h"

namespace backend {
class Authentication;
}

namespace Services {
class Log;
class Network;
class Matchmaking;
}  // namespace Services

namespace client {

class RemoteConfig;
class InternetConnection;
class AssetsDownloader;
class StagesManager;
class MatchManager;
class NotificationManager;
class IAPManager;
class ScenesDataLoader;
class SocialManager;
class Achievements;
class AnalyticsService;
class AnalyticsDataCollector;

// How a registry slot comes to be.
enum class ServiceWay : int {
  Plain = 0,      // a new object of the service type, owned by the registry
  Component = 1,  // a new scene object named after the type, surviving scene loads, holding the service
  Found = 2,      // the first scene object of the type among the loaded scenes, then surviving loads
};

class Services;

// One entry of the creation order: creates (or finds) the service through the registry's
// Create* helpers and sets its typed reference; null when a found service is missing.
struct ServiceSlot {
  std::string name;
  ServiceWay way = ServiceWay::Plain;
  std::function<IService*(Services&)> create;
};

// The registry of the application services: creates every service in its fixed order,
// initializes and ticks them in that order and deinitializes them in reverse. Game creates the
// one registry; services find each other through it.
class Services final : public IServiceProvider {
 public:
  // The application's 21 services in creation order.
  static std::vector<ServiceSlot> DefaultSlots();
  // The stand-ins for subsystems not built yet, for the boot log line.
  static std::vector<std::string> StandInNames();

  Services();
  // A registry over another creation order (tests).
  explicit Services(std::vector<ServiceSlot> slots);
  ~Services() override;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Typed references, set during creation before the first Initialize; Deinitialize leaves them.
  ::Services::Log* Log = nullptr;
  client::RemoteConfig* RemoteConfig = nullptr;
  client::InternetConnection* InternetConnection = nullptr;
  client::AssetsDownloader* AssetsDownloader = nullptr;
  ::Services::Network* Network = nullptr;
  ::Services::Matchmaking* Matchmaking = nullptr;
  backend::Authentication* Authentication = nullptr;
  client::StagesManager* StagesManager = nullptr;
  client::MatchManager* MatchManager = nullptr;
  client::NotificationManager* NotificationManager = nullptr;
  client::IAPManager* IAPManager = nullptr;
  client::ScenesDataLoader* ScenesDataLoader = nullptr;
  client::SocialManager* SocialManager = nullptr;
  client::Achievements* Achievements = nullptr;
  client::AnalyticsService* Analytics = nullptr;
  client::AnalyticsDataCollector* AnalyticsDataCollector = nullptr;

  // Creates the services, initializes each in list order, then sets the flag; nothing when
  // already initialized.
  void Initialize();
  // Nothing until initialized; then every listed service's Tick in list order.
  void Tick();
  // Clears the flag, then from the last service to the first: Deinitialize, and destroy its
  // scene object when it is a component whose object still exists; empties the list.
  void Deinitialize();
  [[nodiscard]] bool IsInitialized() const { return initialized_; }

  [[nodiscard]] std::size_t Count() const { return entries_.size(); }
  [[nodiscard]] IService* At(std::size_t index) const { return entries_.at(index).service; }
  // The slot name each listed service came from, in list order.
  [[nodiscard]] const std::string& NameAt(std::size_t index) const { return entries_.at(index).name; }

  // Creation helpers for the slots: each appends the new service to the list.
  template <typename T>
  T* CreatePlain() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Append(raw, std::move(owned), nullptr);
    return raw;
  }
  template <typename T>
  T* CreateComponent() {
    engine::SceneObject* object = NewPersistentObject();
    T* raw = object->AddComponent<T>();
    Append(raw, nullptr, raw);
    return raw;
  }
  // Null (and an error logged) when no object of the type is in the loaded scenes.
  template <typename T>
  T* Find() {
    T* found = FindInLoadedScenes<T>();
    if (found == nullptr) {
      LogMissingFound();
      return nullptr;
    }
    KeepAcrossLoads(*found);
    Append(found, nullptr, found);
    return found;
  }

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return entries_.size(); }
  [[nodiscard]] IService* ServiceAt(std::size_t index) const override { return entries_[index].service; }

 private:
  struct Entry {
    std::string name;
    IService* service = nullptr;
    std::unique_ptr<IService> owned;
    engine::Ref<engine::Component> component;
  };
  template <typename T>
  static T* FindInLoadedScenes();
  void Append(IService* service, std::unique_ptr<IService> owned, engine::Component* component);
  engine::SceneObject* NewPersistentObject();
  static void KeepAcrossLoads(engine::Component& component);
  void LogMissingFound() const;

  std::vector<ServiceSlot> slots_;
  std::vector<Entry> entries_;
  const ServiceSlot* creating_ = nullptr;
  bool initialized_ = false;
};

}  // namespace client

#include "platform/engine/Engine.h"

template <typename T>
T* client::Services::FindInLoadedScenes() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? nullptr : engine->FindObjectOfType<T>(true);
}
