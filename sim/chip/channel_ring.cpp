/*
 * Models a command ring that the chip reads from host memory, checking each step of the writer's
 * protocol. A put store goes to publish, which decodes the new words with parse_one and runs them
 * through the engine at once; the bursts then wait in bursts_ until the chip reads them. Get
 * reads, put stores and the spin hook move the chip on through read, subject to policy and stall,
 * and read_now advances get_, releases the memory and completes notifiers. Thus parse_ runs ahead
 * of get_, and wrapped_ahead_ tells when it is a lap ahead. attach must come before the first put
 * store.
 */
#include "sim/chip/channel_ring.h"

#include <algorithm>

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
// The done statuses the chip writes, one completion after another: none is the pending mark, and
// the first is not 0.
constexpr uint16_t kDoneStatus[] = {0x0001, 0x0000, 0xFFFE, 0x0100};
constexpr uint16_t kBindMethod = 0x000;
}  // namespace

ChannelRing::ChannelRing(Machine& m, uint32_t regs) : m_(m), regs_(regs) {
  m_.mem.map_device("ChannelRegs", regs_, kRegsSize, *this);
  m_.add_spin_hook([this] { tick(); });
  m_.claim_port(kPort, [this](uint8_t v) { port(v); });
}

ChannelRing::~ChannelRing() {
  m_.release_port(kPort);
  m_.mem.unmap(regs_);
}

void ChannelRing::attach(uint32_t buffer, uint32_t records) {
  buffer_ = buffer;
  records_ = records;
  attached_ = true;
}

void ChannelRing::set_policy(Policy p, uint32_t seed) {
  policy_ = p;
  rng_.seed(seed);
}

size_t ChannelRing::random_count(size_t at_least) {
  const size_t n = std::uniform_int_distribution<size_t>(0, bursts_.size())(rng_);
  // The minimum is capped by what waits: a draw of 0 with at_least 1 gives 1 while bursts are
  // queued and 0 when none are.
  return std::max(n, std::min(at_least, bursts_.size()));
}

uint32_t ChannelRing::word(uint32_t offset) const { return m_.mem.read32(buffer_ + offset); }

void ChannelRing::port(uint8_t value) {
  ++port_writes_;
  log_.add({ChipEvent::Port, 0, 0, value});
  if (!port_flag_)
    fault("ChannelRing: a byte went to port 0x%X although the board's put-port flag is 0", kPort);
  if (value != 0) fault("ChannelRing: the put port takes the byte 0, not 0x%02X", value);
  if (port_armed_)
    fault("ChannelRing: two port writes before one put store: exactly one goes before each");
  // The next put store uses this up, so one port write cannot serve two stores.
  port_armed_ = true;
}

uint32_t ChannelRing::mmio_read(uint32_t offset, unsigned bytes) {
  if (bytes != 4 || (offset != kGet && offset != kPut))
    fault("ChannelRing: read of %u bytes at ChannelRegs + 0x%X: only the get and put offsets read",
          bytes, offset);
  if (offset == kPut) return put_;
  switch (policy_) {
    case Policy::Generous: read(bursts_.size()); break;
    case Policy::Stingy: read(1); break;
    case Policy::Random: read(random_count(1)); break;
  }
  log_.add({ChipEvent::GetRead, 0, 0, get_});
  return get_;
}

void ChannelRing::mmio_write(uint32_t offset, unsigned bytes, uint32_t value) {
  if (bytes != 4 || offset != kPut)
    fault("ChannelRing: %u-byte write of 0x%X at ChannelRegs + 0x%X: only the put offset is written",
          bytes, value, offset);
  // Publishing comes first so that the drawing policy can already read the new bursts.
  publish(value);
  switch (drawing_) {
    case Drawing::Eager: read(bursts_.size()); break;
    case Drawing::Lazy: break;
    case Drawing::Random: read(random_count(0)); break;
  }
}

void ChannelRing::publish(uint32_t new_put) {
  if (!attached_) fault("ChannelRing: a put store before the board gave the chip its ring");
  if (new_put % 4 || new_put > kUsable)
    fault("ChannelRing: put offset 0x%X lies outside the ring (multiples of 4 up to 0x%X)", new_put,
          kUsable);
  if (port_flag_ && !port_armed_)
    fault("ChannelRing: put store 0x%X without the port write before it (the put-port flag is set)",
          new_put);
  port_armed_ = false;
  ++put_stores_;
  while (parse_ != new_put) parse_one(new_put);
  log_.add({ChipEvent::Put, 0, 0, new_put});
  // parse_one lets a burst end exactly at get_, so that case is caught here. With get_ at 0x100
  // after a wrap, a burst ending at 0x100 would make put equal get, which also means an empty
  // ring.
  if (wrapped_ahead_ && parse_ == get_ && !bursts_.empty())
    fault("ChannelRing: put offset 0x%X caught up with the get offset from behind: the chip would "
          "take the ring for empty and skip what it holds",
          new_put);
  put_ = new_put;
}

