#pragma once
// Measurements on rendered sound (mono samples): level, the strongest frequency, the rate of a
// periodic gate, and the largest step between neighbouring samples.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace motorua::test {

inline double rms(std::span<const float> x) {
  if (x.empty()) return 0;
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(x.size()));
}

inline double peakAbs(std::span<const float> x) {
  double p = 0;
  for (float v : x) p = std::max(p, static_cast<double>(std::abs(v)));
  return p;
}

/// The largest |x[i] - x[i-1]|: a click shows as a step far above the signal's own.
inline double largestStep(std::span<const float> x) {
  double s = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    s = std::max(s, static_cast<double>(std::abs(x[i] - x[i - 1])));
  return s;
}

/// Level of the first difference: high frequencies (hiss, pops) weigh most.
inline double roughness(std::span<const float> x) {
  if (x.size() < 2) return 0;
  double sum = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    sum += static_cast<double>(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
  return std::sqrt(sum / static_cast<double>(x.size() - 1));
}

/// Magnitude of the Hann-windowed signal at `hz`.
inline double magnitudeAt(std::span<const float> x, double hz, int sampleRate) {
  const double w = 2 * M_PI * hz / sampleRate, v = 2 * M_PI / static_cast<double>(x.size());
  // Two phasors turned one sample at a time: the probe and the window's cosine.
  double c = 1, s = 0, wc = 1, ws = 0, re = 0, im = 0;
  const double cw = std::cos(w), sw = std::sin(w), cv = std::cos(v), sv = std::sin(v);
  for (float xi : x) {
    const double win = 0.5 - 0.5 * wc;
    re += xi * win * c;
    im -= xi * win * s;
    const double c2 = c * cw - s * sw;
    s = s * cw + c * sw;
    c = c2;
    const double wc2 = wc * cv - ws * sv;
    ws = ws * cv + wc * sv;
    wc = wc2;
  }
  return std::hypot(re, im);
}

/// The frequency in [lowHz, highHz] with the most energy: a scan in 1 % steps, refined in
/// 0.1 % steps around the best.
inline double strongestFrequency(std::span<const float> x, int sampleRate, double lowHz,
                                 double highHz) {
  double best = lowHz, bestMag = -1;
  for (double f = lowHz; f <= highHz; f *= 1.01)
    if (double m = magnitudeAt(x, f, sampleRate); m > bestMag) bestMag = m, best = f;
  const double centre = best;
  for (double f = centre / 1.01; f <= centre * 1.01; f *= 1.001)
    if (double m = magnitudeAt(x, f, sampleRate); m > bestMag) bestMag = m, best = f;
  return best;
}

/// Level in consecutive windows of `window` samples.
inline std::vector<double> envelope(std::span<const float> x, std::size_t window) {
  std::vector<double> e;
  for (std::size_t i = 0; i + window <= x.size(); i += window)
    e.push_back(rms(x.subspan(i, window)));
  return e;
}

/// Dips per second of the level below a third of its loudest, over envelope windows of
/// `window` samples (longer than the note's own period, shorter than a gap); 0 when the level
/// never dips so far.
inline double gateRate(std::span<const float> x, int sampleRate, std::size_t window = 384) {
  const auto e = envelope(x, window);
  const double top = e.empty() ? 0 : *std::max_element(e.begin(), e.end());
  int dips = 0;
  bool low = false;
  for (double v : e) {
    if (!low && v < top / 3) ++dips, low = true;
    if (low && v > top * 2 / 3) low = false;
  }
  return dips * static_cast<double>(sampleRate) / static_cast<double>(x.size());
}

}  // namespace motorua::test
