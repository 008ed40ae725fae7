/*
 * Flies icons from a container to a counter and checks how a total is split over them, when the
 * callbacks arrive and which pictures and sounds are used. Initialize starts a flight; each icon
 * then reports its share of the value and whether it is the last, and a single finish callback
 * closes the flight. Time is advanced by steps, so arrivals are collected in a list and compared
 * once the flight has run out. Icon kind and sound choice are state of the controller and carry
 * over between flights.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "client/ui/IconFlight.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::UIIconsAnimation;
using client::UIMoveIconAnimation;
using Arrival = std::pair<std::int32_t, bool>;

// A controller at the screen centre with five icons in its container, each a still image with a
// clip player below it, and a counter at the top to fly to.
class IconFlightTests : public uitest::WidgetFixture {
 protected:
  // The root is inactive while icons, clips and pictures are attached, so the controller wakes
  // with its full set of five. Sounds are cleared last, leaving only those of the flight under
  // test.
  void SetUp() override {
    engine::SceneObject* root = Box("Flight", {270, 480}, {540, 960});
    root->SetActive(false);
    flight = root->AddComponent<UIIconsAnimation>();
    flight->canvasBk = root->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* content = Box("Icons", {0, -200}, {100, 100}, root);
    flight->iconsContent = content;
    for (int i = 0; i < 5; ++i) {
      engine::SceneObject* o = ImageBox("Coin" + std::to_string(i), {0, 0}, {60, 60}, content)->Owner();
      engine::SceneObject* clip = Box("Clip", {}, {60, 60}, o);
      clip->AddComponent<engine::VectorAnimationPlayer>();
      auto* icon = o->AddComponent<UIMoveIconAnimation>();
      icon->delayToMove = 0.5f;
      icon->timeToMove = 0.5f;
      icons.push_back(icon);
      flight->icons.emplace_back(icon);
    }
    flight->delayBetween = 0.1f;
    flight->iconsImage.Coin = "icon_coin";
    flight->iconsImage.Gem = "icon_gem";
    flight->iconsImage.Star = "icon_star";
    flight->iconsImage.EventTickets = "icon_ticket";
    counter = Box("Counter", {270, 900}, {120, 50});
    root->SetActive(true);
    Step();
    Sounds().clear();
  }
  // The empty start vector selects the zero-start case, in which the container is not moved to a
  // given point.
  void Fly(std::int32_t value, std::int32_t amount) {
    flight->Initialize(value, amount, counter->Position(), [this](std::int32_t v, bool last) { arrivals.emplace_back(v, last); },
                       [this] { ++finished; }, {}, false);
  }
  // Long enough for any flight here (fades 0.6 s, delays and moves about 1.5 s).
  void RunOut() { Steps(80, 0.05); }

  UIIconsAnimation* flight = nullptr;
  std::vector<UIMoveIconAnimation*> icons;
  engine::SceneObject* counter = nullptr;
  std::vector<Arrival> arrivals;
  int finished = 0;
};

TEST_F(IconFlightTests, TheLastIconCarriesTheRemainderAndTheValuesAddUpToTheTotal) {
  Fly(10, 3);
  EXPECT_TRUE(flight->IsPlaying());
  EXPECT_EQ(flight->GetAmountIcons(), 3);
  RunOut();
  // 10 / 3 gives 3 per icon, and the last one takes what is left: 10 - 2 x 3 = 4.
  EXPECT_EQ(arrivals, (std::vector<Arrival>{{3, false}, {3, false}, {4, true}}));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(flight->IsPlaying());
  // Three arrivals each subtract 3, also the last one that delivered 4, so 10 - 9 leaves 1. The
  // remaining total is therefore not zero after an uneven split.
  EXPECT_EQ(flight->GetTotalValue(), 1) << "lowered by the value per icon at each arrival";
  EXPECT_EQ(Sounds(), (std::vector<std::string>{UIIconsAnimation::SpawnSound})) << "no arrival sound before a stars flight";
  for (UIMoveIconAnimation* icon : icons) {
    // Icons are reused by later flights, so each must be back at its home position, including the
    // two that did not fly.
    EXPECT_EQ(icon->Owner()->localPosition.x, icon->Home().x);
    EXPECT_EQ(icon->Owner()->localPosition.y, icon->Home().y);
  }
}

TEST_F(IconFlightTests, IconCountsAreCappedByTheAuthoredIconsAndNoIconsStillFinish) {
  struct Case { const char* why; std::int32_t amount; int flown; };
  const Case cases[] = {{"8 requested of 5 flies 5", 8, 5}, {"none requested flies none", 0, 0}, {"a negative amount flies none", -2, 0}};
  // Scattered starts make the controller produce one point per flying icon, so the number of
  // points follows the capped amount and not the requested one.
  flight->randomPositionStart = true;
  for (const Case& c : cases) {
    arrivals.clear();
    finished = 0;
    Fly(40, c.amount);
    EXPECT_EQ(flight->GetAmountIcons(), c.flown) << c.why;
    EXPECT_EQ(flight->ScatterPoints().size(), static_cast<std::size_t>(c.flown)) << c.why << ": no scatter points without icons";
    RunOut();
    EXPECT_EQ(arrivals.size(), static_cast<std::size_t>(c.flown)) << c.why;
    // A flight without icons has no last arrival to end it, yet the finish callback must come
    // exactly once, or a caller waiting for it would hang.
    EXPECT_EQ(finished, 1) << c.why;
  }
}

TEST_F(IconFlightTests, ANewFlightCancelsTheRunningOneWhoseFinishNeverComes) {
  int firstFinished = 0;
  std::vector<Arrival> firstArrivals;
  flight->Initialize(9, 3, counter->Position(), [&](std::int32_t v, bool last) { firstArrivals.emplace_back(v, last); }, [&] { ++firstFinished; }, {},
                     false);
  Steps(20, 0.05);  // mid-flight: past the fade, icons on their way
  // The first flight writes to its own list and counter, so a late callback from it would show up
  // there and not be mistaken for one of the second flight.
  Fly(4, 2);
  RunOut();
  EXPECT_EQ(firstFinished, 0);
  EXPECT_TRUE(firstArrivals.empty());
  EXPECT_EQ(arrivals, (std::vector<Arrival>{{2, false}, {2, true}}));
  EXPECT_EQ(finished, 1);
}

TEST_F(IconFlightTests, AZeroStartCoversTheAnchorsAndAnyOtherMovesTheContainerThere) {
  engine::SceneObject* content = flight->GetIconsContent();
  // Both callbacks are null here, so Initialize has to accept a flight that nobody listens to.
  flight->Initialize(1, 1, counter->Position(), nullptr, nullptr, {}, false);
  EXPECT_EQ(content->rect.sizeDelta, (engine::Vector2{0, 0}));
  EXPECT_EQ(content->localPosition.x, 0);
  EXPECT_EQ(content->localPosition.y, 0);
  flight->Initialize(1, 1, counter->Position(), nullptr, nullptr, {100, 200, 0}, false);
  // A non-zero start is a world position: it is compared with Position, whereas the zero case
  // checks the local one.
  EXPECT_EQ(content->Position(), (engine::Vector3{100, 200, 0}));
}

TEST_F(IconFlightTests, IconPicturesComeFromTheKindsClipOrElseItsImage) {
  flight->swfAssets.Gem = "gem_clip";
  flight->SetIcon(UIIconsAnimation::Type::Gems);
  EXPECT_EQ(icons[0]->Player()->clip, "gem_clip");
  // Image and clip share one icon, so the still image is made transparent when a clip is set and
  // opaque again when there is none.
  EXPECT_FLOAT_EQ(icons[0]->GetComponent<engine::Image>()->color.a, 0);
  flight->SetIcon(UIIconsAnimation::Type::EventTickets);
  EXPECT_TRUE(icons[0]->Player()->clip.empty()) << "the ticket clip is not set, the gem clip does not count";
  EXPECT_EQ(icons[4]->GetComponent<engine::Image>()->sprite, "icon_ticket");
  EXPECT_FLOAT_EQ(icons[4]->GetComponent<engine::Image>()->color.a, 1);
}

TEST_F(IconFlightTests, TheStarSoundSticksToLaterFlightsOfTheController) {
  flight->SetIcon(UIIconsAnimation::Type::Stars);
  Fly(2, 2);
  RunOut();
  flight->SetIcon(UIIconsAnimation::Type::Gems);
  // Clearing here drops the sounds of the stars flight, so the three counted below belong to the
  // three gem icons alone.
  Sounds().clear();
  Fly(3, 3);
  RunOut();
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), UIIconsAnimation::StarArrivedSound), 3);
}

TEST(IconFlightGeometryTests, AnEllipsePointStartsAtTheBottomAndTurnsCounterClockwise) {
  struct Case { float degree; engine::Vector3 expected; };
  // Sizes are full lengths, height 100 before width 200, around the centre (10, 20). Degree 0 lies
  // half a height below at y = -30, degree 90 half a width to the right at x = 110, and degree 180
  // above at y = 70.
  const Case cases[] = {{0, {10, 20 - 50, 0}}, {90, {10 + 100, 20, 0}}, {180, {10, 20 + 50, 0}}};
  for (const Case& c : cases) {
    const engine::Vector3 p = UIIconsAnimation::EllipseGetPointOfDegree(c.degree, 100, 200, {10, 20, 0});
    EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.degree;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.degree;
  }
}

}  // namespace
