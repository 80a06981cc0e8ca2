#pragma once
// Application services: quit, frame-rate target, version, focus and pause notifications,
// and opening a web address.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/Result.h"

namespace motorua {

class AppServices {
 public:
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  std::string_view version() const { return MOTORUA_VERSION; }
  /// The decimal separator of the device's number format (the game's players write "0,5").
  char decimalSeparator() const { return decimalSeparator_; }
  void setDecimalSeparator(char c) { decimalSeparator_ = c; }

  /// Raised in the frame's first stage with the new state.
  EventList<bool> focusChanged;
  EventList<bool> pauseChanged;
  bool hasFocus() const { return focus_; }
  bool paused() const { return paused_; }
  /// Queued by the front end or the runner; dispatched at the start of the next frame.
  void postFocus(bool focus) { queued_.push_back({true, focus}); }
  void postPause(bool paused) { queued_.push_back({false, paused}); }
  void dispatchQueued();

  /// Opens an http or https address in the system browser, never through a shell.
  /// Other schemes and malformed addresses are refused.
  Result<void> openUrl(std::string_view url);
  /// The front end allows launching the browser; headless runs only record the address.
  void setExternalOpen(bool on) { externalOpen_ = on; }
  const std::vector<std::string>& openedUrls() const { return opened_; }

 private:
  struct Queued {
    bool isFocus;
    bool value;
  };
  bool quitRequested_ = false;
  int targetFrameRate_ = -1;
  char decimalSeparator_ = ',';
  bool focus_ = true;
  bool paused_ = false;
  bool externalOpen_ = false;
  std::vector<Queued> queued_;
  std::vector<std::string> opened_;
};

/// True for http:// or https:// addresses with a host and no control characters or spaces.
bool isWebAddress(std::string_view url);

}  // namespace motorua
