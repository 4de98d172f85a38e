// The command ring's discipline as the core's writers keep it (cores/gen2/ring.h), under a chip
// that reads the ring lazily: wraps at every offset near the end, the jump word and its zero
// dword, waits that must wait, notifier hand-shakes, the checks of the ring state loaded from the
// host; and writers that break the discipline on purpose, which the chip model must catch.
#include <gtest/gtest.h>

#include <random>

#include "board2.h"
#include "cores/gen2/ring.h"
#include "sim/machine/fault.h"

using namespace kz;
using gen2::CachedRing;
using gen2::Ring;
using sim::ChannelRing;
using sim::ChipEvent;
using test::Board2;

namespace {

constexpr uint32_t kUsable = 0x1FFF6C;
constexpr uint32_t kJump = 0x20000000;
constexpr uint8_t kSub = 0;        // bound to the clip object after set-up: its data ports record
constexpr uint16_t kPort = 0x400;  // whatever comes and draw nothing

class RingBoard {
 public:
  explicit RingBoard(sim::HostConfig cfg = {}) : b(16, cfg) {
    b.setup(0);
    b.rig().chip_idle();
    b.ring().log().clear();
  }
  // The ring used up to `offset`, the chip idle there, the host's variables pointing there.
  void start_at(uint32_t offset) {
    b.rig().chip_idle();
    b.ring().idle_at(offset);
    b.mem().write32(b.host().write_pos_var(), b.host().command_buffer() + offset);
    b.mem().write32(b.host().free_count_var(), 0);
  }
  uint32_t word(uint32_t offset) { return b.mem().read32(b.host().command_buffer() + offset); }
  uint32_t hw_info() { return b.host().hw_info_block(); }
  sim::Machine& m() { return b.rig().m; }
  // The data dwords the chip took at the clip object's ports, in order.
  std::vector<uint32_t> taken() {
    std::vector<uint32_t> v;
    for (const ChipEvent& e : b.ring().log().events())
      if (e.kind == ChipEvent::Write && e.subch == kSub && e.method >= kPort) v.push_back(e.value);
    return v;
  }
  std::vector<uint32_t> jumps() {
    std::vector<uint32_t> v;
    for (const ChipEvent& e : b.ring().log().events())
      if (e.kind == ChipEvent::Jump) v.push_back(e.value);
    return v;
  }

