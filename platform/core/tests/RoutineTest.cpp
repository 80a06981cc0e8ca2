/*
 * Steps a World frame by frame and watches when coroutines resume. Routines started on a component
 * note their progress in its fields, so a test reads order and count from there. The scheduler
 * resumes them during frames and drops them with their owner. The Task tests complete a TaskSource
 * by hand, which passes a value or an error along a chain of awaiting coroutines, or let it go
 * unfinished, which destroys the chain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/tests/TestWorld.h"

namespace motorua {
namespace {

class Runner : public Component {
 public:
  std::vector<std::string> log;

  Routine sequence() {
    log.push_back("begin");
    co_await waitSeconds(0.5);
    log.push_back("half");
    co_await nextFrame();
    log.push_back("next");
  }
  Routine realWait() {
    co_await waitRealSeconds(0.5);
    log.push_back("real");
  }
  Routine gameWait() {
    co_await waitSeconds(0.5);
    log.push_back("game");
  }
  Routine forever() {
    for (;;) {
      co_await nextFrame();
      log.push_back("tick");
    }
  }
  Routine physics() {
    co_await nextPhysicsStep();
    log.push_back("stepped");
  }
  // An empty reference makes the access throw, so "after" is never logged.
  Routine failing(Ref<GameObject> missing) {
    co_await nextFrame();
    missing->setName("never");
    log.push_back("after");
  }
};

struct Fixture : ::testing::Test {
  World w;
  GameObject& go = w.createObject("R");
  Runner& r = go.addComponent<Runner>();
};

using RoutineTest = Fixture;

TEST_F(RoutineTest, RunsAtOnceToItsFirstWait) {
  r.startRoutine(r.sequence());
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin"}));
  for (int i = 0; i < 29; ++i) w.frame(1.0 / 60);
  EXPECT_EQ(r.log.size(), 1u) << "0.483 s is not yet 0.5 s";
  // The 30th frame brings the time to 30/60 = 0.5 s.
  w.frame(1.0 / 60);
  EXPECT_EQ(r.log.back(), "half");
  w.frame(1.0 / 60);
  EXPECT_EQ(r.log.back(), "next");
}

TEST_F(RoutineTest, GameWaitsScaleAndRealWaitsDoNot) {
  w.setTimeScale(0.25);
  r.startRoutine(r.realWait());
  r.startRoutine(r.gameWait());
  for (int i = 0; i < 30; ++i) w.frame(1.0 / 60);  // 0.5 s real, 0.125 s game
  EXPECT_EQ(r.log, (std::vector<std::string>{"real"}));
  for (int i = 0; i < 90; ++i) w.frame(1.0 / 60);  // 2 s real, 0.5 s game
  EXPECT_EQ(r.log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, DisabledComponentKeepsItsRoutines) {
  r.startRoutine(r.forever());
  r.setEnabled(false);
  w.frame(0.02);
  w.frame(0.02);
  // One tick for each of the two frames: disabling the component, unlike deactivating its object,
  // does not stop them.
  EXPECT_EQ(r.log.size(), 2u);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsThem) {
  r.startRoutine(r.forever());
  w.frame(0.02);
  go.setActive(false);
  go.setActive(true);
  w.frame(0.02);
  w.frame(0.02);
  // The single tick dates from before the deactivation; activating the object again does not bring
  // the routine back.
  EXPECT_EQ(r.log.size(), 1u);
}

TEST_F(RoutineTest, StoppedByHandleOrByDestroy) {
  RoutineHandle a = r.startRoutine(r.forever());
  r.startRoutine(r.forever());
  w.frame(0.02);
  EXPECT_EQ(r.log.size(), 2u) << "routines overlap";
  r.stopRoutine(a);
  w.frame(0.02);
  // Only the second routine still ticks, so one frame adds one entry to the two already there.
  EXPECT_EQ(r.log.size(), 3u);
  w.destroy(r);
  w.frame(0.02);
  w.frame(0.02);
  SUCCEED() << "a destroyed owner's routine is never resumed (ASan checks the frame)";
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterTheStep) {
  r.startRoutine(r.physics());
  // One frame of 0.01 s is too short to bring a physics step; the second makes one due.
  w.frame(0.01);
  EXPECT_TRUE(r.log.empty());
  w.frame(0.01);
  EXPECT_EQ(r.log, (std::vector<std::string>{"stepped"}));
}

TEST_F(RoutineTest, MissingReferenceEndsOnlyThatRoutine) {
  r.startRoutine(r.failing({}));
  r.startRoutine(r.forever());
  w.frame(0.02);
  w.frame(0.02);
  // The failing routine was started first, yet the other one ticks in both frames: the error is
  // logged and does not leave frame().
  EXPECT_EQ(r.log, (std::vector<std::string>{"tick", "tick"}));
  EXPECT_TRUE(w.log().contains("MissingReference", LogLevel::Error));
}

TEST_F(RoutineTest, InvokeRunsAfterItsDelayUnlessTheOwnerGoes) {
  int calls = 0;
  r.invoke([&] { ++calls; }, 0.1);
  auto& other = w.createObject("O").addComponent<Runner>();
  // Adds 100 so that a call made for the destroyed owner could not be mistaken for the expected
  // one.
  other.invoke([&] { calls += 100; }, 0.1);
  w.destroy(other);
  // Four frames reach 0.08 s, short of the delay; the fifth reaches 0.1 s.
  for (int i = 0; i < 4; ++i) w.frame(0.02);
  EXPECT_EQ(calls, 0);
  w.frame(0.02);
  EXPECT_EQ(calls, 1) << "due at 0.1 s";
  w.frame(0.02);
  EXPECT_EQ(calls, 1) << "once";
}

// Tasks resume their awaiter when completed; a routine awaiting one is resumed by the
// scheduler only while its owner lives.
class Awaiter : public Component {
 public:
  int got = -1;
  bool failed = false;
  // The task is taken by value so that it lives in the coroutine's frame across the wait; a
  // reference could outlive the caller's temporary.
  Routine wait(Task<int> t) {
    try {
      got = co_await t;
    } catch (const std::runtime_error&) {
      failed = true;
    }
  }
};

Task<int> doubled(Task<int> inner) {
  co_return 2 * co_await inner;
}

TEST(Tasks, ChainedTasksDeliverValuesAndErrors) {
  World w;
  auto& a = w.createObject("A").addComponent<Awaiter>();
  TaskSource<int> src;
  // Two links: doubled waits for the source and the routine waits for doubled, so 21 arrives as
  // 42.
  a.startRoutine(a.wait(doubled(src.task())));
  w.frame(0.02);
  EXPECT_EQ(a.got, -1);
  src.setResult(21);
  w.frame(0.02);
  EXPECT_EQ(a.got, 42);

  TaskSource<int> bad;
  a.startRoutine(a.wait(bad.task()));
  // The exception is thrown again at the co_await inside wait, where the routine catches it.
  bad.setError(std::make_exception_ptr(std::runtime_error("offline")));
  w.frame(0.02);
  EXPECT_TRUE(a.failed);
}

TEST(Tasks, AwaitingRoutineOfADestroyedOwnerIsDropped) {
  World w;
  auto& a = w.createObject("A").addComponent<Awaiter>();
  TaskSource<int> src;
  a.startRoutine(a.wait(src.task()));
  w.destroy(a.gameObject());
  // The frame carries out the destruction before the result is set, so the result arrives with no
  // one left to receive it.
  w.frame(0.02);
  src.setResult(1);
  w.frame(0.02);
  SUCCEED() << "nothing resumed into the destroyed component (ASan checks)";
}

// A task nobody can complete any more (its sources went unfinished, as when the World and its
// services go with a call in flight) destroys the coroutines waiting on it, down the chain, so
// their frames and what they hold do not leak.
struct Held {
  int* count;
  explicit Held(int* c) : count(c) {}
  Held(const Held&) = delete;
  // Runs whether the coroutine finishes or its suspended frame is destroyed, so the count alone
  // does not tell which; the resumed flag does.
  ~Held() { ++*count; }
};

Task<int> holding(Task<int> inner, int* released, bool* resumed) {
  Held held(released);
  int v = co_await inner;
  *resumed = true;
  co_return v;
}

Task<void> holdingOuter(Task<int> inner, int* released, bool* resumed) {
  Held held(released);
  (void)co_await holding(std::move(inner), released, resumed);
  *resumed = true;
}

TEST(Tasks, AnAbandonedTaskReleasesTheCoroutinesWaitingOnItWithoutResumingThem) {
  struct Case {
    const char* name;
    int sourceCopies;  // copies of the source alive besides the first
    bool awaitAfter;   // the coroutine first awaits once the source is already gone
  } cases[] = {{"one source", 0, false}, {"copies", 2, false}, {"awaited late", 0, true}};
  for (const Case& c : cases) {
    int released = 0;
    bool resumed = false;
    auto source = std::make_unique<TaskSource<int>>();
    // Copies share one pending result, so with "copies" three sources must go before the task
    // counts as abandoned.
    std::vector<TaskSource<int>> copies(static_cast<size_t>(c.sourceCopies), *source);
    Task<int> task = source->task();
    Task<void> outer;
    // A Task coroutine runs at once to its first wait, so by the time this returns both frames
    // hold a Held.
    if (!c.awaitAfter) outer = holdingOuter(task, &released, &resumed);
    source.reset();
    if (!copies.empty()) {
      EXPECT_EQ(released, 0) << c.name << ": a copy of the source may still complete it";
    }
    copies.clear();
    if (c.awaitAfter) {
      EXPECT_EQ(released, 0) << c.name << ": nothing waited yet";
      outer = holdingOuter(task, &released, &resumed);
    }
    // The local task is still alive here: holding on to a task does not keep its waiters, only a
    // source does.
    EXPECT_EQ(released, 2) << c.name << ": both frames destroyed";
    EXPECT_FALSE(resumed) << c.name;
    // An abandoned task never becomes done, so code that polls done() would wait for ever.
    EXPECT_FALSE(outer.done()) << c.name;
  }
}

TEST(Tasks, ACompletedSourceGoingAbandonsNothing) {
  int released = 0;
  bool resumed = false;
  Task<void> outer;
  {
    TaskSource<int> source;
    outer = holdingOuter(source.task(), &released, &resumed);
    // Resumes the whole chain within the call, with no World or frame involved. The source then
    // goes at the end of the block, after its result was delivered.
    source.setResult(3);
  }
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(outer.done());
  // Here the two come from coroutines that ran to their end.
  EXPECT_EQ(released, 2);
}

}  // namespace
}  // namespace motorua
