/*
 * Delivers queued focus and pause changes to their listeners and hands checked web addresses to
 * the desktop's opener.
 */
#include "platform/core/App.h"

#include <spawn.h>
#include <sys/wait.h>

namespace motorua {

extern "C" char** environ;

void AppServices::dispatchQueued() {
  std::vector<Queued> q;
  // Taking the queue out first lets a listener post again without disturbing this loop; that event
  // waits for the next dispatch.
  q.swap(queued_);
  for (auto& e : q) {
    if (e.isFocus) {
      // Stored before the listeners run, so one that asks `hasFocus()` already gets the new state.
      focus_ = e.value;
      focusChanged.invoke(e.value);
    } else {
      paused_ = e.value;
      pauseChanged.invoke(e.value);
    }
  }
}

bool isWebAddress(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://"))
    rest = url.substr(7);
  else if (url.starts_with("https://"))
    rest = url.substr(8);
  else
    return false;
  if (rest.empty() || rest[0] == '/' || rest[0] == '-') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

Result<void> AppServices::openUrl(std::string_view url) {
  if (!isWebAddress(url)) return Error{"not an http or https address"};
  // Recorded before any launch, so an address stays listed even when the opener fails to start.
  opened_.emplace_back(url);
  if (!externalOpen_) return {};
  // No shell: the address is one argument of the opener.
  std::string arg(url);
  char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    return Error{"no browser opener available"};
  return {};
}

}  // namespace motorua
