// How the chip reaches memory while its FIFO still holds work: every access of a chip model goes
// through here, on behalf of the method write (the queued operation) being executed.
//
// The models execute a method when it is written, but what they write becomes visible to the
// processor only when the FIFO gives the operation up as done (ChannelFifo: at a free-space read
// that reports its room, at a notifier completion, or at a step of the drawing policy). Until
// then:
// - every byte the operation wrote holds kPoison in memory; the chip's own later reads see the
//   value it wrote, the processor sees poison;
// - a processor write into such a byte fails the test when the operation is done (the poison is
//   no longer there: the processor changed memory the chip was still drawing);
// - a byte the operation read (a source, a destination under a raster operation, a colour table,
//   a name) must not change under the chip until the operation is done: a processor write to it
//   in between fails the test the same way, when the operation is done or when a later operation
//   of the queue first writes that byte.
// So a core that touches memory the chip may still be working on without waiting (an empty FIFO,
// a completed notifier) reads poison or fails, as it would race the real chip.
//
// Accesses outside an operation (op 0: work a model finishes at a notifier completion) are done
// at once, through the chip's view of pending bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sim/machine/linear_memory.h"

namespace kz::sim {

class ChipMemory {
 public:
  static constexpr uint8_t kPoison = 0xA5;

  explicit ChipMemory(LinearMemory& mem) : mem_(mem) {}
  ChipMemory(const ChipMemory&) = delete;
  ChipMemory& operator=(const ChipMemory&) = delete;

  // The operation whose accesses follow (numbers increase; 0: none).
  void begin(uint32_t op) { op_ = op; }
  uint32_t current() const { return op_; }

  uint8_t read8(uint32_t a) { return read_byte(a); }
  uint16_t read16(uint32_t a) { return uint16_t(read_byte(a) | read_byte(a + 1) << 8); }
  uint32_t read32(uint32_t a) { return read16(a) | uint32_t(read16(a + 2)) << 16; }
  void write8(uint32_t a, uint8_t v) { write_byte(a, v); }
  void write16(uint32_t a, uint16_t v) {
    write_byte(a, uint8_t(v));
    write_byte(a + 1, uint8_t(v >> 8));
  }
  void write32(uint32_t a, uint32_t v) {
    write16(a, uint16_t(v));
    write16(a + 2, uint16_t(v >> 16));
  }
  void read_block(uint32_t a, void* dst, size_t n);
  void write_block(uint32_t a, const void* src, size_t n);

  // The operation is done: its bytes become visible, and what it read is checked (see above).
  // Operations are done in the order they began.
  void done(uint32_t op);
  // Whether any byte of [a, a + n) is still to be written by a queued operation.
  bool pending(uint32_t a, uint32_t n) const;
  bool idle() const { return ops_.empty(); }

 private:
  static constexpr uint32_t kPageBits = 12, kPageSize = 1u << kPageBits;
  struct Page {
    uint32_t writer[kPageSize] = {};  // the last queued operation that writes the byte, or 0
    uint32_t reader[kPageSize] = {};  // the last queued operation that read it as it stood
    uint8_t shadow[kPageSize] = {};   // what the chip wrote there (while writer is set)
    uint8_t seen[kPageSize] = {};     // what the chip read there (while reader is set)
  };
  struct Run {
    uint32_t a, n;
  };
  struct Op {
    uint32_t id;
    std::vector<Run> writes, reads;
  };

  uint8_t read_byte(uint32_t a);
  void write_byte(uint32_t a, uint8_t v);
  // Blocks are done a page at a time, with the same rules as byte by byte: bytes i .. i + n - 1
  // of page p, at linear a, whose memory is m.
  void read_run(Page& p, uint32_t i, uint32_t a, const uint8_t* m, uint8_t* d, uint32_t n);
  void write_run(Page& p, uint32_t i, uint32_t a, uint8_t* m, const uint8_t* s, uint32_t n);
  // Calls f(a, n) for the pieces of [a, a + n) that lie in one page each.
  template <typename F>
  static void by_page(uint32_t a, size_t n, F f) {
    while (n) {
      const uint32_t k = uint32_t(std::min<size_t>(n, kPageSize - (a & (kPageSize - 1))));
      f(a, k);
      a += k;
      n -= k;
    }
  }
  Page& page(uint32_t a);
  const Page* find_page(uint32_t a) const;
  uint8_t& raw(uint32_t a) { return *mem_.ptr(a, 1); }
  Op& record();
  static void note(std::vector<Run>& runs, uint32_t a, uint32_t n = 1);
  // Bytes k of a piece at linear a, noted one at a time in order, recorded as runs in the current
  // operation's `runs` when a run is broken (and before a fault, so that the record is as far as
  // the accesses got).
  class RunNote {
   public:
    RunNote(ChipMemory& m, std::vector<Run> Op::*runs, uint32_t a) : m_(m), runs_(runs), a_(a) {}
    void add(uint32_t k) {
      if (!n_++) start_ = k;
    }
    void flush() {
      if (n_) note(m_.record().*runs_, a_ + start_, n_);
      n_ = 0;
    }

   private:
    ChipMemory& m_;
    std::vector<Run> Op::*runs_;
    uint32_t a_, start_ = 0, n_ = 0;
  };
  void finish_writes(const Run& r, uint32_t id);
  void finish_reads(const Run& r, uint32_t id);
  // A byte that the chip read as `seen` must still hold it.
  void check_unchanged(uint32_t a, uint8_t seen);

  LinearMemory& mem_;
  uint32_t op_ = 0;
  std::unordered_map<uint32_t, std::unique_ptr<Page>> pages_;
  uint32_t last_page_ = 0xFFFFFFFF;
  Page* last_ = nullptr;
  std::deque<Op> ops_;  // queued operations that touched memory, oldest first
};

}  // namespace kz::sim