  Board2 b;
};

// Writes bursts of the given sizes through a writer, numbering the dwords from `next`.
template <class Writer>
void WriteBursts(Writer& w, const std::vector<uint32_t>& sizes, uint32_t& next) {
  for (uint32_t n : sizes) {
    std::vector<uint32_t> d(n);
    for (uint32_t& x : d) x = next++;
    w.reserve(kSub, n);
    w.burst(kSub, kPort, d.data(), n);
    w.publish();
  }
}

std::vector<uint32_t> Count(uint32_t from, uint32_t to) {
  std::vector<uint32_t> v;
  for (uint32_t i = from; i < to; ++i) v.push_back(i);
  return v;
}

// Direct form: a burst of n data dwords needs n + 1 dwords; it wraps when fewer are left before
// the end (no dword kept back). Cached form: it wraps unless more than that are left.
TEST(RingWrap, AtEveryOffsetNearTheEndBothForms) {
  RingBoard rb;
  std::mt19937 rng(5);
  for (bool cached : {false, true}) {
    for (uint32_t room = 0; room <= 72; ++room) {
      const uint32_t start = kUsable - 4 * room;
      rb.start_at(start);
      rb.b.ring().set_policy(ChannelRing::Policy::Random, room);
      rb.b.ring().log().clear();
      const uint32_t first = std::uniform_int_distribution<uint32_t>(1, 64)(rng);
      std::vector<uint32_t> sizes = {first};
      for (int i = 0; i < 5; ++i) sizes.push_back(std::uniform_int_distribution<uint32_t>(1, 64)(rng));
      uint32_t next = 1;
      if (cached) {
        CachedRing w(rb.m(), rb.hw_info());
        WriteBursts(w, sizes, next);
      } else {
        Ring w(rb.m(), rb.hw_info());
        WriteBursts(w, sizes, next);
      }
      rb.b.rig().chip_idle();
      SCOPED_TRACE(testing::Message() << (cached ? "cached" : "direct") << " room " << room << " first " << first);
      ASSERT_EQ(rb.taken(), Count(1, next));
      const bool wraps = cached ? room <= first + 1 : room < first + 1;
      if (wraps) {
        ASSERT_EQ(rb.jumps(), std::vector<uint32_t>{start});
        EXPECT_EQ(rb.word(start), kJump);
        EXPECT_EQ(rb.word(start + (cached ? 32 : 36)), 0u);
        EXPECT_EQ(rb.word(0), gen2::ring::MethodHeader(first, kSub, kPort));
      } else {
        EXPECT_EQ(rb.word(start), gen2::ring::MethodHeader(first, kSub, kPort));
      }
      if (cached) {
        EXPECT_EQ(rb.word(gen2::ring::kKickZero), 0u);
      }
    }
  }
}

TEST(RingWrap, BurstEndingAtTheUsableLengthWrapsAtTheNextWait) {
  for (bool cached : {false, true}) {
    RingBoard rb;
    const uint32_t n = 9;
    rb.start_at(kUsable - 4 * (n + 1));
    uint32_t next = 1;
    {
      Ring w(rb.m(), rb.hw_info());
      WriteBursts(w, {n}, next);
      EXPECT_EQ(w.offset(), kUsable);
    }
    rb.b.rig().chip_idle();
    rb.b.mem().write32(rb.b.host().command_buffer() + 0x1FFF90, 0xDEADBEEF);
    rb.b.mem().write32(rb.b.host().command_buffer() + 0x1FFF8C, 0xDEADBEEF);
    if (cached) {
      CachedRing w(rb.m(), rb.hw_info());
      WriteBursts(w, {1}, next);
    } else {
      Ring w(rb.m(), rb.hw_info());
      WriteBursts(w, {1}, next);
    }
    rb.b.rig().chip_idle();
    EXPECT_EQ(rb.word(kUsable), kJump);
    EXPECT_EQ(rb.word(cached ? 0x1FFF8C : 0x1FFF90), 0u);
    EXPECT_EQ(rb.word(0), gen2::ring::MethodHeader(1, kSub, kPort));
    EXPECT_EQ(rb.taken(), Count(1, next));
  }
}

// Fills the ring from its start up to `to` with the chip reading nothing.
void FillStalled(RingBoard& rb, uint32_t to, uint32_t& next) {
  rb.b.ring().log().enabled = false;
  Ring w(rb.m(), rb.hw_info());
  while (w.offset() < to) {
    const uint32_t n = std::min<uint32_t>(1700, (to - w.offset()) / 4 - 1);
    std::vector<uint32_t> d(n);
    for (uint32_t& x : d) x = next++;
    w.wait_for_room(n + 1);
    w.burst(kSub, kPort, d.data(), n);
  }
  rb.b.ring().log().enabled = true;
}

TEST(RingWait, WithTheGetOffsetAtZeroTheWriterSpinsWithoutWrapping) {
  RingBoard rb;
  rb.start_at(0);
  rb.b.ring().set_policy(ChannelRing::Policy::Stingy);
  rb.b.ring().stall(1u << 30);
  uint32_t next = 1;
  FillStalled(rb, kUsable - 40, next);
  rb.b.ring().stall(6);
  {
    Ring w(rb.m(), rb.hw_info());
    WriteBursts(w, {20}, next);
  }
  // The wait read the get offset at 0 while the chip stood still, and published the jump (put 0)
  // only after the chip had moved on.
  const auto& ev = rb.b.ring().log().events();
  size_t zero_reads = 0, first_put = ev.size();
  for (size_t i = 0; i < ev.size(); ++i) {
    if (ev[i].kind == ChipEvent::GetRead && ev[i].value == 0) {
      ++zero_reads;
      EXPECT_LT(i, first_put);
    }
    if (ev[i].kind == ChipEvent::Put && first_put == ev.size()) first_put = i;
  }
  EXPECT_GE(zero_reads, 3u);
  ASSERT_LT(first_put, ev.size());
  EXPECT_EQ(ev[first_put].value, 0u);
  rb.b.rig().chip_idle();
  EXPECT_EQ(rb.jumps(), std::vector<uint32_t>{kUsable - 40});
}

TEST(RingWait, AfterAWrapTheRoomBeforeAGetOffsetOf8IsOneDword) {
  RingBoard rb;
  rb.start_at(0);
  uint32_t next = 1;
  {
    Ring w(rb.m(), rb.hw_info());
    WriteBursts(w, {1}, next);  // 8 bytes at offset 0
  }
  rb.b.rig().chip_idle();  // the chip stands at 8
  rb.b.ring().stall(1u << 30);
  FillStalled(rb, kUsable, next);  // from 8 to the end, unread
  Ring w(rb.m(), rb.hw_info());
  w.wait_for_room(1);  // no room before the end: a wrap, then the room before the get offset
  EXPECT_EQ(w.offset(), 0u);
  EXPECT_EQ(w.free_count(), 0);  // one dword, taken
  rb.b.rig().chip_idle();
}

TEST(RingBind7, BindsOnlyWhenTheHandleDiffersAlsoAcrossCalls) {
  RingBoard rb;
  rb.b.mem().write32(rb.b.host().subch7_var(), 0);
  for (int call = 0; call < 3; ++call) {
    Ring w(rb.m(), rb.hw_info());
    w.wait_for_room(4);
    w.bind7(0x1020);
    w.bind7(0x1020);
  }
  {
    Ring w(rb.m(), rb.hw_info());
    w.wait_for_room(2);
    w.bind7(0x1F10);
  }
  rb.b.rig().chip_idle();
  std::vector<uint32_t> binds;
  for (const ChipEvent& e : rb.b.ring().log().events())
    if (e.kind == ChipEvent::Write && e.subch == 7 && e.method == 0) binds.push_back(e.value);
  EXPECT_EQ(binds, (std::vector<uint32_t>{0x1020, 0x1F10}));
  EXPECT_EQ(rb.b.subch7(), 0x1F10u);
}

TEST(RingNotify, ARequestOnAPendingRecordFirstWaitsForTheEarlierOne) {
  RingBoard rb;
  {
    // An earlier request, published, that the chip has not reached.
    Ring w(rb.m(), rb.hw_info());
    w.wait_for_room(4);
    w.mark_pending(0);
    w.append(0, 0x104, 0);
    w.append(0, 0x100, 0);
    w.put();
  }
  rb.b.ring().stall(50);
  {
    Ring w(rb.m(), rb.hw_info());
    w.wait_for_room(4);
    w.notify_and_wait(0, 0, [&] { w.append(0, 0x100, 0); });
  }
  // The second request was published after the first had completed, and has completed too.
  const auto& ev = rb.b.ring().log().events();
  int requests = 0;
  bool notified_first = false;
  for (const ChipEvent& e : ev) {
    if (e.kind == ChipEvent::Notified) notified_first = true;
    if (e.kind == ChipEvent::Write && e.method == 0x104 && ++requests == 2) {
      EXPECT_TRUE(notified_first);
    }
  }
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(rb.b.ring().notifications(0), 3u);  // set-up's, and these two
  EXPECT_NE(rb.b.status(0), 0xFFFF);
}

TEST(RingNotify, RequestsWithoutTheMarkOrOnAPendingRecordFail) {
  RingBoard rb;
  Ring w(rb.m(), rb.hw_info());
  w.wait_for_room(8);
  w.append(0, 0x104, 0);  // the record was not marked
  EXPECT_THROW(w.put(), sim::Fault);
  RingBoard rc;
  Ring x(rc.m(), rc.hw_info());
  x.wait_for_room(8);
  x.mark_pending(0);
  x.append(0, 0x104, 0);
  x.append(0, 0x100, 0);
  x.put();
  x.mark_pending(0);
  x.append(0, 0x104, 0);  // while the first is pending
  EXPECT_THROW(x.put(), sim::Fault);
}

// A writer that assumes the ring always has room: it writes and publishes, and jumps to the start
// at the end, never reading the get offset.
class CarelessWriter {
 public:
  CarelessWriter(sim::Machine& m, uint32_t buffer, uint32_t regs) : m_(m), buffer_(buffer), regs_(regs) {}
  void burst(uint32_t n, uint32_t& next) {
    if (w_ + 4 * (n + 1) > kUsable) {
      m_.mem.write32(buffer_ + w_, kJump);
      m_.mem.write32(regs_ + 0x40, 0);
      w_ = 0;
    }
    m_.mem.write32(buffer_ + w_, gen2::ring::MethodHeader(n, kSub, kPort));
    for (uint32_t i = 0; i < n; ++i) m_.mem.write32(buffer_ + w_ + 4 + 4 * i, next++);
    w_ += 4 * (n + 1);
    m_.mem.write32(regs_ + 0x40, w_);
  }
  uint32_t w_ = 0;

