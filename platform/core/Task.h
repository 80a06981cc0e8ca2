#pragma once
// Tasks: awaitable results of online-service calls. They start at once, resume their awaiter
// on the main thread, and belong to no component: code after an await re-checks its handles.
// A task that can no longer complete (every source of it gone unfinished, as when the World and
// its services go with calls in flight) takes the coroutines waiting on it along: their frames
// are destroyed without resuming, so nothing they hold leaks.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace motorua {

namespace detail {
struct TaskStateBase {
  bool done = false;
  bool observed = false;   // someone awaited or read the outcome
  bool abandoned = false;  // it can never complete
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
  ~TaskStateBase();
  /// Nothing can complete this task any more: destroy the coroutine suspended on it (which in
  /// turn abandons the task that coroutine would have completed).
  void abandon() noexcept;
};
template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};
/// Reports a failure that nobody awaited (called when the outcome can no longer be observed).
void reportUnobservedTaskFailure(std::exception_ptr error);
}  // namespace detail

template <class T = void>
class Task;

template <class T>
class TaskSource;

template <class T>
class Task {
 public:
  using State = detail::TaskState<T>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> self) noexcept {
      auto next = state->continuation;
      state->continuation = nullptr;
      auto keep = std::move(state);
      self.destroy();
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
    std::shared_ptr<State> state;
  };

  struct PromiseBase {
    std::shared_ptr<State> state = std::make_shared<State>();
    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    // A frame destroyed before it finished (it was waiting on an abandoned task) will never
    // complete its own task either.
    ~PromiseBase() {
      if (!state->done) state->abandon();
    }
    Task get_return_object() { return Task(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {state}; }
    void unhandled_exception() {
      state->error = std::current_exception();
      state->done = true;
    }
  };
  struct PromiseValue : PromiseBase {
    template <class U>
    void return_value(U&& v) {
      this->state->value.emplace(std::forward<U>(v));
      this->state->done = true;
    }
  };
  struct PromiseVoid : PromiseBase {
    void return_void() { this->state->done = true; }
  };
  using promise_type = std::conditional_t<std::is_void_v<T>, PromiseVoid, PromiseValue>;

  Task() = default;
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

  bool done() const { return state_ && state_->done; }
  bool failed() const { return done() && state_->error; }
  const std::shared_ptr<State>& state() const { return state_; }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> h) {
    if (state_->abandoned) return h.destroy();  // nothing will ever resume it
    state_->continuation = h;
  }
  decltype(auto) await_resume() {
    state_->observed = true;
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
  }

 private:
  std::shared_ptr<State> state_;
};

/// The producing side of a task, for platform services: complete it on the main thread. Copies
/// share one task; when the last copy goes with the task unfinished, the task is abandoned.
template <class T>
class TaskSource {
 public:
  TaskSource()
      : state_(std::make_shared<detail::TaskState<T>>()), life_(std::make_shared<Life>(state_)) {}
  Task<T> task() const { return Task<T>(state_); }
  template <class... U>
  void setResult(U&&... v) {
    if (state_->done) return;
    if constexpr (!std::is_void_v<T>) state_->value.emplace(std::forward<U>(v)...);
    finish();
  }
  void setError(std::exception_ptr e) {
    if (state_->done) return;
    state_->error = std::move(e);
    finish();
  }
  bool done() const { return state_->done; }

 private:
  void finish() {
    state_->done = true;
    if (auto c = std::exchange(state_->continuation, nullptr)) c.resume();
  }
  struct Life {
    explicit Life(std::shared_ptr<detail::TaskState<T>> s) : state(std::move(s)) {}
    Life(const Life&) = delete;
    Life& operator=(const Life&) = delete;
    ~Life() {
      if (!state->done) state->abandon();
    }
    std::shared_ptr<detail::TaskState<T>> state;
  };
  std::shared_ptr<detail::TaskState<T>> state_;
  std::shared_ptr<Life> life_;  // shared by the copies: the last one out abandons
};

}  // namespace motorua
