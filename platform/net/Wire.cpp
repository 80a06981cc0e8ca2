/*
 * Turns numbers, texts, tagged values and rotations into bytes and back. Writer appends to a
 * growing buffer, and Reader walks the packet with a pointer, so both sides must use the same
 * calls in the same order. Fixed-width numbers go low byte first, counts and integers as varints.
 * A Reader failure sticks and keeps its first reason, so a caller can read several fields and
 * check ok() once before using them.
 */
#include "platform/net/Wire.h"

#include <bit>
#include <cmath>

#include "platform/math/Utf8.h"

namespace motorua::wire {

// ---- writer ----

void Writer::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void Writer::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. A
// 64-bit value takes at most ten bytes.
void Writer::varint(std::uint64_t v) {
  while (v >= 0x80) {
    u8(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  u8(static_cast<std::uint8_t>(v));
}

void Writer::f32(float v) {
  u32(std::bit_cast<std::uint32_t>(v));
}

void Writer::text(std::string_view s) {
  varint(s.size());
  buf_.insert(buf_.end(), s.begin(), s.end());
}

// `kind` selects the field and v.kind is ignored. The kind itself isn't written, so the reader
// must learn it elsewhere. The bytes match those of the put() overload for the same type, which
// lets either one feed Reader::value.
void Writer::value(Kind kind, const Value& v) {
  switch (kind) {
    case Kind::Bool:
      u8(v.b ? 1 : 0);
      break;
    case Kind::Int:
      put(static_cast<int>(v.i));
      break;
    case Kind::Float:
      f32(v.f[0]);
      break;
    case Kind::Vec3:
      for (int i = 0; i < 3; ++i) f32(v.f[i]);
      break;
    case Kind::Color:
      for (int i = 0; i < 4; ++i) f32(v.f[i]);
      break;
    case Kind::Text32:
    case Kind::Text512:
      text(v.text);
      break;
    case Kind::U64:
      varint(v.u);
      break;
  }
}

void Writer::put(bool v) {
  u8(v ? 1 : 0);
}
void Writer::put(int v) {
  // Zigzag, so small negative numbers stay short.
  std::uint32_t u = static_cast<std::uint32_t>(v);
  // -1 becomes 1, 1 becomes 2 and -64 becomes 127, still one byte. The shift is done unsigned so
  // that it can't overflow, and the result always fits 32 bits.
  varint((u << 1) ^ (v < 0 ? 0xffffffffu : 0u));
}
void Writer::put(float v) {
  f32(v);
}
void Writer::put(Vec3 v) {
  f32(v.x);
  f32(v.y);
  f32(v.z);
}
void Writer::put(Color v) {
  f32(v.r);
  f32(v.g);
  f32(v.b);
  f32(v.a);
}
void Writer::put(const FixedString32& v) {
  text(v.view());
}
void Writer::put(const FixedString512& v) {
  text(v.view());
}
void Writer::put(std::uint64_t v) {
  varint(v);
}

// ---- reader ----

std::uint8_t Reader::u8() {
  if (failed_) return 0;
  if (p_ == end_) {
    fail("truncated");
    return 0;
  }
  return *p_++;
}

std::uint16_t Reader::u16() {
  // Two statements, because the operands of a single `|` could be evaluated in either order and
  // swap the bytes.
  std::uint16_t lo = u8();
  std::uint16_t hi = u8();
  return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t Reader::u32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(u8()) << (8 * i);
  return v;
}

std::uint64_t Reader::varint() {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    std::uint8_t b = u8();
    if (failed_) return 0;
    // Nine bytes fill 63 bits, so the tenth may carry only bit 63. Anything above 1 would overflow
    // or continue past the limit.
    if (shift == 63 && b > 1) break;
    v |= std::uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  fail("varint too long");
  return 0;
}

// Keeps only the pointer `what` as the reason, so it must outlive the reader; a literal does.
std::uint64_t Reader::count(std::uint64_t max, const char* what) {
  std::uint64_t v = varint();
  if (v > max) {
    fail(what);
    return 0;
  }
  return v;
}

float Reader::f32() {
  float f = std::bit_cast<float>(u32());
  if (!std::isfinite(f)) {
    fail("non-finite number");
    return 0;
  }
  return f;
}

std::string_view Reader::text(std::size_t maxBytes, bool utf8) {
  std::uint64_t n = count(maxBytes, "text over capacity");
  if (failed_) return {};
  // Compares with the bytes left instead of advancing first, so p_ never passes end_.
  if (std::size_t(end_ - p_) < n) {
    fail("truncated");
    return {};
  }
  std::string_view s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  if (utf8 && !isValidUtf8(s)) {
    fail("invalid UTF-8");
    return {};
  }
  return s;
}

Value Reader::value(Kind kind) {
  Value v;
  v.kind = kind;
  switch (kind) {
    case Kind::Bool: {
      std::uint8_t b = u8();
      if (b > 1) fail("bad bool");
      v.b = b == 1;
      break;
    }
    case Kind::Int: {
      std::uint64_t z = varint();
      if (z > 0xffffffffu) fail("int out of range");
      std::uint32_t u = static_cast<std::uint32_t>(z);
      // Undoes the zigzag: 1 gives -1, 2 gives 1 and 3 gives -2.
      v.i = static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1)));
      break;
    }
    case Kind::Float:
      v.f[0] = f32();
      break;
    case Kind::Vec3:
      for (int i = 0; i < 3; ++i) v.f[i] = f32();
      break;
    case Kind::Color:
      for (int i = 0; i < 4; ++i) v.f[i] = f32();
      break;
    case Kind::Text32:
      v.text = text(kText32Capacity, true);
      break;
    case Kind::Text512:
      v.text = text(kText512Capacity, true);
      break;
    case Kind::U64:
      v.u = varint();
      break;
  }
  return v;
}

