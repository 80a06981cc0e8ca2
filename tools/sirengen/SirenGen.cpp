#include "tools/sirengen/SirenGen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace motorua::sirengen {

namespace {

using json = nlohmann::json;

/// A sine from plain arithmetic (no library call), so every platform makes the same samples.
/// `phase` in turns, any value.
double wave(double phase) {
  double x = phase - static_cast<double>(static_cast<long long>(phase));
  if (x < 0) x += 1;
  double t = x < 0.5 ? 4 * x - 1 : 3 - 4 * x;  // -1 ... 1 triangle
  // Smoothed into a near-sine: the odd polynomial matching a sine's shape on -1 ... 1.
  return 1.5 * t - 0.5 * t * t * t;
}

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string wav(const std::vector<std::int16_t>& samples, int rate) {
  std::string out = "RIFF";
  auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  put32(out, 36 + bytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, static_cast<std::uint32_t>(rate));
  put32(out, static_cast<std::uint32_t>(rate * 2));
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, bytes);
  for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

struct Siren {
  std::string file;
  double low = 0, high = 0;  // Hz
  double sweep = 0;          // seconds from low to high and back
  int sweeps = 0;            // in one loop
  double level = 0;          // 0 ... 1
};

}  // namespace

Result<Files> generate(const std::string& paramsJson) {
  json p = json::parse(paramsJson, nullptr, false);
  if (p.is_discarded() || !p.is_object()) return Error{"not a JSON object"};
  auto rateIt = p.find("sampleRate");
  if (rateIt == p.end() || !rateIt->is_number_integer() || *rateIt < 8000 || *rateIt > 96000)
    return Error{"'sampleRate' must be a whole number in 8000 ... 96000"};
  int rate = rateIt->get<int>();
  auto list = p.find("sirens");
  if (list == p.end() || !list->is_array() || list->empty())
    return Error{"'sirens' must be a list of sirens"};
  Files files;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& s = (*list)[i];
    std::string where = "'sirens[" + std::to_string(i) + "]";
    auto num = [&](const char* key, double lo, double hi, double& out) -> bool {
      auto it = s.find(key);
      if (it == s.end() || !it->is_number() || *it < lo || *it > hi) return false;
      out = it->get<double>();
      return true;
    };
    Siren sr;
    double sweeps = 0;
    if (!s.is_object() || !s.contains("file") || !s["file"].is_string())
      return Error{where + ".file' must be a path below the content root"};
    sr.file = s["file"].get<std::string>();
    if (!num("low", 50, 5000, sr.low) || !num("high", sr.low, 5000, sr.high))
      return Error{where + ".low' and '.high' must be pitches in 50 ... 5000 Hz, low first"};
    if (!num("sweep", 0.05, 10, sr.sweep)) return Error{where + ".sweep' must be 0.05 ... 10 s"};
    if (!num("sweeps", 1, 20, sweeps)) return Error{where + ".sweeps' must be 1 ... 20"};
    if (!num("level", 0, 1, sr.level)) return Error{where + ".level' must be 0 ... 1"};
    sr.sweeps = static_cast<int>(sweeps);

    // The pitch rises and falls along a triangle; the phase is the running sum of the pitch,
    // and each sweep is trimmed to a whole number of cycles so the loop joins without a click.
    auto n = static_cast<size_t>(sr.sweep * rate) * static_cast<size_t>(sr.sweeps);
    std::vector<double> phase(n + 1);
    for (size_t k = 0; k < n; ++k) {
      double u = static_cast<double>(k % static_cast<size_t>(sr.sweep * rate)) / (sr.sweep * rate);
      double tri = u < 0.5 ? 2 * u : 2 - 2 * u;
      phase[k + 1] = phase[k] + (sr.low + (sr.high - sr.low) * tri) / rate;
    }
    double cycles = static_cast<double>(static_cast<long long>(phase[n] + 0.5));
    double stretch = phase[n] > 0 ? cycles / phase[n] : 1;
    std::vector<std::int16_t> samples(n);
    for (size_t k = 0; k < n; ++k)
      samples[k] = static_cast<std::int16_t>(wave(phase[k] * stretch) * sr.level * 32767);
    files[sr.file] = wav(samples, rate);
  }
  return files;
}

}  // namespace motorua::sirengen