void ChannelRing::parse_one(uint32_t new_put) {
  const uint32_t at = parse_;
  const uint32_t h = word(at);
  Burst b;
  b.offset = at;
  // The jump word has bit 29 set, which no valid header may have, so the two cannot be confused. A
  // jump does not pass through execute, so an armed RequestNotify stays armed across it and waits
  // for the next real burst.
  if (h == kWrapJump) {
    if (at == 0) fault("ChannelRing: a WrapJump at offset 0 leads nowhere");
    if (wrapped_ahead_)
      fault("ChannelRing: a second wrap at 0x%X before the chip read the first: the writer went "
            "round the ring past the get offset",
            at);
    b.jump = true;
    b.words = {h};
    b.op = next_op_++;
    bursts_.push_back(std::move(b));
    wrapped_ahead_ = true;
    parse_ = 0;
    return;
  }
  if (at >= kUsable)
    fault("ChannelRing: word 0x%08X at 0x%X: only a WrapJump may stand at the end of the usable "
          "length",
          h, at);
  // The shift binds before the mask. Header 0x000C2300 has count 3, subchannel 1 and method 0x300,
  // so its data go to 0x300, 0x304 and 0x308; at offset 0x40 the burst ends at 0x50.
  const uint32_t count = h >> 18 & kMaxCount;
  const uint16_t method = uint16_t(h & 0x1FFF);
  // The mask covers bits 16-17 and 29-31. The zero test must come before count - 1, which would
  // wrap round in unsigned arithmetic.
  if ((h & 0xE0030000) || count == 0 || method % 4 || method + 4 * (count - 1) > 0x1FFC)
    fault("ChannelRing: malformed MethodHeader 0x%08X at 0x%X (count %u, method 0x%X)", h, at, count,
          method);
  const uint32_t end = at + 4 * (count + 1);
  if (end > kUsable)
    fault("ChannelRing: the burst at 0x%X (header 0x%08X) runs past the usable length 0x%X", at, h,
          kUsable);
  // A put offset below the burst is allowed here: it means that a jump must follow before decoding
  // can reach it.
  if (new_put > at && new_put < end)
    fault("ChannelRing: put offset 0x%X falls inside the burst at 0x%X (header 0x%08X, ends at "
          "0x%X): publish whole bursts",
          new_put, at, h, end);
  if (wrapped_ahead_ && end > get_)
    fault("ChannelRing: the burst at 0x%X (to 0x%X) lies over commands at 0x%X that the chip has "
          "not read yet",
          at, end, get_);
  b.words.resize(count + 1);
  // This copy is what the engine executes and what read_now later compares with the ring.
  m_.mem.read_block(buffer_ + at, b.words.data(), 4 * b.words.size());
  b.op = next_op_++;
  // execute must run before the move, as it reads the words and sets b.completes.
  execute(b);
  bursts_.push_back(std::move(b));
  parse_ = end;
}

void ChannelRing::check_request(int record, const char* what) {
  const uint16_t status = m_.mem.read16(records_ + kRecordBytes * uint32_t(record) + kStatus);
  // pending_ is the chip's own record of the request, so marking the status 0xFFFF again does not
  // hide one that is unfinished.
  if (pending_[size_t(record)] || (record == kRequestRecord && request_armed_))
    fault("ChannelRing: %s asks for notifier record %d while its last request is still pending: "
          "wait for the record first",
          what, record);
  if (status != kPending)
    fault("ChannelRing: %s asks for notifier record %d while its status is 0x%04X, not the pending "
          "mark 0xFFFF: mark the record before asking",
          what, record, status);
}

