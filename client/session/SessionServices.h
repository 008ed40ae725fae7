#pragma once

#include "client/backend/ShellHooks.h"
#include "client/shell/IService.h"

namespace client {

// A service of the application's registry; none before the application installed it.
template <typename T>
T* SessionService() {
  const auto& hook = backend::ShellHooks::Get().services;
  IServiceProvider* services = hook ? hook() : nullptr;
  return services != nullptr ? services->GetService<T>() : nullptr;
}

}  // namespace client
