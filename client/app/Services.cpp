/*
 * Builds the client's services from an ordered list of slots and drives them through their life.
 * Initialize runs each slot's creation function, which also stores the typed pointer in Services,
 * and then initializes the created entries; Tick visits them in the same order and Deinitialize in
 * reverse. While a slot is being created, creating_ points to it, which is how the helpers know
 * the name for entries, scene objects and log messages.
 */
#include "client/app/Services.h"

#include <string>
#include <type_traits>

#include "client/app/Achievements.h"
#include "client/app/AssetsDownloader.h"
#include "client/app/InternetConnection.h"
#include "client/app/NotificationManager.h"
#include "client/app/RemoteConfig.h"
#include "client/app/ScenesDataLoader.h"
#include "client/app/SocialManager.h"
#include "client/app/StandIns.h"
#include "client/analytics/AnalyticsService.h"
#include "client/analytics/providers/AppAnalyticsService.h"
#include "client/analytics/providers/AttributionService.h"
#include "client/analytics/providers/CrashReportingService.h"
#include "client/analytics/providers/MonitoringService.h"
#include "client/analytics/telvarn/TelvarnService.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/session/Log.h"
#include "client/session/MatchManager.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "client/session/StagesManager.h"
#include "client/backend/Authentication.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

// The member pointer says which field of Services receives the new object. It is assigned as the
// slot runs, so later slots can already use it.
template <typename T>
ServiceSlot PlainSlot(const char* name, T* Services::*reference) {
  return {name, ServiceWay::Plain, [reference](Services& s) -> IService* { return s.*reference = s.CreatePlain<T>(); }};
}
template <typename T>
ServiceSlot ComponentSlot(const char* name, T* Services::*reference) {
  return {name, ServiceWay::Component,
          [reference](Services& s) -> IService* { return s.*reference = s.CreateComponent<T>(); }};
}
// For services that live in a loaded scene: the object is looked up, not created.
template <typename T>
ServiceSlot FoundSlot(const char* name, T* Services::*reference) {
  return {name, ServiceWay::Found, [reference](Services& s) -> IService* { return s.*reference = s.Find<T>(); }};
}
// Providers have no field of their own in Services; they are reached through the analytics service
// they are added to.
template <typename T, bool Component>
ServiceSlot ProviderSlot(const char* name) {
  return {name, Component ? ServiceWay::Component : ServiceWay::Plain, [](Services& s) -> IService* {
            T* provider = nullptr;
            if constexpr (Component) {
              provider = s.CreateComponent<T>();
            } else {
              provider = s.CreatePlain<T>();
            }
            if constexpr (std::is_same_v<T, TelvarnService>) {
              // StagesManager is read when the hook is called, not when it is set, and a null one
              // answers false. The hook holds a reference to Services, which must therefore
              // outlive its use.
              provider->hooks.trainingArenaCompleted = [&s] {
                return s.StagesManager != nullptr && s.StagesManager->IsTrainingArenaCompleted();
              };
            }
            // Needs the AnalyticsService slot to have run before. In a list without that slot the
            // provider is still created but is not added anywhere.
            if (s.Analytics != nullptr) s.Analytics->Add(*provider);
            return provider;
          }};
}

}  // namespace

// The order matters: it is the order of creation, initialization and ticking, and reversed it is
// the order of shutdown. Keep AnalyticsService ahead of the providers, which add themselves to it
// while being created.
std::vector<ServiceSlot> Services::DefaultSlots() {
  return {
      PlainSlot("ServicesLog", &Services::Log),
      PlainSlot("RemoteConfig", &Services::RemoteConfig),
      ComponentSlot("InternetConnection", &Services::InternetConnection),
      ComponentSlot("AssetsDownloader", &Services::AssetsDownloader),
      ComponentSlot("Network", &Services::Network),
      ComponentSlot("Matchmaking", &Services::Matchmaking),
      ComponentSlot("Authentication", &Services::Authentication),
      FoundSlot("StagesManager", &Services::StagesManager),
      FoundSlot("MatchManager", &Services::MatchManager),
      ComponentSlot("NotificationManager", &Services::NotificationManager),
      ComponentSlot("IAPManager", &Services::IAPManager),
      ComponentSlot("ScenesDataLoader", &Services::ScenesDataLoader),
      ComponentSlot("SocialManager", &Services::SocialManager),
      ComponentSlot("Achievements", &Services::Achievements),
      PlainSlot("AnalyticsService", &Services::Analytics),
      ProviderSlot<AttributionService, true>("AttributionService"),
      ProviderSlot<AppAnalyticsService, false>("AppAnalyticsService"),
      ProviderSlot<CrashReportingService, false>("CrashReportingService"),
      ProviderSlot<TelvarnService, false>("TelvarnService"),
      ProviderSlot<MonitoringService, false>("MonitoringService"),
      PlainSlot("AnalyticsDataCollector", &Services::AnalyticsDataCollector),
  };
}