Vec3 Reader::vec3() {
  Vec3 v;
  v.x = f32();
  v.y = f32();
  v.z = f32();
  return v;
}

Quat Reader::quat() {
  Quat q;
  q.x = f32();
  q.y = f32();
  q.z = f32();
  q.w = f32();
  float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Finite components can still square to infinity, and the negated comparison also catches NaN.
  if (!(n > 1e-6f) || !std::isfinite(n)) {
    fail("bad rotation");
    return Quat::identity();
  }
  return q.normalized();
}

// ---- rotations ----

namespace {
constexpr float kRotRange = 0.70710678f;  // the three smaller components lie within ±1/√2
// Serves as the scale of a 10-bit component and as the mask that extracts it.
constexpr std::uint32_t kRotMax = 1023;
}  // namespace

// Bits 30 and 31 hold the index of the dropped component; the others follow in x, y, z, w order at
// bits 20, 10 and 0. Identity drops w and stores 512 three times, since 511.5 rounds up, so it
// comes back with about 0.0007 in x, y and z.
std::uint32_t packRotation(Quat q) {
  float c[4] = {q.x, q.y, q.z, q.w};
  int big = 0;
  for (int i = 1; i < 4; ++i)
    if (std::fabs(c[i]) > std::fabs(c[big])) big = i;
  // q and -q are the same rotation, so flipping the signs makes the dropped component positive and
  // its sign needn't be sent.
  float sign = c[big] < 0 ? -1.f : 1.f;
  std::uint32_t bits = std::uint32_t(big) << 30;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == big) continue;
    float t = (c[i] * sign / kRotRange + 1.f) * 0.5f;  // 0 ... 1
    // Without the clamp, a component slightly out of range would spill into its neighbour's bits.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    bits |= std::uint32_t(std::lround(t * kRotMax)) << shift;
    shift -= 10;
  }
  return bits;
}

std::optional<Quat> unpackRotation(std::uint32_t bits) {
  int big = int(bits >> 30);
  float c[4];
  float sum = 0;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == big) continue;
    float t = float((bits >> shift) & kRotMax) / kRotMax;
    c[i] = (t * 2.f - 1.f) * kRotRange;
    sum += c[i] * c[i];
    shift -= 10;
  }
  // Three components of a unit quaternion can't sum past 1 (allow for rounding).
  if (sum > 1.01f) return std::nullopt;
  // Rounding can leave `sum` just above 1, where the square root would give NaN; normalising then
  // restores unit length.
  c[big] = std::sqrt(std::fmax(0.f, 1.f - sum));
  return Quat{c[0], c[1], c[2], c[3]}.normalized();
}

}  // namespace motorua::wire
