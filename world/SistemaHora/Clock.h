#pragma once
// The game scene's own clock: one game day lasts `realSecondsPerDay` seconds of frame time and
// starts at `startHour`; a HUD label shows the time as "HH:MM". Every device keeps its own.

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class Clock : public Component {
 public:
  float realSecondsPerDay = 840;  // seconds of frame time per game day; read only at start
  int startHour = 6;              // game hour at start, 0 ... 23
  Ref<Text> hourText;             // optional label showing the time

  int currentHour = 0;    // 0 ... 23
  int currentMinute = 0;  // 0 ... 59

  /// "HH:MM" with at least two digits each.
  static std::string format(int hour, int minute);
  /// Hour and minute at `seconds` into a day of `secondsPerDay`; a minute that computes to
  /// 59.9999 or more rounds up to the next full hour.
  static void timeOfDay(double seconds, double secondsPerDay, int& hour, int& minute);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void UpdateHourText();

 private:
  void store();

  double gameTimeInSeconds_ = 0;  // 0 <= value < secondsPerGameDay_
  double secondsPerGameDay_ = 840;
};

}  // namespace motorua
