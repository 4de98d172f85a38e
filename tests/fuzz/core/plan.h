// A call of the core target as data: the records it places in host memory (and how its far
// pointers reach them), its arguments and what it may change. A slot's decoder turns fuzz fields
// into a CallPlan; the board then makes the same call on both of its cores (fast and general row
// kernels), so everything here must be plain data or a deterministic function of the board.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/fuzz/fields.h"

namespace kz::fuzz::core {

class Board;

// Where a record lies and how the far pointer (or flat address) of the call reaches it.
struct Placement {
  enum Kind : uint8_t {
    Block,     // a host block of its own, at offset 0 of its selector, as the host makes them
    AtLimit,   // at offset `at` of a selector whose limit ends `cut` bytes short of the record
    ReadOnly,  // the same through a read-only selector
    Wide,      // at offset 0 of a selector reaching to 0xFFFF, the block holding all but `cut` bytes
    Flat,      // through the system's flat data selector at its linear address
    Scratch,   // in the host's 64 KB scratch buffer at offset `at` (cut short at its end)
    Null,      // a null pointer (nothing placed)
    Wild,      // the pointer `at` as fuzzed (nothing placed)
    kKinds
  };
  Kind kind = Block;
  uint32_t at = 0;
  uint32_t cut = 0;
};
// Mostly a block of its own; now and then any of the others.
Placement DecodePlacement(Fields& f, const char* name);

// A change to a record's bytes.
struct Edit {
  uint32_t offset = 0;
  uint8_t size = 1;  // 1, 2 or 4
  uint32_t value = 0;
};
// Up to `max` edits within the first `span` bytes.
std::vector<Edit> DecodeEdits(Fields& f, const char* name, uint32_t span, uint32_t max);

struct Record {
  // The record's bytes, made when the call is made (a pool surface's header, a font file...).
  std::function<std::vector<uint8_t>(Board&)> bytes;
  std::vector<Edit> edits;
  Placement where;
  bool writable = false;  // the call may write it
};

struct Arg {
  enum Kind : uint8_t {
    Word,
    Dword,
    Far,       // 16:16 pointer of record `value`, `plus` added to its offset
    Flat,      // the flat address of record `value`
    PoolFar,   // the 16:16 header pointer of pool surface `value` as the host keeps it
  };
  Kind kind = Word;
  uint32_t value = 0;
  uint32_t plus = 0;
};

enum class CallKind : uint8_t {
  Row46,    // a drawing call with a HostFrame of the arguments
  Near,     // row 12 from the flat context
  Dword,    // slots with one dword argument (13, 16 to 19)
  Setup,    // slot 1 with the screen header and `value` as flags
  Reset,    // slot 2
  Notify,   // slot 20 with code `value`
  Export4,  // export function 4 with the record of records[0] and event `value`
  Compare,  // the chip finishes; both cores' pictures and results must agree
  Idle,     // the chip finishes its queue (as when the host waits)
  Refuse,   // the host refuses its next `value & 0xFF` blocks and `value >> 8` page runs
};

struct CallPlan {
  std::string name;
  CallKind kind = CallKind::Row46;
  int slot = 0;
  uint32_t value = 0;
  std::vector<Arg> args;  // in declaration order (the last one lies lowest in the frame)
  std::vector<Record> records;
  std::vector<int> sources;  // pool surfaces read and not written
  int dest = -1;             // the pool surface drawn into, when it is one
  int dib_bits = 0;          // the bits per pixel of a DIB the call converts (0: none)
  // Slot 1: changes to HostInitBlock for this call only (each one of a record the core must
  // refuse), as offset and value.
  std::vector<Edit> init_edits;

  int add(Record r) {
    records.push_back(std::move(r));
    return int(records.size()) - 1;
  }
};

}  // namespace kz::fuzz::core
