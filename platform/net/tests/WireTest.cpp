// The wire format: round trips, and refusal of everything malformed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "platform/net/Wire.h"

namespace motorua::wire {
namespace {

// Encodes network messages with the real writers and builders, then checks that Message::decode
// gives the same contents back or refuses the bytes with an exact reason. The helpers at the top
// each return one complete valid message, and both the round-trip and the truncation tests use
// them. Malformed input is mostly written by hand with Writer, field by field, so those cases also
// pin down the byte layout. The tests reuse one Message for many decodes, so results left from an
// earlier message must not show in a later one. The last tests measure the precision of packed
// positions and rotations and the ordering of sequence numbers.
std::vector<std::uint8_t> bytesOf(const Writer& w) {
  return {w.bytes().begin(), w.bytes().end()};
}

Spawn sampleSpawn() {
  Spawn s;
  s.netId = 12;
  s.owner = 3;
  s.playerObject = true;
  s.templateId = "bike";
  s.position = {1, 2, 3};
  s.rotation = Quat::euler(10, 20, 30);
  return s;
}

// Values span three behaviours and four kinds, so a decoder that loses track of one value's length
// misreads those after it.
std::vector<std::uint8_t> spawnBytes() {
  Spawn s = sampleSpawn();
  SpawnBuilder b;
  b.begin(s);
  b.value(0, 0, Kind::Bool).put(true);
  b.value(0, 1, Kind::Int).put(-5);
  b.value(1, 2, Kind::Text32).put(FixedString32("Ana"));
  b.value(2, 0, Kind::Color).put(Color{0.1f, 0.2f, 0.3f, 1});
  Writer w;
  b.finish(w);
  return bytesOf(w);
}

// The order is deliberately untidy: object 5 comes back after object 9, and behaviour 0 comes back
// after behaviour 1. A builder that gathered equal ids to save bytes would change the order of the
// entries, which the round-trip test compares.
std::vector<std::uint8_t> varsBytes() {
  VarsBuilder b;
  b.begin();
  b.entry(5, 0, 1, Kind::Float).put(2.5f);
  b.entry(5, 0, 4, Kind::Float).put(-1.f);
  b.entry(5, 1, 0, Kind::Vec3).put(Vec3{1, 2, 3});
  b.entry(5, 0, 3, Kind::Bool).put(true);
  b.entry(9, 0, 0, Kind::Text512).put(FixedString512("olá"));
  b.entry(5, 0, 2, Kind::Int).put(7);
  Writer w;
  b.finish(w);
  return bytesOf(w);
}

// The last header argument is the argument count and must match the three kind and value pairs
// written by hand below it. 1 << 40 does not fit in 32 bits, so it shows that U64 keeps its full
// width.
std::vector<std::uint8_t> callBytes() {
  Writer w;
  encodeCallHeader(w, 4, 1, 0, 3);
  w.u8(std::uint8_t(Kind::U64));
  w.put(std::uint64_t(1) << 40);
  w.u8(std::uint8_t(Kind::Int));
  w.put(-2);
  w.u8(std::uint8_t(Kind::Int));
  w.put(1);
  return bytesOf(w);
}

std::vector<std::uint8_t> transformBytes() {
  TransformSample s[2] = {{3, {1, 2, 3}, Quat::euler(0, 90, 0)}, {4, {-5, 0, 9}, Quat::identity()}};
  Writer w;
  encodeTransforms(w, s);
  return bytesOf(w);
}

/// A tick's update: a pose near the origin, one far away, and two values.
std::vector<std::uint8_t> updateBytes() {
  // The first sample carries 65535, the largest 16-bit sequence number. The second has x = -20000,
  // too far out for fixed point, so both position forms travel in one message.
  TransformSample s[2] = {{3, {12.3456f, -0.3f, 800.f}, Quat::euler(0, 45, 5), 65535},
                          {4, {-20000.f, 1.f, 3.25f}, Quat::identity(), 7}};
  VarsBuilder b;
  b.begin();
  b.entry(3, 0, 1, Kind::Float).put(0.25f);
  b.entry(3, 0, 2, Kind::Bool).put(true);
  Writer w;
  b.finish(w, s);
  return bytesOf(w);
}

TEST(Wire, MessagesRoundTrip) {
  Message m;
  auto s = spawnBytes();
  ASSERT_EQ(m.decode(s).error(), "");
  EXPECT_EQ(m.spawn.netId, 12u);
  EXPECT_EQ(m.spawn.owner, 3u);
  EXPECT_TRUE(m.spawn.playerObject);
  EXPECT_EQ(m.spawn.templateId, "bike");
  // This bound is far tighter than the 0.2 degrees allowed for poses below, so a spawn's rotation
  // can't go through the coarser 32-bit packing.
  EXPECT_LT(angle(m.spawn.rotation, Quat::euler(10, 20, 30)), 1e-3f);
  // Sizes are asserted rather than expected, because the lines after index into the vector and
  // must not run when it is short.
  ASSERT_EQ(m.spawn.values.size(), 4u);
  EXPECT_EQ(m.spawn.values[1].value.i, -5);
  EXPECT_EQ(m.spawn.values[2].value.text, "Ana");
  EXPECT_EQ(m.spawn.values[2].behaviour, 1u);
  EXPECT_EQ(m.spawn.values[2].var, 2u);

  auto v = varsBytes();
  ASSERT_EQ(m.decode(v).error(), "");
  // Write order survives, object runs and component groups included.
  struct Key {
    std::uint32_t netId, behaviour, var;
    // The defaulted comparison lets the whole key list be checked at once, order and length
    // together.
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  for (auto& e : m.entries) keys.push_back({e.netId, e.behaviour, e.var});
  EXPECT_EQ(keys,
            (std::vector<Key>{{5, 0, 1}, {5, 0, 4}, {5, 1, 0}, {5, 0, 3}, {9, 0, 0}, {5, 0, 2}}));
  ASSERT_EQ(m.entries.size(), 6u);
  EXPECT_EQ(m.entries[0].value.f[0], 2.5f);
  EXPECT_EQ(m.entries[1].value.f[0], -1.f);
  EXPECT_EQ(m.entries[2].value.f[2], 3.f);
  EXPECT_TRUE(m.entries[3].value.b);
  EXPECT_EQ(m.entries[4].value.text, "olá");
  EXPECT_EQ(m.entries[5].value.i, 7);

  auto c = callBytes();
  ASSERT_EQ(m.decode(c).error(), "");
  ASSERT_EQ(m.call.args.size(), 3u);
  EXPECT_EQ(m.call.args[0].u, std::uint64_t(1) << 40);
  EXPECT_EQ(m.call.args[1].i, -2);

  auto t = transformBytes();
  ASSERT_EQ(m.decode(t).error(), "");
  ASSERT_EQ(m.samples.size(), 2u);
  EXPECT_EQ(m.samples[1].position.z, 9.f);
  EXPECT_LT(angle(m.samples[0].rotation, Quat::euler(0, 90, 0)), 0.2f);

  auto u = updateBytes();
  ASSERT_EQ(m.decode(u).error(), "");
  EXPECT_EQ(m.type, MsgType::Update);
  ASSERT_EQ(m.samples.size(), 2u);
  EXPECT_EQ(m.samples[0].netId, 3u);
  EXPECT_EQ(m.samples[0].seq, 65535);
  // Fixed point rounds each axis, so this pose is compared with a tolerance; the far pose below
  // travels as floats and is compared exactly.
  EXPECT_LT(distance(m.samples[0].position, {12.3456f, -0.3f, 800.f}), 1e-3f);
  EXPECT_LT(angle(m.samples[0].rotation, Quat::euler(0, 45, 5)), 0.2f);
  EXPECT_EQ(m.samples[1].seq, 7);
  EXPECT_EQ(m.samples[1].position.x, -20000.f) << "beyond the fixed-point range, exact";
  EXPECT_EQ(m.samples[1].position.z, 3.25f);
  ASSERT_EQ(m.entries.size(), 2u);
  EXPECT_EQ(m.entries[0].value.f[0], 0.25f);
  EXPECT_EQ(m.entries[1].var, 2u);
  EXPECT_TRUE(m.entries[1].value.b);
  // Without poses the builder writes a plain variable update.
  VarsBuilder plain;
  plain.begin();
  plain.entry(3, 0, 1, Kind::Float).put(0.25f);
  Writer pw;
  plain.finish(pw, {});
  ASSERT_EQ(m.decode(pw.bytes()).error(), "");
  EXPECT_EQ(m.type, MsgType::Vars);
  // The Update decoded just before left two samples in this same Message, so this also shows that
  // decode clears them.
  EXPECT_TRUE(m.samples.empty());

  Writer w;
  encodeHello(w, "1.2.3");
  ASSERT_EQ(m.decode(w.bytes()).error(), "");
  EXPECT_EQ(m.hello.gameVersion, "1.2.3");
  EXPECT_EQ(m.hello.wireVersion, kWireVersion);
}

TEST(Wire, EveryFuzzSeedDecodes) {
  // Each seed starts the fuzzer inside one message form; a seed the decoder refuses (an old wire
  // version, say) only ever exercises the refusal.
  namespace fs = std::filesystem;
  fs::path seeds = fs::path(MOTORUA_CONTENT_DIR).parent_path() / "fuzz" / "corpus" / "fuzz_wire";
  int count = 0;
  for (const auto& seed : fs::directory_iterator(seeds)) {
    // Binary mode keeps the platform from translating line endings, which would change the
    // message.
    std::ifstream in(seed.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Message m;
    EXPECT_EQ(m.decode(bytes).error(), "") << seed.path().filename();
    ++count;
  }
  // An empty corpus directory would run the loop zero times and pass without testing anything.
  EXPECT_GT(count, 0);
}

TEST(Wire, EveryTruncationIsRefused) {
  Writer hello, welcome, refuse, despawn;
  encodeHello(hello, "0.1.0");
  encodeWelcome(welcome, 300, 30);
  encodeRefuse(refuse, Reason::Full, "the room is full");
  // 70000 needs several bytes, so some of the cuts below fall inside the number and not just
  // between fields.
  encodeDespawn(despawn, 70000);
  std::vector<std::vector<std::uint8_t>> messages = {
      spawnBytes(),   varsBytes(),      callBytes(),     transformBytes(), updateBytes(),
      bytesOf(hello), bytesOf(welcome), bytesOf(refuse), bytesOf(despawn)};
  Message m;
  for (auto& full : messages) {
    // The whole message has to decode first, otherwise the refusals of its prefixes would prove
    // nothing.
    ASSERT_EQ(m.decode(full).error(), "");
    // Runs from the empty prefix to one byte short of the full message. Only failure is checked,
    // since the reason depends on where the cut falls.
    for (std::size_t n = 0; n < full.size(); ++n)
      EXPECT_FALSE(m.decode(std::span(full.data(), n)).ok())
          << "type " << int(full[0]) << " cut to " << n << " of " << full.size();
    // The opposite case: a valid message followed by one more byte. The decoder has to consume its
    // input exactly, not just find a message at the front.
    auto longer = full;
    longer.push_back(0);
    EXPECT_EQ(m.decode(longer).error(), "trailing bytes");
  }
}

TEST(Wire, BadValuesAreRefused) {
  // Wraps one value in an otherwise valid Vars message: one run, one component group, one entry.
  // The frame is written by hand so that writeValue can put in bytes of its choice, and a refusal
  // can then only come from the kind or the value.
  auto oneVar = [](Kind kind, auto&& writeValue) {
    Writer w;
    w.u8(std::uint8_t(MsgType::Vars));
    w.varint(1);  // runs
    w.varint(5);  // object
    w.varint(1);  // component groups
    w.varint(0);  // component
    w.varint(1);  // entries
    w.varint(std::uint8_t(kind));
    writeValue(w);
    return bytesOf(w);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* why;
  };
  // One byte past the 29 that Text32 holds; the 510 used below is likewise one past Text512's 509.
  std::string over(30, 'x');
  // Each case breaks a single rule. "ab\xc3" ends on a lead byte with no continuation, while
  // "\xc0\xaf" spells '/' in two bytes where one is enough. U64 is a valid kind for call
  // arguments, as callBytes() shows, but not for variables.
  Case cases[] = {
      {"NaN float", oneVar(Kind::Float, [&](Writer& w) { w.f32(nan); }), "non-finite number"},
      {"infinite vector",
       oneVar(Kind::Vec3,
              [&](Writer& w) {
                w.put(Vec3{0, inf, 0});
              }),
       "non-finite number"},
      {"NaN colour",
       oneVar(Kind::Color,
              [&](Writer& w) {
                w.put(Color{nan, 0, 0, 1});
              }),
       "non-finite number"},
      {"text over 29 bytes", oneVar(Kind::Text32, [&](Writer& w) { w.text(over); }),
       "text over capacity"},
      {"text over 509 bytes",
       oneVar(Kind::Text512, [&](Writer& w) { w.text(std::string(510, 'y')); }),
       "text over capacity"},
      {"invalid UTF-8", oneVar(Kind::Text32, [&](Writer& w) { w.text("ab\xc3"); }),
       "invalid UTF-8"},
      {"overlong UTF-8", oneVar(Kind::Text32, [&](Writer& w) { w.text("\xc0\xaf"); }),
       "invalid UTF-8"},
      {"bool 2", oneVar(Kind::Bool, [&](Writer& w) { w.u8(2); }), "bad bool"},
      {"int beyond 32 bits", oneVar(Kind::Int, [&](Writer& w) { w.varint(1ull << 33); }),
       "int out of range"},
      {"u64 as a variable", oneVar(Kind::U64, [&](Writer& w) { w.varint(1); }),
       "bad variable kind"},
  };
  Message m;
  // Comparing the reason, not just the failure, catches a case that is refused for some other
  // cause than the one it was written for.
  for (auto& c : cases) EXPECT_EQ(m.decode(c.bytes).error(), c.why) << c.what;

  // Counts past their limits are refused before anything is read or reserved.
  Writer huge;
  huge.u8(std::uint8_t(MsgType::Vars));
  huge.varint(1);
  huge.varint(5);
  huge.varint(1);
  huge.varint(0);
  huge.varint(std::uint64_t(1) << 40);
  EXPECT_EQ(m.decode(huge.bytes()).error(), "too many values");
  // Holds only while nothing decoded earlier into this Message had many entries, since a vector
  // keeps its capacity. Put larger messages after this check or give them their own Message.
  EXPECT_LT(m.entries.capacity(), 64u);
  Writer hugeGroups;
  hugeGroups.u8(std::uint8_t(MsgType::Vars));
  hugeGroups.varint(1);
  hugeGroups.varint(5);
  // A group must hold at least one entry, as the next case shows, so more groups than kMaxEntries
  // can never be valid and the count alone is enough to refuse.
  hugeGroups.varint(kMaxEntries + 1);
  EXPECT_EQ(m.decode(hugeGroups.bytes()).error(), "too many values");
  Writer emptyGroup;
  emptyGroup.u8(std::uint8_t(MsgType::Vars));
  emptyGroup.varint(1);
  emptyGroup.varint(5);
  emptyGroup.varint(1);
  emptyGroup.varint(0);
  emptyGroup.varint(0);
  EXPECT_EQ(m.decode(emptyGroup.bytes()).error(), "empty component group");
  Writer runs;
  runs.u8(std::uint8_t(MsgType::Vars));
  runs.varint(kMaxRuns + 1);
  EXPECT_EQ(m.decode(runs.bytes()).error(), "too many objects");
  Writer tooLong;
  tooLong.u8(std::uint8_t(MsgType::Despawn));
  // A varint carries seven bits per byte, so 64 bits take at most ten bytes. Eleven bytes that all
  // say "more follows" must stop the reader at its limit.
  for (int i = 0; i < 11; ++i) tooLong.u8(0xff);
  EXPECT_EQ(m.decode(tooLong.bytes()).error(), "varint too long");
  std::uint8_t unknown[] = {0xee};
  EXPECT_EQ(m.decode(unknown).error(), "unknown message type");
  EXPECT_EQ(m.decode({}).error(), "empty message");
  Writer badHello;
  badHello.u8(std::uint8_t(MsgType::Hello));
  // Only this field is wrong; the version and text after it are valid, so the refusal must come
  // from here.
  badHello.u32(0x12345678);
  badHello.u16(kWireVersion);
  badHello.text("0.1.0");
  EXPECT_EQ(m.decode(badHello.bytes()).error(), "not our protocol");
  // An update must carry poses (otherwise it is a Vars message); float-form positions must be
  // finite and out of fixed-point reach.
  Writer noPoses;
  noPoses.u8(std::uint8_t(MsgType::Update));
  noPoses.varint(0);
  noPoses.varint(0);
  EXPECT_EQ(m.decode(noPoses.bytes()).error(), "update without transforms");
  Writer nanPose;
  nanPose.u8(std::uint8_t(MsgType::Transforms));
  nanPose.varint(1);
  // The object id sits above a flag bit, and a clear flag means the position follows as three
  // floats: id 5 is written as 10.
  nanPose.varint(std::uint64_t(5) << 1);  // float form
  nanPose.u16(1);
  nanPose.put(Vec3{0, nan, 0});
  nanPose.u32(packRotation(Quat::identity()));
  EXPECT_EQ(m.decode(nanPose.bytes()).error(), "non-finite number");
  Writer floatsInRange;
  floatsInRange.u8(std::uint8_t(MsgType::Transforms));
  floatsInRange.varint(1);
  floatsInRange.varint(std::uint64_t(5) << 1);
  floatsInRange.u16(1);
  // All three coordinates are small enough for fixed point, so the float form is refused even
  // though the numbers are finite. A position thus has one accepted form, chosen by its range.
  floatsInRange.put(Vec3{1e-40f, 2, 3});
  floatsInRange.u32(packRotation(Quat::identity()));
  EXPECT_EQ(m.decode(floatsInRange.bytes()).error(), "position in the wrong form");
  Writer badId;
  badId.u8(std::uint8_t(MsgType::Transforms));
  badId.varint(1);
  // After the flag bit is shifted out this leaves 1 << 32, one more than the largest 32-bit id.
  badId.varint(std::uint64_t(1) << 33);
  EXPECT_EQ(m.decode(badId.bytes()).error(), "object id out of range");
  // A spawn with a zero rotation.
  Spawn s = sampleSpawn();
  // A zero quaternion has no direction to normalise to. The builder writes it as given, so the
  // check under test is the decoder's.
  s.rotation = Quat{0, 0, 0, 0};
  SpawnBuilder b;
  b.begin(s);
  Writer zero;
  b.finish(zero);
  EXPECT_EQ(m.decode(zero.bytes()).error(), "bad rotation");
}

TEST(Wire, PosesKeepHalfAMillimetreInRangeAndExactFloatsBeyond) {
  // A fixed seed makes a failure repeat on the next run.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> near(-8000, 8000);
  Writer w;
  Message m;
  float worst = 0;
  for (int i = 0; i < 2000; ++i) {
    TransformSample s{1, {near(rng), near(rng), near(rng)}, Quat::identity(), 0};
    w.clear();
    encodeTransforms(w, std::span(&s, 1));
    ASSERT_EQ(m.decode(w.bytes()).error(), "");
    // Walks x, y and z as an array from the address of x, which relies on Vec3 holding three
    // adjacent floats in that order.
    for (int a = 0; a < 3; ++a)
      worst = std::max(worst, std::fabs((&m.samples[0].position.x)[a] - (&s.position.x)[a]));
  }
  // Rounding to the nearest step is off by at most half a step; truncating would come close to a
  // whole one and fail here.
  EXPECT_LE(worst, 0.5f * kPositionStep);
  // Each vector is out of range on a different axis, so one far coordinate must be enough to
  // switch the whole position to floats.
  for (Vec3 far : {Vec3{8400.f, 0, 0}, Vec3{0, -1e7f, 0}, Vec3{0, 0, 3e38f}}) {
    TransformSample s{1, far, Quat::identity(), 0};
    w.clear();
    encodeTransforms(w, std::span(&s, 1));
    ASSERT_EQ(m.decode(w.bytes()).error(), "");
    // Compares bits, which is stricter than ==: a zero that came back as -0 would fail.
    EXPECT_EQ(std::memcmp(&m.samples[0].position, &far, sizeof far), 0);
  }
}

TEST(Wire, PoseSequencesCompareAcrossTheWrap) {
  struct Case {
    std::uint16_t seq, last;
    bool newer;
  };
  // What counts is the forward distance modulo 65536. From 65530 to 2 it is 8, so 2 is newer; from
  // 2 to 65530 it is 65528, so 65530 is old. Distances up to 32767 count as newer, while 0 and
  // exactly half the range, 32768, do not.
  for (const Case& c :
       {Case{11, 10, true}, Case{10, 10, false}, Case{9, 10, false}, Case{2, 65530, true},
        Case{65530, 2, false}, Case{32767, 0, true}, Case{32768, 0, false}})
    EXPECT_EQ(seqNewer(c.seq, c.last), c.newer) << c.seq << " after " << c.last;
}

TEST(Wire, PackedRotationsStayWithinAQuarterOfADegree) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> deg(-180, 180);
  float worst = 0;
  for (int i = 0; i < 5000; ++i) {
    Quat q = Quat::euler(deg(rng), deg(rng), deg(rng));
    auto back = unpackRotation(packRotation(q));
    // Unpacking can refuse, so the result is checked before it is dereferenced.
    ASSERT_TRUE(back);
    worst = std::max(worst, angle(q, *back));
  }
  EXPECT_LT(worst, 0.25f);
  // Three components that can't belong to a unit rotation.
  std::uint32_t bad = (3u << 30) | (1023u << 20) | (1023u << 10) | 1023u;
  // Two bits on top and three 10-bit fields at their maximum of 1023. Their squares already add up
  // to more than 1, which leaves no real value for the fourth component.
  EXPECT_FALSE(unpackRotation(bad));
}

}  // namespace
}  // namespace motorua::wire
