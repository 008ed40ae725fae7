#pragma once

#include <cstdint>
#include <optional>

#include "client/metagame/TabUIView.h"
#include "client/ui/DropShadowText.h"

namespace client::metagame {

// The live-events tab until the events are built: a heading and a line saying no event runs
// yet. The counts shown before a reward is added stay 0; a banner pressed by code is recorded.
class StandInEventsView : public TabUIView {
 public:
  static constexpr const char* TitleKey = "EVENTS_TITLE";
  static constexpr const char* NotOpenKey = "EVENTS_NOT_OPEN";

  engine::Ref<DropShadowText> title;
  engine::Ref<DropShadowText> message;
  std::int32_t _currentScrolls = 0;
  std::int32_t _currentTickets = 0;

  // The banner of an event type (an in-game event type's number); none is shown.
  void PressBannerManually(std::int32_t eventType) { lastBanner_ = eventType; }
  [[nodiscard]] std::optional<std::int32_t> LastBanner() const { return lastBanner_; }

 protected:
  void OnInitialize() override;

 private:
  std::optional<std::int32_t> lastBanner_;
};

}  // namespace client::metagame
