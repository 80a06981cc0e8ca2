/*
 * Ends a task's shared state: a failure nobody observed goes to stderr, and an abandoned task
 * destroys the coroutine waiting on it.
 */
#include "platform/core/Task.h"

#include <cstdio>
#include <utility>

namespace motorua::detail {

TaskStateBase::~TaskStateBase() {
  if (error && !observed) reportUnobservedTaskFailure(error);
}

void TaskStateBase::abandon() noexcept {
  abandoned = true;
  // Cleared before the destroy, so the state keeps no pointer to a dying frame.
  if (auto c = std::exchange(continuation, nullptr)) c.destroy();
}

void reportUnobservedTaskFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[error] unhandled task failure: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "[error] unhandled task failure\n");
  }
}

}  // namespace motorua::detail
