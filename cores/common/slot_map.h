// The slot maps of the EntryTable: for each of the 48 rows, whether it is empty, which kind of
// procedure it holds (far, or near for rows 12 and 20) and which routine serves it. The maps are
// data; the glue builds the table from them.
#pragma once

#include <array>
#include <cstdint>

#include "cores/common/image_layout.h"

namespace kz::core {

enum class RowKind : uint8_t { Empty, Far, Near };
enum class RowRoutine : uint8_t { Own, StubReturn100, StubReturnOne, StubDecline, PrivateStackCall };

struct SlotRow {
  RowKind kind;
  RowRoutine routine;
  const char* name;
};

using SlotMap = std::array<SlotRow, image::kSlots>;

extern const SlotMap kGen1SlotMap;       // 16- and 32-bit builds of the first generation
extern const SlotMap kGen1Depth8SlotMap;  // the first generation's 8-bit build
extern const SlotMap kGen2SlotMap;       // every build of the second generation

}  // namespace kz::core
