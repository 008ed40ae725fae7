#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/MetagameEvents.h"
#include "client/ui/ScrollLinks.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::ScrollLinksView;
using client::ScrollLinkView;

// A 400 x 600 viewport around the screen centre (top edge at y 780) over a 2000-high content
// hung from its top; three 100-high section headers at 0, 900 and 1500 below the content's top,
// with a row of links, each lit while its header's band covers the link.
class ScrollLinksTests : public uitest::WidgetFixture, public client::IQuickAccessListener {
 protected:
  void SetUp() override {
    hub = engine.CreateObject("MetagameEvents")->AddComponent<client::MetagameEvents>();
    hub->EventScrollReachedPosition.Connect({nullptr, {}, [this] { ++reached; }});
    engine::SceneObject* viewport = Box("Scroll", {270, 480}, {400, 600});
    viewport->SetActive(false);
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    content = engine.CreateObject("Content", viewport);
    content->rect.anchorMin = content->rect.anchorMax = content->rect.pivot = {0.5f, 1};
    content->rect.sizeDelta = {400, 2000};
    scroll->content = content;
    engine::SceneObject* linkRow = Box("Links", {270, 860}, {400, 80});
    linkRow->SetActive(false);
    view = viewport->AddComponent<ScrollLinksView>();
    view->scrollRect = scroll;
    view->contentPanel = content;
    const float offsets[] = {0, 900, 1500};
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* header = engine.CreateObject("Header" + std::to_string(i), content);
      header->rect.anchorMin = header->rect.anchorMax = header->rect.pivot = {0.5f, 1};
      header->rect.sizeDelta = {400, 100};
      header->localPosition = {0, -offsets[i], 0};
      headers.push_back(header);
      engine::Button* button = ButtonBox("Link" + std::to_string(i), {-130.0f + 130 * i, 0}, {120, 60}, linkRow);
      auto* link = button->Owner()->AddComponent<ScrollLinkView>();
      link->_button = button;
      link->_header = header;
      link->_bg = button->Owner()->GetComponent<engine::Image>();
      link->_selectedSprite = "link_on";
      link->_unSelectedSprite = "link_off";
      view->views.emplace_back(link);
      links.push_back(link);
    }
    viewport->SetActive(true);
    linkRow->SetActive(true);
    Step();
  }
  void OnQuickAccessPressed() override { ++quickAccess; }
  float ContentY() const { return content->localPosition.y; }
  // Frames until the hub hears of the scroll's end.
  int FramesToEnd(double frameSeconds = 1.0 / 60.0, int limit = 200) {
    const int before = reached;
    for (int frames = 1; frames <= limit; ++frames) {
      Step(frameSeconds);
      if (reached > before) return frames;
    }
    return -1;
  }

  client::MetagameEvents* hub = nullptr;
  engine::SceneObject* content = nullptr;
  ScrollLinksView* view = nullptr;
  std::vector<engine::SceneObject*> headers;
  std::vector<ScrollLinkView*> links;
  int reached = 0;
  int quickAccess = 0;
};

TEST_F(ScrollLinksTests, AnItemScrolledToTheTopEndsItsOffsetBelowTheViewportTopAndStopsJustShort) {
  // Frames of 1/16 s keep the sums exact: steps at t = 1/8, 2/8, ... and the last at t = 9/8.
  Step(0.0625);
  view->ScrollToItemOnTop(*headers[1], false, 20);
  EXPECT_EQ(FramesToEnd(0.0625), 9);
  // The header's bottom was 1000 below the top: the content moves up 980, short by the factor's rest.
  const float t = 9.0f / 8.0f;
  EXPECT_NEAR(ContentY(), 980 * (3 * t * t - 2 * t * t * t), 0.01f);
}

TEST_F(ScrollLinksTests, AHalfSecondScrollAtSixtyFramesASecondTakesAboutThirtyOneSteps) {
  view->ScrollToItemOnTop(*headers[1], false, 20);
  // The first step runs at once; single-precision frame times put the sum past 0.5 s after 30
  // sixtieths, exact ones after 31.
  const int frames = FramesToEnd();
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
  EXPECT_LE(ContentY(), 980);
  EXPECT_GT(ContentY(), 976);
}

