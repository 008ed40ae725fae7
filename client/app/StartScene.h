#pragma once

#include "client/shell/Scene.h"

namespace client {

// The root of the start scene, in which Game is created.
class StartScene : public Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

}  // namespace client
