#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/backend/AuthData.h"
#include "platform/web/Future.h"

namespace backend {

// The flow behind the Google and Apple sign-in buttons: the link through the identity service,
// and on an account conflict the comparison of both players, the chooser between the cloud and
// the local save, and the switch. Every dialog of the linking but the provider's error boxes is
// here, reached through ShellHooks; the identity service through the services registry.
class AuthenticationHelper {
 public:
  using Callback = std::function<void()>;
  // Starts the flow and returns at once; at most one callback is called later (neither when
  // the player keeps the local save while linked with the other provider).
  static void SignInWithGoogle(Callback onSuccessCallback, Callback onErrorCallback);
  static void SignInWithApple(Callback onSuccessCallback, Callback onErrorCallback);

 private:
  struct Flow;
  static void Start(Authentication::IdentityProvider provider, Callback onSuccessCallback, Callback onErrorCallback);
  static void Conflict(const std::shared_ptr<Flow>& flow, const std::string& localPlayerId, const std::string& remotePlayerId);
  static web::Future<web::Unit> SwitchLocalRemoteUser(const std::shared_ptr<Flow>& flow, bool keepDataFromLinked, bool doSwitchInBackEnd);
};

}  // namespace backend
