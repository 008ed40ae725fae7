#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"

namespace sim {
enum class EInGameEvent : std::int32_t;
}  // namespace sim

namespace backend {

// The live events with the player's progress in them, the rule set of an in-game event kind
// and the summon draw of an event.
class SpecialEventsDataManager : public DataManager<SpecialEventsDataManager> {
 public:
  // The cached events, or null.
  [[nodiscard]] std::shared_ptr<EventsUiData> GetEventsUiData() const;
  // A null record is ignored.
  void SetEventsData(std::shared_ptr<EventsUiData> events);

  // The player's events; stored on Success. The result is an EventsUiResult.
  Async<std::shared_ptr<const IResult>> GetEventsAsync();

  // The first reward configuration of the first cached event whose `type` is the kind's name in
  // capitals ("ONSLAUGHT" matches, "Onslaught" does not), sharing the cached record; null when
  // no event matches, none is cached or the event has no configuration.
  [[nodiscard]] std::shared_ptr<EventRewardConfig> GetRewardConfigByType(sim::EInGameEvent type) const;

  // Draws `playAmount` summons of the event. On Success `onSuccess` (when given) sees the result
  // first, with the user and cards from before the draw; then the answer's user (with its token)
  // and cards are installed, also when `onSuccess` throws (the exception then fails the returned
  // future). Nothing changes and `onSuccess` is not called on an error.
  Async<PlaySummonResult> PostPlaySummonAsync(const std::string& eventId, std::int32_t playAmount,
                                              std::function<void(const PlaySummonResult&)> onSuccess = nullptr);
};

}  // namespace backend
