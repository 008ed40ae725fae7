#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "platform/lockstep/SessionInputRing.h"
#include "platform/lockstep/SessionKeptFrames.h"

namespace lockstep {
namespace {

// A frame that folds every input it is stepped with, so a rebuild on any other input, or from any
// other frame, shows.
struct TinyFrame {
  std::int32_t Tick = 0;
  std::uint64_t State = 17;
  bool operator==(const TinyFrame&) const = default;
};
void PrintTo(const TinyFrame& frame, std::ostream* out) { *out << "tick " << frame.Tick << ", state " << frame.State; }

struct TinyGame {
  using Frame = TinyFrame;
  std::int32_t Steps = 0;
  std::int32_t Resteps = 0;

  std::unique_ptr<Frame> CreateFrame() { return std::make_unique<Frame>(); }
  void Step(Frame& frame, std::span<const PlayerTickInput> inputs, bool) {
    ++Steps;
    ++frame.Tick;
    for (std::size_t p = 0; p < inputs.size(); ++p) {
      frame.State = frame.State * 31 + p + 1;
      for (std::uint8_t b : inputs[p].Command) frame.State = frame.State * 131 + b;
      if (inputs[p].PlayerData != nullptr) {
        for (std::uint8_t b : *inputs[p].PlayerData) frame.State = frame.State * 137 + b + 1;
      }
    }
  }
  void Restep(Frame& frame, std::span<const PlayerTickInput> inputs) {
    Step(frame, inputs, true);
    --Steps;
    ++Resteps;
  }
};

// A frame kept every 4 ticks for a window of 8: a ring of 4 kept frames, and the ring's inputs of
// the ticks since, as a session holds them.
constexpr std::int32_t Interval = 4;
constexpr std::int32_t History = 8;

// A verified frame stepped tick by tick on two local players' inputs, its frame kept as due, and
// every tick's frame as stepped.
struct VerifiedRun {
  VerifiedRun() {
    kept.Prepare(game, History, *verified);
    stepped.push_back(*verified);
  }
  void VerifyTo(std::int32_t last) {
    while (verified->Tick < last) {
      const std::int32_t tick = verified->Tick + 1;
      for (std::int32_t player = 0; player < 2; ++player) {
        const std::vector<std::uint8_t> command(static_cast<std::size_t>((tick + player) % 3), static_cast<std::uint8_t>(tick));
        const std::vector<std::uint8_t> data{static_cast<std::uint8_t>(player)};
        ring.StoreLocal(tick, tick - 1, player, command, tick % 5 == player ? &data : nullptr);
      }
      game.Step(*verified, ring.StepInputs(ring.Find(tick, tick - 1, false)), true);
      kept.KeepIfDue(tick, [this]() -> const TinyFrame& {
        ++copiedFromVerified;
        return *verified;
      });
      stepped.push_back(*verified);
    }
  }

  TinyGame game;
  InputRing ring{{true, true}, History + Interval + 1};
  KeptFrames<TinyGame> kept{Interval};
  std::unique_ptr<TinyFrame> verified = game.CreateFrame();
  // By tick.
  std::vector<TinyFrame> stepped;
  std::int32_t copiedFromVerified = 0;
};

// A tick's rebuilt frame is the frame its verified step made: a kept one as it is, any other stepped
// again (raising nothing) from the kept frame before it, up to the verified tick; a tick whose kept
// frame the ring has passed on, or not verified yet, is out of reach.
TEST(KeptFrames, ATicksRebuiltFrameIsTheFrameSteppedDirectly) {
  struct Case {
    std::int32_t Verified;
    std::int32_t Tick;
    // The steps again from the kept frame; none for a tick out of reach.
    std::optional<std::int32_t> Resteps;
  };
  // At tick 30 the ring keeps the frames of ticks 16, 20, 24 and 28.
  const Case cases[] = {
      {30, 28, 0}, {30, 29, 1}, {30, 30, 2}, {30, 16, 0}, {30, 17, 1}, {30, 19, 3}, {30, 23, 3},
      {30, 15, std::nullopt}, {30, 12, std::nullopt}, {30, 0, std::nullopt}, {30, 31, std::nullopt}, {30, -1, std::nullopt},
      // Before the ring is full: the frame kept at set-up.
      {6, 0, 0}, {6, 3, 3}, {6, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tick " << c.Tick << " at verified tick " << c.Verified);
    VerifiedRun run;
    run.VerifyTo(c.Verified);
    const std::int32_t steps = run.game.Steps;
    const TinyFrame* rebuilt = run.kept.Rebuild(c.Tick, c.Verified, run.ring);
    ASSERT_EQ(rebuilt != nullptr, c.Resteps.has_value());
    EXPECT_EQ(run.game.Steps, steps) << "a rebuild steps nothing as verified";
    if (!c.Resteps) continue;
    EXPECT_EQ(*rebuilt, run.stepped[static_cast<std::size_t>(c.Tick)]);
    EXPECT_EQ(run.game.Resteps, *c.Resteps);
  }
}

// The verified frame of a kept tick made elsewhere (a promoted prediction) is taken as its kept
// frame, handing back the frame it replaces: the verified frame is not copied for that tick, and
// the ticks after it are rebuilt from the adopted frame.
TEST(KeptFrames, AnAdoptedFrameIsTheKeptFrameOfItsTick) {
  VerifiedRun run;
  run.VerifyTo(31);
  VerifiedRun ahead;
  ahead.VerifyTo(32);
  auto frame = std::make_unique<TinyFrame>(ahead.stepped[32]);
  // Marked, to be told from the verified frame of its tick.
  frame->State ^= 1;
  const TinyFrame adopted = *frame;
  run.kept.Adopt(32, frame);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(*frame, run.stepped[16]) << "the frame of tick 16 went out of the ring";
  const std::int32_t copies = run.copiedFromVerified;
  run.VerifyTo(33);
  EXPECT_EQ(run.copiedFromVerified, copies);
  const TinyFrame* kept = run.kept.Rebuild(32, 33, run.ring);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(*kept, adopted);
  TinyFrame expected = adopted;
  TinyGame game;
  game.Step(expected, run.ring.StepInputs(run.ring.Held(33)), true);
  const TinyFrame* rebuilt = run.kept.Rebuild(33, 33, run.ring);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(*rebuilt, expected);
}

}  // namespace
}  // namespace lockstep
