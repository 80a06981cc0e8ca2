#pragma once
// Routines: coroutines started by a component. Starting one runs it at once up to its first
// wait; it belongs to the component, stops when the component or its object is destroyed or the
// object is deactivated, and can be stopped by handle. Any number may overlap.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "platform/core/Task.h"

namespace motorua {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, NextPhysicsStep, Until, Task };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;         // clock value for timed waits
  std::uint64_t frame = 0;  // frame or step counter when the wait began
  std::function<bool()> condition;
  std::shared_ptr<detail::TaskStateBase> task;
};

class World;

class Routine {
 public:
  struct promise_type {
    World* world = nullptr;
    WaitState wait;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class A>
    A&& await_transform(A&& a) {
      return std::forward<A>(a);
    }
    /// Awaiting a task from a routine parks it until the task is done; the scheduler resumes
    /// it only while its owner is alive.
    template <class T>
    auto await_transform(Task<T>& t);
    template <class T>
    auto await_transform(Task<T>&& t) {
      return await_transform(t);
    }
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<promise_type> release() { return std::exchange(h_, nullptr); }

 private:
  std::coroutine_handle<promise_type> h_;
};

/// Handle to a running routine; stopping a finished routine does nothing.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
double worldClock(World* w, WaitKind kind);
std::uint64_t worldCounter(World* w, WaitKind kind);

struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& p = h.promise();
    p.wait = std::move(state);
    if (p.wait.kind == WaitKind::GameSeconds || p.wait.kind == WaitKind::RealSeconds)
      p.wait.until += worldClock(p.world, p.wait.kind);
    p.wait.frame = worldCounter(p.world, p.wait.kind);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Wait for game seconds (scaled by the time scale).
inline detail::WaitAwaiter waitFor(WaitKind kind, double s = 0) {
  WaitState w;
  w.kind = kind;
  w.until = s;
  return {std::move(w)};
}
inline detail::WaitAwaiter waitSeconds(double s) {
  return waitFor(WaitKind::GameSeconds, s);
}
/// Wait for real seconds (unscaled).
inline detail::WaitAwaiter waitRealSeconds(double s) {
  return waitFor(WaitKind::RealSeconds, s);
}
inline detail::WaitAwaiter nextFrame() {
  return waitFor(WaitKind::NextFrame);
}
inline detail::WaitAwaiter nextPhysicsStep() {
  return waitFor(WaitKind::NextPhysicsStep);
}
/// Wait until `condition` holds; checked once per frame.
inline detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
  WaitState s;
  s.kind = WaitKind::Until;
  s.condition = std::move(condition);
  return {std::move(s)};
}

template <class T>
auto Routine::promise_type::await_transform(Task<T>& t) {
  struct Awaiter {
    Task<T> task;
    bool await_ready() const noexcept { return task.done(); }
    void await_suspend(std::coroutine_handle<promise_type> h) {
      h.promise().wait = WaitState{WaitKind::Task, 0, 0, nullptr, task.state()};
    }
    decltype(auto) await_resume() { return task.await_resume(); }
  };
  return Awaiter{t};
}

}  // namespace motorua
