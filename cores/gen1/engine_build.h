// What the engine set-up does differently in each first-generation build.
#pragma once

#include <cstdint>

#include "cores/gen1/notifier_area.h"

namespace kz::gen1 {

template <int Bits>
struct EngineBuild;

template <>
struct EngineBuild<16> {
  static constexpr uint32_t kColorTable = notifier::kColorTable;  // from the notifier area
  // The set-up points the HostSharedBlock's two index tables (+0x50, +0x54) into the notifier area.
  static constexpr bool kOwnIndexTables = false;
  // The colour table starts as the 20 static colours (optionally uploaded) and the inverse colour
  // table is built; otherwise it is loaded from the host record's colour entries.
  static constexpr bool kStaticColours = false;
  static constexpr uint32_t kPixelMask = 0x7FFF;  // 5-5-5
  static constexpr bool kCommandFence = true;
};

template <>
struct EngineBuild<32> {
  static constexpr uint32_t kColorTable = notifier::kColorTable;
  static constexpr bool kOwnIndexTables = false;
  static constexpr bool kStaticColours = false;
  static constexpr uint32_t kPixelMask = 0x00FFFFFF;
  static constexpr bool kCommandFence = false;
};

template <>
struct EngineBuild<8> {
  static constexpr uint32_t kColorTable = notifier::kColorTable8;
  static constexpr bool kOwnIndexTables = true;
  static constexpr bool kStaticColours = true;
  static constexpr uint32_t kPixelMask = 0xFF;
  static constexpr bool kCommandFence = false;
};

}  // namespace kz::gen1
