#pragma once

#include <cstdint>
#include <string>

namespace client::metagame {

// The counters' short form: below 1,000 the number in full; from 1,000, 1,000,000 and
// 1,000,000,000 on, the amount in that unit cut down (never rounded) to two decimals with
// trailing zeros dropped, then "K", "M" or "B" (1,150 is "1.15K", 4,100 "4.1K"). Worked in
// integers, so no binary fraction turns 1.15 into 1.14. Negative amounts keep their sign.
[[nodiscard]] std::string FormatCompactAmount(std::int64_t value);

}  // namespace client::metagame
