#include "world/SistemaHora/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

void Clock::reflect(Reflector& r) {
  r.field("realSecondsPerDay", realSecondsPerDay);
  r.field("startHour", startHour);
  r.field("hourText", hourText);
}

std::string Clock::format(int hour, int minute) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

void Clock::timeOfDay(double seconds, double secondsPerDay, int& hour, int& minute) {
  double f = seconds / secondsPerDay * 24;
  hour = static_cast<int>(std::floor(f));
  minute = static_cast<int>(std::floor((f - hour) * 60 + 0.0001));
  if (minute >= 60) {
    minute = 0;
    hour = (hour + 1) % 24;
  }
}

void Clock::onStart() {
  secondsPerGameDay_ = std::max(static_cast<double>(realSecondsPerDay), 1.0);
  // A float division: 6 / 24 is a quarter of the day, not zero.
  gameTimeInSeconds_ = secondsPerGameDay_ * clamp01(static_cast<float>(startHour) / 24.0f);
  // The hour is known from the start, so the climate never sees a midnight frame first.
  store();
}

void Clock::onFrame() {
  gameTimeInSeconds_ = std::fmod(gameTimeInSeconds_ + world().deltaTime(), secondsPerGameDay_);
  store();
}

void Clock::store() {
  timeOfDay(gameTimeInSeconds_, secondsPerGameDay_, currentHour, currentMinute);
  UpdateHourText();
}

void Clock::UpdateHourText() {
  if (Text* t = hourText.get()) t->text = format(currentHour, currentMinute);
}

}  // namespace motorua