 private:
  sim::Machine& m_;
  uint32_t buffer_, regs_;
};

TEST(RingDiscipline, AWriterThatNeverWaitsIsCaughtOverwritingUnreadCommands) {
  // A chip slower than the writer: it reads one burst at every fourth burst written, or none.
  for (int reads_every : {4, 0}) {
    RingBoard rb;
    rb.start_at(0);
    rb.b.ring().log().enabled = false;
    rb.b.ring().set_policy(ChannelRing::Policy::Stingy);
    CarelessWriter cw(rb.m(), rb.b.host().command_buffer(), rb.b.host().ring_regs());
    uint32_t next = 1;
    EXPECT_THROW(
        {
          for (int i = 0; i < 3000; ++i) {
            cw.burst(1000, next);
            // Now and then the chip reads on a little, more slowly than the writer writes.
            if (reads_every && i % reads_every == 0) rb.m().mem.read32(rb.b.host().ring_regs() + 0x44);
          }
        },
        sim::Fault);
  }
  // The same bursts through the core's writer, under the same chip, pass.
  RingBoard rb;
  rb.start_at(0);
  rb.b.ring().log().enabled = false;
  rb.b.ring().set_policy(ChannelRing::Policy::Stingy);
  Ring w(rb.m(), rb.hw_info());
  uint32_t next = 1;
  for (int i = 0; i < 3000; ++i) WriteBursts(w, {1000}, next);
  rb.b.rig().chip_idle();
}

TEST(RingDiscipline, ACommandWordChangedBeforeTheChipReadItFails) {
  RingBoard rb;
  rb.start_at(0x100);
  uint32_t next = 1;
  {
    Ring w(rb.m(), rb.hw_info());
    WriteBursts(w, {4, 4}, next);
  }
  rb.b.mem().write32(rb.b.host().command_buffer() + 0x100 + 8, 77);  // a data dword, still unread
  EXPECT_THROW(rb.b.rig().chip_idle(), sim::Fault);
}

// The ring state the host hands over is checked before it is used.
TEST(RingState, ALostWritePositionContinuesAtThePutOffsetAndABadCountIsMeasuredAfresh) {
  RingBoard rb;
  rb.start_at(0x2000);
  uint32_t next = 1;
  const uint32_t bad_positions[] = {0, rb.b.host().command_buffer() + kUsable + 4,
                                    rb.b.host().command_buffer() + 0x2002, 0xFFFFFFF0};
  for (uint32_t bad : bad_positions) {
    rb.b.mem().write32(rb.b.host().write_pos_var(), bad);
    rb.b.mem().write32(rb.b.host().free_count_var(), 1000);
    const uint32_t put = rb.b.ring().put();
    {
      Ring w(rb.m(), rb.hw_info());
      EXPECT_EQ(w.offset(), put);
      EXPECT_EQ(w.free_count(), 0);
      WriteBursts(w, {3}, next);
    }
    EXPECT_EQ(rb.b.write_pos(), rb.b.host().command_buffer() + put + 16);
  }
  for (int32_t bad_count : {-5, int32_t(kUsable / 4)}) {
    rb.b.mem().write32(rb.b.host().free_count_var(), uint32_t(bad_count));
    Ring w(rb.m(), rb.hw_info());
    EXPECT_EQ(w.free_count(), 0);
    WriteBursts(w, {3}, next);
  }
  // The cached form takes the same care.
  rb.b.mem().write32(rb.b.host().write_pos_var(), 12345);
  {
    CachedRing w(rb.m(), rb.hw_info());
    EXPECT_EQ(w.offset(), rb.b.ring().put());
    WriteBursts(w, {3}, next);
  }
  rb.b.rig().chip_idle();
  EXPECT_EQ(rb.taken(), Count(1, next));
}

TEST(RingState, AWriterThatWritesNothingLeavesTheHostsVariables) {
  RingBoard rb;
  rb.b.mem().write32(rb.b.host().free_count_var(), 77);
  const uint32_t w0 = rb.b.write_pos();
  { Ring w(rb.m(), rb.hw_info()); }
  EXPECT_EQ(rb.b.write_pos(), w0);
  EXPECT_EQ(rb.b.free_count(), 77);
}

TEST(RingSplit, ABurstLongerThanAHeaderCountsGoesInPiecesToTheSamePort) {
  RingBoard rb;
  rb.start_at(0);
  uint32_t next = 1;
  {
    Ring w(rb.m(), rb.hw_info());
    WriteBursts(w, {5000}, next);
  }
  rb.b.rig().chip_idle();
  EXPECT_EQ(rb.taken(), Count(1, next));
  // 0x400 takes at most 1792 dwords under one header (the method space ends at 0x1FFC).
  EXPECT_EQ(rb.word(0), gen2::ring::MethodHeader(1792, kSub, kPort));
  EXPECT_EQ(rb.word(4 * 1793), gen2::ring::MethodHeader(1792, kSub, kPort));
  EXPECT_EQ(rb.word(8 * 1793), gen2::ring::MethodHeader(5000 - 2 * 1792, kSub, kPort));
}

TEST(RingCached, PublishesOncePerStallAndKicksOnlyWhatIsNew) {
  RingBoard rb;
  rb.start_at(kUsable - 64);
  uint32_t next = 1;
  rb.b.ring().log().clear();
  {
    CachedRing w(rb.m(), rb.hw_info());
    WriteBursts(w, {5}, next);  // fits: 24 bytes of 64
    w.kick();
    w.kick();  // nothing new: no put
    rb.b.ring().stall(20);
    // Does not fit: one put of what was written however long the chip stalls, then the wrap's put 0.
    WriteBursts(w, {20}, next);
    w.finish();
    // The free count the host gets back is the cached form's own, in dwords.
    EXPECT_EQ(rb.b.free_count(), w.free_count());
    EXPECT_GT(w.free_count(), int32_t(kUsable / 4 - 100));
  }
  rb.b.rig().chip_idle();
  EXPECT_EQ(rb.b.puts(), (std::vector<uint32_t>{kUsable - 40, kUsable - 40, 0, 4 * 21}));
  EXPECT_EQ(rb.taken(), Count(1, next));
}

TEST(RingPort, EveryPutStoreIncludingWrapsAndStallsFollowsOnePortWrite) {
  RingBoard rb({.put_port = true});
  uint32_t next = 1;
  for (uint32_t room : {0u, 3u, 10u}) {
    rb.start_at(kUsable - 4 * room);
    rb.b.ring().set_policy(ChannelRing::Policy::Random, room);
    {
      Ring w(rb.m(), rb.hw_info());
      WriteBursts(w, {7, 1, 30}, next);
    }
    {
      CachedRing w(rb.m(), rb.hw_info());
      WriteBursts(w, {7, 1, 30}, next);
    }
  }
  rb.b.rig().chip_idle();
  EXPECT_EQ(rb.b.ring().port_writes(), rb.b.ring().put_stores());
  EXPECT_EQ(rb.taken(), Count(1, next));
}

// Many calls of random sizes and both forms, the host writing commands of its own between them,
// under every reading and drawing policy: the chip takes every dword once, in order.
TEST(RingSoak, RandomCallsKeepEveryCommandInOrder) {
  using P = ChannelRing::Policy;
  using D = ChannelRing::Drawing;
  for (P p : {P::Generous, P::Stingy, P::Random}) {
    for (D d : {D::Eager, D::Lazy, D::Random}) {
      RingBoard rb;
      rb.start_at(kUsable - 0x3000);
      rb.b.ring().set_policy(p, 11);
      rb.b.ring().set_drawing(d);
      std::mt19937 rng(uint32_t(int(p) * 3 + int(d)));
      uint32_t next = 1;
      for (int call = 0; call < 60; ++call) {
        std::vector<uint32_t> sizes(std::uniform_int_distribution<size_t>(1, 6)(rng));
        for (uint32_t& s : sizes) s = std::uniform_int_distribution<uint32_t>(1, 300)(rng);
        if (rng() & 1) {
          CachedRing w(rb.m(), rb.hw_info());
          WriteBursts(w, sizes, next);
        } else {
          Ring w(rb.m(), rb.hw_info());
          WriteBursts(w, sizes, next);
        }
        // The host's own commands, through the same variables.
        Ring host(rb.m(), rb.hw_info());
        host.wait_for_room(2);
        host.append(1, 0x100, 0u);
        host.put();
      }
      rb.b.rig().chip_idle();
      EXPECT_EQ(rb.taken(), Count(1, next));
      EXPECT_FALSE(rb.jumps().empty());
    }
  }
}

}  // namespace
