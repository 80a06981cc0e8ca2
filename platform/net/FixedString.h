#pragma once
// Fixed-capacity UTF-8 texts for replicated names and chat lines: 32 and 512 bytes on the wire,
// 29 and 509 usable, always cut on a whole character.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/math/Utf8.h"

namespace motorua {

template <std::size_t N>
class FixedString {
 public:
  static constexpr std::size_t kCapacity = N - 3;

  FixedString() = default;
  FixedString(std::string_view text) { assign(text); }
  FixedString(const char* text) : FixedString(std::string_view(text)) {}

  /// Keeps the longest prefix that fits without splitting a character.
  void assign(std::string_view text) {
    std::string_view cut = utf8Truncate(text, kCapacity);
    size_ = static_cast<std::uint16_t>(cut.size());
    if (size_) std::memcpy(bytes_, cut.data(), size_);
  }
  std::string_view view() const { return {bytes_, size_}; }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool operator==(const FixedString& o) const { return view() == o.view(); }

 private:
  char bytes_[kCapacity] = {};
  std::uint16_t size_ = 0;
};

using FixedString32 = FixedString<32>;
using FixedString512 = FixedString<512>;
static_assert(FixedString32::kCapacity == kText32Capacity);
static_assert(FixedString512::kCapacity == kText512Capacity);

}  // namespace motorua
