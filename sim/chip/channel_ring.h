// The second generation's command channel as the cores see it: the chip's registers ChannelRegs
// and the CommandBuffer, a ring in host memory from which the chip reads commands.
//
// Registers (a window of kRegsSize bytes): +0x40 the put offset (written: the byte offset from the
// ring's start where valid commands end; read: the last value written), +0x44 the get offset
// (read: how far the chip has read). Any other access is a fault.
//
// Commands. The ring's usable length is kUsable bytes; every word between the chip's read position
// and the put offset is one of:
// - a MethodHeader, count << 18 | subchannel << 13 | method: bits 0-12 the method (a multiple of
//   4), 13-15 the subchannel, 16-17 always 0, 18-28 the count of data dwords that follow (1 to
//   2047; 0 is malformed), 29-31 always 0. The data go to method, method + 4, ... of the object
//   bound to the subchannel (method 0 binds the object named by the data), and may not run past
//   method 0x1FFC;
// - the WrapJump 0x20000000: the chip reads on at offset 0. A jump may stand anywhere up to
//   kUsable inclusive (and nothing else may stand at kUsable); a jump at offset 0 is a fault.
// A burst (a header and its data) lies whole before the usable length's end and whole before the
// put offset: a put store that ends inside a burst, a malformed header, or a put offset outside
// the ring (past kUsable, or not a multiple of 4) fails the test.
//
// Publication and reading. A put store publishes the words from the last put up to the new one:
// the chip decodes them at once and executes each burst through the engine (ChipEngine) on behalf
// of an operation of its own, through ChipMemory (chip_memory.h): what a burst draws stays poison
// to the processor, and what it reads may not change under it, until the chip has read past the
// burst. The chip reads (moves its get offset) lazily, a burst at a time:
// - at a read of the get offset, by the reading policy (set_policy): Generous all that is
//   published, Stingy one burst, Random a seeded random number (at least one while any waits);
// - after each put store, by the drawing policy (set_drawing): Eager all, Lazy none (the
//   default), Random a random number;
// - at every turn of a processor's busy wait (the spin hook), by the reading policy: time passes;
// - all of it at run_until_idle() (tests and the runner, before they look at what was drawn);
// - nothing at the next n of these occasions after stall(n) (but run_until_idle()): a chip busy
//   elsewhere, for the tests of the waits that must wait.
// When the chip reads a burst it compares the ring's words with what was published: a word the
// processor changed in between fails the test (a writer that overwrote commands the chip had not
// read). The put offset may not catch up with the get offset from behind (the chip would take
// the ring for empty and skip what it holds): a publication that reaches the get offset after a
// wrap, or writes over words the chip has not read, fails.
//
// The port. When the board wants it (set_port_flag, as HwInfoBlock+0x68 tells the core), every put
// store must come right after exactly one write of the byte 0 to I/O port kPort; without it no
// port write may happen at all.
//
// Notifiers: five records of 16 bytes from `records`, a 16-bit status at +0x0E, 0xFFFF while a
// request is pending. The chip takes RequestNotify (method 0x104, on any subchannel) to ask for
// record 0, completed once the chip has read the burst that follows the request (the work the
// request refers to: a request with nothing after it never completes); an operation that notifies
// by itself (ChipEngine::notifies: the memory copy's start, 0x328) asks for record 1, completed
// once the chip has read that burst. A request is accepted only while its record's status reads
// 0xFFFF (the core marks the record before it asks) and no earlier request on that record is
// still pending; anything else fails the test. On completion the chip finishes the models'
// deferred work, writes a time stamp into the record's first 8 bytes, 0 into the next 6 and a done
// status into +0x0E that is never 0xFFFF, varies from one completion to the next and is not 0 the
// first time: only a wait for "no longer pending" works.
//
// The log records every method write (as the FIFO's log does), every put store, get read, jump
// and completed notification.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "sim/chip/channel_fifo.h"
#include "sim/chip/chip_log.h"
#include "sim/machine/machine.h"

namespace kz::sim {

// The memory contexts of the second generation's board, as its objects name them among their
// context methods 0x180 to 0x1A0 (the rig defines them).
inline constexpr uint32_t kRingStagingContext = 0x1000;   // the staging buffer: the copies' destination
inline constexpr uint32_t kRingRecordsContext = 0x1005;   // the notifier records
inline constexpr uint32_t kRingRecordsContext2 = 0x1007;  // the same, as the clip object names them
inline constexpr uint32_t kRingVramContext = 0x1010;      // video memory: the surfaces'
inline constexpr uint32_t kRingCopyVramContext = 0x1012;  // video memory: the copies' source
inline constexpr uint32_t kRingIndexContext = 0x1014;     // the indexed images' colour-table buffer
inline constexpr uint32_t kRingTableContext = 0x1015;     // the staging buffer: the colour table's image

class ChannelRing : public MmioDevice {
 public:
  static constexpr uint32_t kRegsSize = 0x1000;
  static constexpr uint32_t kPut = 0x40, kGet = 0x44;
  static constexpr uint32_t kUsable = 0x1FFF6C;
  static constexpr uint32_t kBufferBytes = 0x1FFFB0;  // what the writers touch of the ring
  static constexpr uint32_t kWrapJump = 0x20000000;
  static constexpr uint32_t kMaxCount = 0x7FF;
  static constexpr uint16_t kPort = 0x3D0;
  static constexpr uint32_t kRecords = 5, kRecordBytes = 16, kStatus = 0x0E;
  static constexpr uint16_t kPending = 0xFFFF;
  static constexpr uint16_t kRequestNotify = 0x104;
  static constexpr int kRequestRecord = 0, kSelfNotifyRecord = 1;

