#include "client/analytics/AnalyticsBridge.h"

#include <typeinfo>

namespace client {
namespace {
std::shared_ptr<IAnalyticsService>& Service() {
  static std::shared_ptr<IAnalyticsService> service;
  return service;
}
}  // namespace

void AnalyticsBridge::Install(std::shared_ptr<IAnalyticsService> service) { Service() = std::move(service); }

void AnalyticsBridge::Log(const std::string& message) {
  if (auto s = Service()) s->Log(message);
}

void AnalyticsBridge::LogError(const std::string& message) {
  if (auto s = Service()) s->LogError(message);
}

void AnalyticsBridge::LogException(const std::exception& error, const std::string& parameterName) {
  if (auto s = Service()) s->LogException(typeid(error).name(), error.what(), parameterName);
}

void AnalyticsBridge::EventSceneOpen(const std::string& sceneTypeName) {
  if (auto s = Service()) s->EventSceneOpen(sceneTypeName);
}

}  // namespace client
