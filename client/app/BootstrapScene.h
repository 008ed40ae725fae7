#pragma once

#include <functional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {

// The first scene's one object: classes the device, loads the texts, updates the content
// catalogues and opens the start scene.
class BootstrapScene : public engine::Component {
 public:
  std::string nextScene = "StartScene";

  // The catalogue update run before the start scene opens; none skips it.
  static std::function<engine::Routine()>& UpdateCatalogs();
  [[nodiscard]] bool Opened() const { return opened_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine StartRoutine();
  bool opened_ = false;
};

}  // namespace client