  enum class Policy { Generous, Stingy, Random };
  enum class Drawing { Eager, Lazy, Random };

  // The registers are mapped at `regs`.
  ChannelRing(Machine& m, uint32_t regs);
  ~ChannelRing() override;
  ChannelRing(const ChannelRing&) = delete;
  ChannelRing& operator=(const ChannelRing&) = delete;

  // The board: where the ring and the notifier records lie (linear), and whether every put store
  // wants the port write.
  void attach(uint32_t buffer, uint32_t records);
  void set_port_flag(bool on) { port_flag_ = on; }
  void set_engine(ChipEngine* e) { engine_ = e; }
  void set_policy(Policy p, uint32_t seed = 1);
  void set_drawing(Drawing d) { drawing_ = d; }
  void stall(uint32_t occasions) { stall_ = occasions; }
  // A ring used up to `offset`: the chip, with nothing unread, stands there (put and get), as
  // after a long run of commands. Tests start there; nothing unread may be pending.
  void idle_at(uint32_t offset);
  Policy policy() const { return policy_; }
  Drawing drawing() const { return drawing_; }

  uint32_t regs() const { return regs_; }
  uint32_t buffer() const { return buffer_; }
  uint32_t put() const { return put_; }
  uint32_t get() const { return get_; }
  // Bursts published that the chip has not read yet.
  size_t unread() const { return bursts_.size(); }
  uint32_t bound(uint8_t subch) const { return bound_[subch & 7]; }
  uint32_t notifications(int record) const { return completions_[size_t(record)]; }
  bool request_pending(int record) const { return pending_[size_t(record)]; }
  uint32_t put_stores() const { return put_stores_; }
  uint32_t port_writes() const { return port_writes_; }
  uint32_t jumps() const { return jumps_; }
  ChipLog& log() { return log_; }

  uint32_t mmio_read(uint32_t offset, unsigned bytes) override;
  void mmio_write(uint32_t offset, unsigned bytes, uint32_t value) override;

  // Spin hook: the chip reads on.
  void tick();
  // The chip reads everything published.
  void run_until_idle();

 private:
  struct Burst {
    uint32_t offset = 0;            // of its header in the ring
    std::vector<uint32_t> words;    // as published: the header and its data (or the jump)
    uint32_t op = 0;                // its operation in ChipMemory
    bool jump = false;
    int completes = -1;             // the notifier record it completes when read, or -1
  };

  void port(uint8_t value);
  void publish(uint32_t new_put);
  // Decodes and executes the burst at parse_ (which new_put lies beyond); moves parse_ on.
  void parse_one(uint32_t new_put);
  void execute(Burst& b);
  void check_request(int record, const char* what);
  // The chip reads the oldest n bursts (nothing while stalled).
  void read(size_t n);
  void read_now(size_t n);
  void complete(int record);
  size_t random_count(size_t at_least);
  uint32_t word(uint32_t offset) const;

  Machine& m_;
  uint32_t regs_;
  uint32_t buffer_ = 0, records_ = 0;
  bool attached_ = false;
  bool port_flag_ = false, port_armed_ = false;
  ChipEngine* engine_ = nullptr;
  Policy policy_ = Policy::Generous;
  Drawing drawing_ = Drawing::Lazy;
  std::mt19937 rng_{1};
  uint32_t stall_ = 0;
  uint32_t put_ = 0, get_ = 0, parse_ = 0;
  bool wrapped_ahead_ = false;  // parse_ is a lap ahead of get_ (a jump not read yet)
  std::deque<Burst> bursts_;    // published, not read yet, oldest first
  std::array<uint32_t, 8> bound_{};
  uint32_t next_op_ = 1;
  bool request_armed_ = false;  // a RequestNotify waits for the burst it refers to
  std::array<bool, kRecords> pending_{};
  std::array<uint32_t, kRecords> completions_{};
  uint32_t total_completions_ = 0;
  uint32_t put_stores_ = 0, port_writes_ = 0, jumps_ = 0;
  ChipLog log_;
};

}  // namespace kz::sim