struct TargetCase {
  const char* why;
  float timeToLerp;
  bool clamp;
  float targetY;   // the world y of the point handed to LerpScrollTo
  float expected;  // content y at the end
};

TEST_F(ScrollLinksTests, EasedScrollsClampTheTopOnRequestAndANonPositiveDurationSetsAtOnce) {
  // A point at world y p converts to (content's world y 780) - p relative to the viewport.
  const TargetCase cases[] = {
      {"a target of -40 is clamped to 0", 0.5f, true, 820, 0},
      {"without clamping -40 stands (short of it)", 0.5f, false, 820, -40 * 0.94921875f},
      {"no duration sets the target itself", 0, false, 480, 300},
  };
  for (const TargetCase& c : cases) {
    content->localPosition = {0, 0, 0};
    view->_timeToLerp = c.timeToLerp;
    const int before = reached;
    Step(0.0625);
    view->LerpScrollTo({270, c.targetY}, false, false, c.clamp);
    Steps(12, 0.0625);
    EXPECT_EQ(reached, before + 1) << c.why;
    EXPECT_NEAR(ContentY(), c.expected, 0.05f) << c.why;
  }
}

TEST_F(ScrollLinksTests, ASecondLerpStopsTheFirstWhileALinkScrollRunsAlongside) {
  view->LerpScrollTo({270, 780 - 300}, false, false, false);
  Steps(5);
  // A point converts relative to where the content is now.
  const float target = view->ConvertToScrollPosition({270, 780 - 100}, false).y;
  view->LerpScrollTo({270, 780 - 100}, false, false, false);
  Steps(60);
  EXPECT_EQ(reached, 1) << "only the second scroll finishes";
  EXPECT_NEAR(ContentY(), target, 0.5f);

  reached = 0;
  view->ScrollToItemOnTop(*headers[2], false, 0);
  Steps(10);
  view->ScrollToItemOnTop(*headers[1], false, 0);
  Steps(60);
  EXPECT_EQ(reached, 2) << "a running scroll is not stopped: both end";
}

TEST_F(ScrollLinksTests, ALinkClickDisablesTheOthersUntilItsScrollEndsAndTellsTheDeckBuilder) {
  view->Initialize(*this);
  driver.Tap("Canvas/Links/Link2");
  EXPECT_EQ(quickAccess, 1);
  EXPECT_TRUE(links[2]->GetIsSelected());
  EXPECT_TRUE(links[2]->GetIsEnabled());
  EXPECT_FALSE(links[0]->GetIsEnabled());
  EXPECT_FALSE(links[1]->GetIsEnabled());
  EXPECT_EQ(links[2]->_bg->sprite, "link_on");
  view->RefreshIcons();
  EXPECT_TRUE(links[2]->GetIsSelected()) << "the first link is disabled: no look changes";
  Steps(40);
  for (ScrollLinkView* l : links) EXPECT_TRUE(l->GetIsEnabled());
  // The third header's bottom (1600 below the top) ends 20 below the viewport top.
  EXPECT_NEAR(ContentY(), 1580, 6);
}

TEST_F(ScrollLinksTests, AClickWithoutADeckBuilderStillScrollsAndNoLinksMeansNoStartScroll) {
  driver.Tap("Canvas/Links/Link1");
  EXPECT_EQ(quickAccess, 0);
  EXPECT_GT(FramesToEnd(), 0);
  view->views.clear();
  EXPECT_FALSE(view->BerpScrollToStart([] {}, false, false));
}

TEST_F(ScrollLinksTests, KeepingAnItemInViewScrollsOnlyWhenItLeavesTheBand) {
  struct Case { const char* why; int header; float contentY; bool scrolls; };
  const Case cases[] = {
      {"the first header inside the band starts nothing", 0, -50, false},
      {"a header below the viewport scrolls up", 1, 0, true},
      {"a header above the top offset scrolls down", 0, 20, true},
  };
  for (const Case& c : cases) {
    content->localPosition = {0, c.contentY, 0};
    reached = 0;
    view->ScrollToShowObject(*headers[static_cast<std::size_t>(c.header)], 10, 10);
    Steps(40);
    EXPECT_EQ(reached == 1, c.scrolls) << c.why;
  }
}

}  // namespace
