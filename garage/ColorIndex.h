#pragma once
// A colour record that travels as three 32-bit floats (red, green, blue; 12 bytes). Two records
// are the same colour entry when their indices match, whatever their colours; the index stays
// on the device that made it.

#include "platform/core/Result.h"
#include "platform/net/Wire.h"

namespace motorua {

struct ColorIndex {
  float r = 0, g = 0, b = 0;
  int index = 0;

  ColorIndex() = default;
  ColorIndex(float r_, float g_, float b_, int index_) : r(r_), g(g_), b(b_), index(index_) {}

  bool operator==(const ColorIndex& o) const { return index == o.index; }

  static constexpr int kWireSize = 12;
  void write(wire::Writer& w) const;
  /// The colour read back with index 0; refused when short or not finite.
  static Result<ColorIndex> read(wire::Reader& in);
};

}  // namespace motorua