void ChannelRing::execute(Burst& b) {
  const uint32_t h = b.words[0];
  const uint8_t subch = uint8_t(h >> 13 & 7);
  const uint16_t first = uint16_t(h & 0x1FFF);
  // The burst before this one asked to be told when this one is done.
  if (request_armed_) {
    b.completes = kRequestRecord;
    request_armed_ = false;
  }
  ChipMemory* cm = engine_ ? engine_->queue_memory() : nullptr;
  for (size_t i = 1; i < b.words.size(); ++i) {
    const uint16_t method = uint16_t(first + 4 * (i - 1));
    const uint32_t value = b.words[i];
    log_.add({ChipEvent::Write, subch, method, value, method == kBindMethod ? value : bound_[subch]});
    // bound_ is looked up afresh for each data word, so after a bind the rest of the same burst
    // goes to the new object.
    if (method == kBindMethod) {
      bound_[subch] = value;
      if (engine_) engine_->bind(subch, value);
      continue;
    }
    if (method == kRequestNotify) {
      check_request(kRequestRecord, "RequestNotify");
      pending_[kRequestRecord] = true;
      request_armed_ = true;
    } else if (engine_ && engine_->notifies(subch, bound_[subch], method)) {
      check_request(kSelfNotifyRecord, "an operation that notifies by itself");
      pending_[kSelfNotifyRecord] = true;
      b.completes = kSelfNotifyRecord;
    }
    // All data words of a burst share one operation number, so what they draw is released together
    // when the chip has read the burst.
    if (cm) cm->begin(b.op);
    if (engine_) engine_->method(subch, bound_[subch], method, value);
    if (cm) cm->begin(0);
  }
}

void ChannelRing::read(size_t n) {
  // One stalled occasion is used up whatever n is, even when nothing waits.
  if (stall_) {
    --stall_;
    return;
  }
  read_now(n);
}

void ChannelRing::read_now(size_t n) {
  n = std::min(n, bursts_.size());
  for (size_t k = 0; k < n; ++k) {
    Burst b = std::move(bursts_.front());
    bursts_.pop_front();
    // The words are compared before get_ moves, while the writer still has no right to reuse them.
    for (size_t i = 0; i < b.words.size(); ++i) {
      const uint32_t at = b.offset + 4 * uint32_t(i);
      const uint32_t now = word(at);
      if (now != b.words[i])
        fault("ChannelRing: the command word at ring offset 0x%X was 0x%08X when published and is "
              "0x%08X when the chip reads it: the writer overwrote commands the chip had not read",
              at, b.words[i], now);
    }
    // The memory is released before complete writes the record, so a core that sees the notifier
    // done may use what was drawn.
    if (ChipMemory* cm = engine_ ? engine_->queue_memory() : nullptr) cm->done(b.op);
    if (b.jump) {
      get_ = 0;
      wrapped_ahead_ = false;
      ++jumps_;
      log_.add({ChipEvent::Jump, 0, 0, b.offset});
    } else {
      // words includes the header, so this is the same end that parse_one worked out.
      get_ = b.offset + 4 * uint32_t(b.words.size());
    }
    if (b.completes >= 0) complete(b.completes);
  }
}

void ChannelRing::complete(int record) {
  if (engine_) engine_->complete_pending();
  const uint32_t r = records_ + kRecordBytes * uint32_t(record);
  // The counter is shared by the records, so stamps rise across all of them: the third completion
  // writes 3000 and status 0xFFFE, whichever record it is for.
  const uint64_t stamp = uint64_t(++total_completions_) * 1000;
  for (uint32_t i = 0; i < 8; ++i) m_.mem.write8(r + i, uint8_t(stamp >> (8 * i)));
  for (uint32_t i = 8; i < kStatus; ++i) m_.mem.write8(r + i, 0);
  // The status goes last, after the stamp and zeros, because the core waits on it.
  m_.mem.write16(r + kStatus, kDoneStatus[(total_completions_ - 1) % std::size(kDoneStatus)]);
  pending_[size_t(record)] = false;
  ++completions_[size_t(record)];
  log_.add({ChipEvent::Notified, uint8_t(record)});
}

void ChannelRing::idle_at(uint32_t offset) {
  if (!bursts_.empty() || request_armed_) fault("ChannelRing: idle_at with commands still unread");
  if (offset % 4 || offset > kUsable) fault("ChannelRing: idle_at 0x%X lies outside the ring", offset);
  // Equal offsets with no burst queued stand for an empty ring, so the next put store is decoded
  // from here.
  put_ = get_ = parse_ = offset;
  wrapped_ahead_ = false;
}

void ChannelRing::tick() {
  // A stall is counted down even on an empty ring, so it can run out before any command is
  // published.
  if (bursts_.empty() && !stall_) return;
  switch (policy_) {
    case Policy::Generous: read(bursts_.size()); break;
    case Policy::Stingy: read(1); break;
    case Policy::Random: read(random_count(1)); break;
  }
}

void ChannelRing::run_until_idle() {
  // Any remaining stall is dropped. A RequestNotify with no burst after it stays pending even so.
  stall_ = 0;
  read_now(bursts_.size());
}

}  // namespace kz::sim
