// Feeds arbitrary packets to the wire decoder. Whatever it accepts must encode back to a packet
// that decodes to the same values.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/net/Wire.h"

using namespace motorua::wire;

namespace {

bool sameValue(const Value& a, const Value& b) {
  return a.kind == b.kind && a.b == b.b && a.i == b.i && a.u == b.u && a.text == b.text &&
         std::memcmp(a.f, b.f, sizeof a.f) == 0;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// A decoded position is exact in either form (fixed-point steps are floats), so it survives
// being encoded again bit for bit.
void checkSamples(const Message& a, const Message& b) {
  check(b.samples.size() == a.samples.size());
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    check(b.samples[i].netId == a.samples[i].netId && b.samples[i].seq == a.samples[i].seq &&
          std::memcmp(&b.samples[i].position, &a.samples[i].position,
                      sizeof(a.samples[i].position)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Message m, again;
  static Writer w;
  if (!m.decode({data, size})) return 0;
  w.clear();
  switch (m.type) {
    case MsgType::Vars:
    case MsgType::Update: {
      VarsBuilder b;
      b.begin();
      for (auto& e : m.entries)
        b.entry(e.netId, e.behaviour, e.var, e.value.kind).value(e.value.kind, e.value);
      b.finish(w, m.samples);
      check(again.decode(w.bytes()).ok());
      check(again.type == m.type);
      checkSamples(m, again);
      check(again.entries.size() == m.entries.size());
      for (std::size_t i = 0; i < m.entries.size(); ++i) {
        check(again.entries[i].netId == m.entries[i].netId);
        check(again.entries[i].behaviour == m.entries[i].behaviour);
        check(again.entries[i].var == m.entries[i].var);
        check(sameValue(again.entries[i].value, m.entries[i].value));
      }
      break;
    }
    case MsgType::Spawn: {
      SpawnBuilder b;
      b.begin(m.spawn);
      for (auto& e : m.spawn.values)
        b.value(e.behaviour, e.var, e.value.kind).value(e.value.kind, e.value);
      b.finish(w);
      check(again.decode(w.bytes()).ok());
      check(again.spawn.netId == m.spawn.netId && again.spawn.owner == m.spawn.owner);
      check(again.spawn.templateId == m.spawn.templateId && again.spawn.sceneId == m.spawn.sceneId);
      check(again.spawn.values.size() == m.spawn.values.size());
      for (std::size_t i = 0; i < m.spawn.values.size(); ++i)
        check(sameValue(again.spawn.values[i].value, m.spawn.values[i].value));
      break;
    }
    case MsgType::Transforms:
      encodeTransforms(w, m.samples);
      check(again.decode(w.bytes()).ok());
      checkSamples(m, again);
      break;
    default:
      break;
  }
  return 0;
}
