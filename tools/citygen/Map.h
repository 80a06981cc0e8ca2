#pragma once
// The city's blocks, and the top-down map drawn from them.

#include <string>
#include <vector>

#include "tools/citygen/Params.h"
#include "tools/citygen/Shapes.h"

namespace motorua::citygen {

enum class BlockKind { Buildings, Square, Sunken, Station };

struct Block {
  int i = 0, j = 0;  // between roads i, i + 1 along x and j, j + 1 along z
  Rect rect{};       // kerb to kerb
  BlockKind kind = BlockKind::Buildings;
  Rect forecourt{};  // stations: the part at road level
  std::vector<Rect> keepClear;
};

/// The city seen from above, north up, as a PNG: roads, the blocks by kind, and what lies
/// around.
std::string mapImage(const Params& p, const std::vector<Block>& blocks);

}  // namespace motorua::citygen
