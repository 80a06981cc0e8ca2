/*
 * Turns JSON recipes into 16-bit mono clips. generate() checks the document and each recipe in
 * turn, hands the recipe to the synthesiser its "kind" names, and converts the returned doubles,
 * nominally -1 to 1, into samples. Random parts start from the recipe's own seed, so one clip's
 * noise does not depend on the clips before it. The engine and noise kinds can render a tail
 * beyond the clip's length, which loopSeam folds into the start. The first bad recipe ends the run
 * with an error and no clips at all.
 */
#include "tools/soundgen/SoundGen.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/EngineSynth.h"

namespace motorua::soundgen {

namespace {

using nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

// A small xorshift generator whose sequence depends on the seed alone. Each call to next()
// advances it, so adding, dropping or reordering draws changes everything drawn afterwards and
// with it the clip.
struct Noise {
  std::uint32_t state;
  // A state of 0 would stay 0 through every shift and xor, giving silence, so seed 0 is replaced
  // by 1.
  explicit Noise(std::uint32_t seed) : state(seed ? seed : 1) {}
  double next() {  // -1 ... 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The 32 bits are read as signed and divided by 2^31, so the result reaches -1 but stays just
    // below 1. The arpeggio in music() relies on that upper bound.
    return static_cast<std::int32_t>(state) / 2147483648.0;
  }
};

// Holds a reference to the recipe's JSON, so it must not outlive the parsed document.
struct Recipe {
  const json& j;
  std::string path;
  // A missing key and a value of the wrong type both give the fallback without an error, so a
  // misspelled key goes unnoticed here.
  double num(const char* key, double fallback) const {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
  }
  bool flag(const char* key) const {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
  }
};

/// Makes the clip's start continue seamlessly from its end: the last `seconds` beyond the
/// clip's length are blended into its first `seconds`.
std::vector<double> loopSeam(std::vector<double> x, std::size_t length, double seconds, int rate) {
  // x must hold at least `length` samples, or the unsigned subtraction wraps. The fade is no
  // longer than the tail that was really rendered; with no tail it is 0 and nothing is blended.
  const std::size_t fade =
      std::min<std::size_t>(static_cast<std::size_t>(seconds * rate), x.size() - length);
  for (std::size_t i = 0; i < fade; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(fade);
    // At i = 0 the first sample becomes x[length], the one that followed x[length - 1] when
    // rendered, so the wrap carries on the same wave. With a fade of 4 the tail weighs 1, 0.75,
    // 0.5 and 0.25 before the original start takes over.
    x[i] = x[i] * t + x[length + i] * (1 - t);
  }
  x.resize(length);
  return x;
}

// Renders the engine voice in blocks while the revolutions move in a straight line from fromRPM to
// toRPM, then folds in the loop tail and applies the fade-out.
std::vector<double> engine(const Recipe& r, int rate) {
  const double seconds = r.num("seconds", 1), loop = r.num("loop", 0);
  const std::size_t length = static_cast<std::size_t>(seconds * rate);
  const std::size_t total = length + static_cast<std::size_t>(loop * rate);
  EngineSynthSettings s;
  s.cylinders = static_cast<int>(r.num("cylinders", 4));
  EngineSynth synth(rate, static_cast<std::uint32_t>(r.num("seed", 1)), s);
  EngineInputs in;
  in.gasPedal = r.flag("gas");
  in.useLimiter = r.flag("limiter");
  in.gain = 1;
  const double from = r.num("fromRPM", 900), to = r.num("toRPM", 900);
  // A block is 10 ms, 240 samples at 24000, and the revolutions change once per block. The lowest
  // rate generate() accepts keeps this above 0, without which the loops below would never end.
  const int block = rate / 100;
  std::vector<float> buf(static_cast<std::size_t>(block));
  // Settle at the first revolutions, so the clip starts at its pitch.
  in.rpm = static_cast<float>(from);
  // Half a second is rendered and thrown away; the synth keeps its state, so the kept part follows
  // on from it.
  for (int i = 0; i < rate / 2; i += block) synth.render(in, buf.data(), block);
  std::vector<double> x;
  x.reserve(total);
  while (x.size() < total) {
    // Beyond `length` t stays at 1, so the loop tail is rendered at toRPM. Halfway through a clip
    // from 900 to 3000 rpm, t = 0.5 gives 1950.
    const double t = std::min(1.0, static_cast<double>(x.size()) / static_cast<double>(length));
    in.rpm = static_cast<float>(from + (to - from) * t);
    synth.render(in, buf.data(), block);
    for (float v : buf) x.push_back(v);
  }
  // Whole blocks may overshoot the total, so the surplus is cut before loopSeam measures the tail.
  x.resize(total);
  if (loop > 0) x = loopSeam(std::move(x), length, loop, rate);
  x.resize(length);
  // The fade counts back from the end: i = 0 is the last sample and is multiplied by 0, so the
  // clip ends in exact silence. It comes after the seam so that it works on the final length.
  if (const double fade = r.num("fadeOut", 0); fade > 0) {
    const std::size_t n = std::min(length, static_cast<std::size_t>(fade * rate));
    for (std::size_t i = 0; i < n; ++i)
      x[length - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
  }
  return x;
}

std::vector<double> noise(const Recipe& r, int rate) {
  const std::size_t length = static_cast<std::size_t>(r.num("seconds", 1) * rate);
  const double loop = r.num("loop", 0), k = r.num("lowpass", 0.3), level = r.num("level", 0.5);
  Noise n(static_cast<std::uint32_t>(r.num("seed", 1)));
  std::vector<double> x(length + static_cast<std::size_t>(loop * rate));
  double y = 0, wobble = 0;
  for (auto& v : x) {
    // A one-pole low-pass: y moves the fraction k towards each new random value. A k of 1 leaves
    // the noise as it is; a smaller k makes it duller.
    y += (n.next() - y) * k;
    // The second draw per sample feeds a far slower filter, whose output moves the loudness around
    // 0.8; a wobble of 0.05 gives a gain of 0.9.
    wobble += (n.next() - wobble) * 0.001;  // slow grind in the scrape
    v = y * level * (0.8 + 2 * wobble);
  }
  return loopSeam(std::move(x), length, loop, rate);
}

// A decaying low sine gives the body and a shorter burst of filtered noise gives the impact.
std::vector<double> thud(const Recipe& r, int rate) {
  const std::size_t length = static_cast<std::size_t>(r.num("seconds", 0.3) * rate);
  const double hz = r.num("hz", 70), level = r.num("level", 0.8);
  Noise n(static_cast<std::uint32_t>(r.num("seed", 1)));
  std::vector<double> x(length);
  double phase = 0, y = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The phase is summed step by step because the pitch changes; computing it from the current
    // pitch times t would bend the wave wrongly. At the default 70 Hz it starts at 105 Hz and
    // settles towards 70.
    phase += 2 * kPi * hz * (1 + 0.5 * std::exp(-t * 40)) / rate;  // the pitch falls as it lands
    y += (n.next() - y) * 0.2;
    // A 2 ms rise from 0 avoids a click at the start.
    const double attack = std::min(1.0, t / 0.002);
    x[i] = level * attack * (std::sin(phase) * std::exp(-t * 18) + 0.4 * y * std::exp(-t * 60));
  }
  return x;
}

std::vector<double> blip(const Recipe& r, int rate) {
  const std::size_t length = static_cast<std::size_t>(r.num("seconds", 0.04) * rate);
  const double hz = r.num("hz", 1000), level = r.num("level", 0.5);
  std::vector<double> x(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(length);
    // The half sine over the clip's length starts at 0, peaks in the middle and returns almost to
    // 0, so neither end clicks.
    x[i] = level * std::sin(kPi * u) * std::sin(2 * kPi * hz * static_cast<double>(i) / rate);
  }
  return x;
}

// Sounds all the numbers in the "hz" list together. Other entries are skipped, and without any
// number the clip is silent.
std::vector<double> horn(const Recipe& r, int rate) {
  const std::size_t length = static_cast<std::size_t>(r.num("seconds", 0.6) * rate);
  const double level = r.num("level", 0.5);
  std::vector<double> tones;
  if (auto it = r.j.find("hz"); it != r.j.end() && it->is_array())
    for (auto& v : *it)
      if (v.is_number()) tones.push_back(v.get<double>());
  std::vector<double> x(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The smallest of the three wins: a 20 ms rise, full level, then a 30 ms fall.
    const double env = std::min({1.0, t / 0.02, (static_cast<double>(length - i) / rate) / 0.03});
    double v = 0;
    // Each tone is its fundamental with weaker third and fifth harmonics.
    for (double hz : tones)
      v += std::sin(2 * kPi * hz * t) + 0.35 * std::sin(6 * kPi * hz * t) +
           0.2 * std::sin(10 * kPi * hz * t);
    // Dividing by the number of tones keeps a chord from growing louder with each one added; the
    // floor of 1 avoids dividing by zero for an empty list.
    x[i] = level * env * v / std::max<std::size_t>(tones.size(), 1) / 1.3;
  }
  return x;
}

// Note 69 is 440 Hz and every 12 notes double the pitch, so the default root 57 is 220 Hz.
double midiHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// A soft saw of a few harmonics under an envelope, added into x from sample `at`.
void note(std::vector<double>& x, std::size_t at, double hz, double seconds, double level,
          int rate) {
  // `at` must not lie beyond the end of x, or the unsigned subtraction wraps. A note that would
  // run past the end is cut short.
  const std::size_t n = std::min(x.size() - at, static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    // A 10 ms attack, a decay to about 5% over `seconds`, and a 20 ms release measured from the
    // real end, so that a shortened note also ends softly.
    const double env = std::min(1.0, t / 0.01) * std::exp(-t * 3 / seconds) *
                       std::min(1.0, (static_cast<double>(n - i) / rate) / 0.02);
    double v = 0;
    for (int k = 1; k <= 4; ++k) v += std::sin(2 * kPi * hz * k * t) / k;
    x[at + i] += level * env * v;
  }
}

// Adds pad, bass, arpeggio, kick and ticks into one buffer bar by bar, then scales the sum. The
// length comes from bpm and bars; "seconds" is not used.
std::vector<double> music(const Recipe& r, int rate) {
  const double bpm = r.num("bpm", 120), root = r.num("root", 57), level = r.num("level", 0.45);
  const int bars = static_cast<int>(r.num("bars", 4));
  std::vector<int> chords;
  if (auto it = r.j.find("chords"); it != r.j.end() && it->is_array())
    for (auto& v : *it)
      if (v.is_number_integer()) chords.push_back(v.get<int>());
  if (chords.empty()) chords.push_back(0);
  const double beat = 60 / bpm;
  // Rounding the beat down to whole samples once keeps all bars equally long and all layers on the
  // same grid. At 120 bpm and 24000 a beat is 12000 samples and a bar 48000.
  const std::size_t perBeat = static_cast<std::size_t>(beat * rate);
  std::vector<double> x(perBeat * 4 * static_cast<std::size_t>(bars));
  Noise n(static_cast<std::uint32_t>(r.num("seed", 1)));
  const int triad[] = {0, 4, 7};
  for (int bar = 0; bar < bars; ++bar) {
    // Chords are semitone offsets from the root and start over when the bars outnumber them: two
    // chords over four bars play first, second, first, second.
    const double chord = root + chords[static_cast<std::size_t>(bar) % chords.size()];
    const std::size_t start = static_cast<std::size_t>(bar) * 4 * perBeat;
    for (int t : triad) note(x, start, midiHz(chord + t), beat * 4, 0.08, rate);  // the pad
    for (int b = 0; b < 4; ++b) {
      const std::size_t at = start + static_cast<std::size_t>(b) * perBeat;
      note(x, at, midiHz(chord - 12), beat * 0.9, 0.25, rate);  // bass on the beat
      for (int e = 0; e < 2; ++e) {  // an arpeggio in eighths, drawn from the triad
        // The draw is scaled to 0 up to just below 3 and cut to 0, 1 or 2; a draw of 0.2 gives 1.8
        // and picks index 1.
        const int pick = static_cast<int>((n.next() + 1) * 1.5) % 3;
        note(x, at + static_cast<std::size_t>(e) * perBeat / 2, midiHz(chord + 12 + triad[pick]),
             beat * 0.45, 0.12, rate);
      }
      // Kick on the beat, a tick of noise off it.
      for (std::size_t i = 0; i < perBeat / 4 && at + i < x.size(); ++i) {
        // The exponential in the sine starts the kick near 110 Hz and lets it settle at 55.
        const double t = static_cast<double>(i) / rate;
        x[at + i] +=
            0.35 * std::sin(2 * kPi * 55 * t * (1 + std::exp(-t * 30))) * std::exp(-t * 25);
      }
      const std::size_t off = at + perBeat / 2;
      for (std::size_t i = 0; i < perBeat / 16 && off + i < x.size(); ++i)
        x[off + i] += 0.08 * n.next() * std::exp(-static_cast<double>(i) / rate * 200);
    }
  }
  // Scaling by the peak makes the loudest sample exactly `level`: a peak of 1.8 at level 0.45
  // multiplies everything by 0.25. The tiny floor avoids a division by zero when the sum is
  // silent.
  const double peak = std::max(
      1e-9, std::abs(*std::max_element(
                x.begin(), x.end(), [](double a, double b) { return std::abs(a) < std::abs(b); })));
  for (auto& v : x) v *= level / peak;
  return x;
}

}  // namespace

Result<std::map<std::string, Clip>> generate(std::string_view recipesJson) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
  // turns into an error.
  json doc = json::parse(recipesJson, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{"the recipes are not a JSON object"};
  const int rate = doc.value("rate", 24000);
  if (rate < 8000 || rate > 96000) return Error{"'rate': expected 8000 ... 96000 samples a second"};
  auto clips = doc.find("clips");
  if (clips == doc.end() || !clips->is_array()) return Error{"'clips': expected a list"};
  std::map<std::string, Clip> out;
  for (const json& c : *clips) {
    if (!c.is_object() || !c.contains("path") || !c["path"].is_string())
      return Error{"'clips': every clip needs a \"path\""};
    Recipe r{c, c["path"].get<std::string>()};
    // The path is later joined to the content root, so it must begin with sound/ and contain no
    // "..", not even inside a name.
    if (r.path.find("..") != std::string::npos || !r.path.starts_with("sound/") ||
        !r.path.ends_with(".wav"))
      return Error{"'" + r.path + "': a clip's path is sound/....wav"};
    // A missing "seconds" counts as 1 here, though a kind may then use its own default, such as
    // 0.3 for a thud.
    if (const double s = r.num("seconds", 1); !(s > 0 && s <= 30))
      return Error{"'" + r.path + "': 'seconds' must be above 0 and at most 30"};
    const std::string kind = c.value("kind", "");
    std::vector<double> x;
    if (kind == "engine")
      x = engine(r, rate);
    else if (kind == "noise")
      x = noise(r, rate);
    else if (kind == "thud")
      x = thud(r, rate);
    else if (kind == "blip")
      x = blip(r, rate);
    else if (kind == "horn")
      x = horn(r, rate);
    else if (kind == "music")
      x = music(r, rate);
    else
      return Error{"'" + r.path + "': unknown kind \"" + kind + "\""};
    Clip clip;
    clip.sampleRate = rate;
    clip.samples.reserve(x.size());
    // Clamping first keeps peaks from overflowing 16 bits: 1.2 becomes 32767 and -1.2 becomes
    // -32767.
    for (double v : x)
      clip.samples.push_back(
          static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
    // If two recipes share a path, the later one replaces the earlier.
    out[r.path] = std::move(clip);
  }
  return out;
}

}  // namespace motorua::soundgen
