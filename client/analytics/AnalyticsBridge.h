#pragma once

#include <exception>
#include <memory>
#include <string>

namespace client {

// What a provider of analytics receives; the analytics subsystem installs one.
class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  virtual void Log(const std::string& message) = 0;
  virtual void LogError(const std::string& message) = 0;
  virtual void LogException(const std::string& type, const std::string& message, const std::string& parameterName) = 0;
  virtual void EventSceneOpen(const std::string& sceneTypeName) = 0;
};

// The static analytics facade: fire-and-forget, and nothing at all while no service is installed.
class AnalyticsBridge {
 public:
  static void Install(std::shared_ptr<IAnalyticsService> service);
  static void Log(const std::string& message);
  static void LogError(const std::string& message);
  static void LogException(const std::exception& error, const std::string& parameterName = "");
  static void EventSceneOpen(const std::string& sceneTypeName);
};

}  // namespace client
