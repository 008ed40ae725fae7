#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Object.h"

namespace client {

// Until the HUD controller exists, the match's start and end reports to the backend as it will
// post them, from the application object: the start report the first time the gameplay state reaches
// Match or WaveModifierSelection, the end report the first time it reaches MatchEnd or Deactivate,
// both read on the verified frame of the default runner, so that both peers see the same end and
// winner. After the end report is started it raises ClientEvents::EventMatchEnded; once the report
// succeeded it goes back to the main scene in place of the result screen. Medals, mission counters
// and analytics are not reported.
class StandInMatchReports final : public engine::Component {
 public:
  [[nodiscard]] bool StartSent() const { return startSent_; }
  [[nodiscard]] bool EndSent() const { return endSent_; }
  // "Win", "Loose" or "Draw" once the end report went out.
  [[nodiscard]] const std::string& Reason() const { return reason_; }

 protected:
  void Update() override;

 private:
  void SendStartReport();
  void SendEndReport(std::int32_t winner, std::int32_t localPlayer);

  std::string runnerId_;
  bool startSent_ = false;
  bool endSent_ = false;
  std::string reason_;
};

}  // namespace client
