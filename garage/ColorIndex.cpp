/*
 * Sends red, green and blue in the order they are read back; the index is never put on the wire.
 */
#include "garage/ColorIndex.h"

namespace motorua {

void ColorIndex::write(wire::Writer& w) const {
  w.f32(r);
  w.f32(g);
  w.f32(b);
}

Result<ColorIndex> ColorIndex::read(wire::Reader& in) {
  ColorIndex c;
  c.r = in.f32();
  c.g = in.f32();
  c.b = in.f32();
  if (!in.ok()) return Error{std::string("colour record refused: ") + in.why()};
  return c;
}

}  // namespace motorua