// IAPManager is the one name here that also appears among the default slots.
std::vector<std::string> Services::StandInNames() {
  return {"IAPManager",
          "UserInputLock", "ReconnectInformation", "SpotlightPosition",
          "StandInShopView", "StandInShopOffers", "StandInEventsView", "StandInActionsController"};
}

Services::Services() : Services(DefaultSlots()) {}
// Takes a list of the caller's choice, so a run can have fewer or different services than the
// default.
Services::Services(std::vector<ServiceSlot> slots) : slots_(std::move(slots)) {}
Services::~Services() = default;

void Services::Initialize() {
  // A repeated call does nothing until Deinitialize has cleared the flag.
  if (initialized_) return;
  // All services are created before the first is initialized, so a service's Initialize can look
  // up one that stands later in the list.
  for (const auto& slot : slots_) {
    creating_ = &slot;
    slot.create(*this);
  }
  creating_ = nullptr;
  // The loop visits the services listed when it began.
  const std::size_t count = entries_.size();
  // Counts by index because an Initialize that appends a service may reallocate the vector and
  // invalidate iterators. One appended here is not initialized by this loop.
  for (std::size_t i = 0; i < count; ++i) entries_[i].service->Initialize(*this);
  initialized_ = true;
}

void Services::Tick() {
  if (!initialized_) return;
  // The count is taken once, so a service appended during a tick gets its first Tick on the next
  // call.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) entries_[i].service->Tick();
}

void Services::Deinitialize() {
  initialized_ = false;
  engine::Engine* engine = engine::Engine::Current();
  // Reverse order lets a service still use those created before it while it shuts down.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    it->service->Deinitialize();
    // The component may have been destroyed with its scene, or the engine may be gone; in either
    // case there is no object left to destroy here.
    if (engine::Component* component = it->component.Get(); component != nullptr && engine != nullptr) {
      engine->Destroy(component->Owner());
    }
  }
  // Services owned by their entries are freed here, after the whole loop, so none disappears while
  // another is still shutting down.
  entries_.clear();
}

// Ownership is optional: owned holds the service when the entry must free it. The name stays empty
// when no slot is being created.
void Services::Append(IService* service, std::unique_ptr<IService> owned, engine::Component* component) {
  Entry entry;
  entry.name = creating_ != nullptr ? creating_->name : std::string();
  entry.service = service;
  entry.owned = std::move(owned);
  entry.component = component;
  entries_.push_back(std::move(entry));
}

// Creates an object named after the current slot and keeps it across scene loads, so the service
// on it is not lost when the scene changes.
engine::SceneObject* Services::NewPersistentObject() {
  engine::Engine& engine = engine::Engine::Get();
  engine::SceneObject* object = engine.CreateObject(creating_ != nullptr ? creating_->name : "Service");
  engine.DontDestroyOnLoad(object);
  return object;
}

void Services::KeepAcrossLoads(engine::Component& component) {
  // Only the service's own object survives, not the scene root it may sit under.
  engine::SceneObject* object = component.Owner();
  // Detached first, since an object left under a parent would go when that parent's scene is
  // unloaded.
  if (object->Parent() != nullptr) object->SetParent(nullptr, true);
  engine::Engine::Get().DontDestroyOnLoad(object);
}

void Services::LogMissingFound() const {
  engine::Logger::LogError("Services: no " + (creating_ != nullptr ? creating_->name : std::string("service")) +
                           " in the loaded scenes; the start scene must hold one");
}

}  // namespace client
