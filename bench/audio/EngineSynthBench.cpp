// CPU time of the engine voice: one second of audio at 48 kHz per iteration, rendered in the
// mixing thread's buffer size, for one bike and for a full room of eight. The revolutions sweep
// up and down with the throttle and the limiter on, so every part of the voice runs.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/EngineSynth.h"

namespace motorua {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;

void renderSecond(std::vector<EngineSynth>& voices, std::vector<float>& out, int& frame) {
  for (int done = 0; done < kRate; done += kBuffer, ++frame) {
    EngineInputs in;
    const int t = frame % 400;  // about 4 s up, 4 s down
    in.rpm = 900 + 6100 * static_cast<float>(t < 200 ? t : 400 - t) / 200;
    in.gasPedal = t < 200;
    in.speed = in.rpm / 40;
    in.maxSpeed = 250;
    in.useLimiter = true;
    in.crackle = true;
    in.shifting = frame % 50 < 3;
    in.gain = 0.8f;
    for (auto& v : voices) v.render(in, out.data(), kBuffer);
  }
}

void BM_EngineVoiceSecond(benchmark::State& state) {
  std::vector<EngineSynth> voices;
  for (int i = 0; i < state.range(0); ++i) voices.emplace_back(kRate, 11 + i);
  std::vector<float> out(kBuffer);
  int frame = 0;
  for (auto _ : state) {
    renderSecond(voices, out, frame);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bikes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EngineVoiceSecond)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
