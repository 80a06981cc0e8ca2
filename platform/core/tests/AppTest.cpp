/*
 * Checks how the log bounds its history, which addresses openUrl() accepts, and when event
 * handlers run. Most tests use a bare Log, AppServices or EventList; the focus test needs a World,
 * because the queued platform events are delivered by frame(). The event-list tests add, remove or
 * throw from inside invoke(), and so pin what a running call may see of such a change.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"

namespace motorua {
namespace {

TEST(App, ALineRepeatedEveryFrameCannotGrowTheLogWithoutBound) {
  Log log;
  for (size_t i = 0; i < 5 * Log::kKept; ++i) log.warning("line " + std::to_string(i));
  // Trimming may lag: between kKept and 2 * kKept lines stay, and dropped() accounts for the rest.
  EXPECT_LE(log.entries().size(), 2 * Log::kKept);
  EXPECT_GE(log.entries().size(), Log::kKept);
  EXPECT_EQ(log.entries().size() + log.dropped(), 5 * Log::kKept);
  EXPECT_EQ(log.entries().back().text, "line " + std::to_string(5 * Log::kKept - 1));
}

TEST(App, OnlyWebAddressesOpen) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps?id=x", true},
      {"http://example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://-oProxyCommand=x", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"example.com", false},
  };
  AppServices app;
  for (const Case& c : cases) EXPECT_EQ(app.openUrl(c.url).ok(), c.ok) << c.url;
  EXPECT_EQ(app.openedUrls().size(), 2u);
}

TEST(App, FocusAndPauseArriveAtTheStartOfTheNextFrame) {
  World w;
  std::vector<std::string> seen;
  w.app().focusChanged.add([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
  w.app().pauseChanged.add([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
  w.app().postFocus(false);
  w.app().postPause(true);
  // Posting only queues; frame() delivers through dispatchQueued(), ahead of its stages.
  EXPECT_TRUE(seen.empty());
  w.frame(0.02);
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause"}));
  EXPECT_TRUE(w.app().paused());
  EXPECT_FALSE(w.app().hasFocus());
}

TEST(App, EventListsCallInBindingOrderAndAllowRemovalDuringACall) {
  EventList<int> ev;
  std::vector<int> calls;
  EventList<int>::Id second = 0;
  ev.add([&](int v) {
    calls.push_back(v);
    ev.remove(second);
  });
  second = ev.add([&](int v) { calls.push_back(v * 10); });
  ev.add([&](int v) { calls.push_back(v * 100); });
  ev.invoke(1);
  ev.invoke(2);
  // The first handler removes the second before its turn, so neither 10 nor 20 appears, and
  // removing the same id again in invoke(2) does no harm.
  EXPECT_EQ(calls, (std::vector<int>{1, 100, 2, 200}));
}

TEST(App, AHandlerAddedDuringACallRunsFromTheNextCallOn) {
  EventList<> ev;
  int late = 0;
  bool added = false;
  ev.add([&] {
    if (!added) ev.add([&] { ++late; });
    added = true;
  });
  ev.invoke();
  EXPECT_EQ(late, 0);
  ev.invoke();
  EXPECT_EQ(late, 1);
  EXPECT_EQ(ev.size(), 2u);
}

TEST(App, AThrowingHandlerLeavesTheListUsable) {
  EventList<> ev;
  int calls = 0;
  auto id = ev.add([&] { throw MissingReference("gone"); });
  ev.add([&] { ++calls; });
  // The exception leaves invoke() before the counting handler runs, so calls is still 0 here.
  EXPECT_THROW(ev.invoke(), MissingReference);
  ev.remove(id);
  ev.invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ev.size(), 1u);
}

}  // namespace
}  // namespace motorua
