#include "platform/core/Task.h"

#include <cstdio>

namespace motorua::detail {

TaskStateBase::~TaskStateBase() {
  if (error && !observed) reportUnobservedTaskFailure(error);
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
