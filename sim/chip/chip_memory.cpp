#include "sim/chip/chip_memory.h"

#include "sim/machine/fault.h"

namespace kz::sim {

ChipMemory::Page& ChipMemory::page(uint32_t a) {
  const uint32_t n = a >> kPageBits;
  if (n == last_page_) return *last_;
  std::unique_ptr<Page>& p = pages_[n];
  if (!p) p = std::make_unique<Page>();
  last_page_ = n;
  last_ = p.get();
  return *p;
}

const ChipMemory::Page* ChipMemory::find_page(uint32_t a) const {
  auto it = pages_.find(a >> kPageBits);
  return it == pages_.end() ? nullptr : it->second.get();
}

ChipMemory::Op& ChipMemory::record() {
  if (ops_.empty() || ops_.back().id != op_) ops_.push_back({op_, {}, {}});
  return ops_.back();
}

void ChipMemory::note(std::vector<Run>& runs, uint32_t a) {
  if (!runs.empty() && runs.back().a + runs.back().n == a) {
    ++runs.back().n;
    return;
  }
  runs.push_back({a, 1});
}

void ChipMemory::check_unchanged(uint32_t a, uint8_t seen) {
  const uint8_t now = raw(a);
  if (now != seen)
    fault("chip: the processor changed linear 0x%08X (0x%02X, now 0x%02X) while queued chip work "
          "still read it: wait for the chip first",
          a, seen, now);
}

uint8_t ChipMemory::read_byte(uint32_t a) {
  Page& p = page(a);
  const uint32_t i = a & (kPageSize - 1);
  if (p.writer[i]) return p.shadow[i];
  const uint8_t v = raw(a);
  if (!op_) return v;
  if (p.reader[i]) {
    check_unchanged(a, p.seen[i]);
  } else {
    p.seen[i] = v;
  }
  if (p.reader[i] != op_) {
    p.reader[i] = op_;
    note(record().reads, a);
  }
  return v;
}

void ChipMemory::write_byte(uint32_t a, uint8_t v) {
  Page& p = page(a);
  const uint32_t i = a & (kPageSize - 1);
  if (!op_) {
    if (p.writer[i]) p.shadow[i] = v;
    else raw(a) = v;
    return;
  }
  if (!p.writer[i]) {
    if (p.reader[i]) check_unchanged(a, p.seen[i]);
    p.reader[i] = 0;
    raw(a) = kPoison;
  }
  p.shadow[i] = v;
  if (p.writer[i] != op_) {
    p.writer[i] = op_;
    note(record().writes, a);
  }
}

void ChipMemory::read_block(uint32_t a, void* dst, size_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  for (size_t k = 0; k < n; ++k) d[k] = read_byte(a + uint32_t(k));
}

void ChipMemory::write_block(uint32_t a, const void* src, size_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  for (size_t k = 0; k < n; ++k) write_byte(a + uint32_t(k), s[k]);
}

void ChipMemory::done(uint32_t op) {
  while (!ops_.empty() && ops_.front().id <= op) {
    const Op o = std::move(ops_.front());
    ops_.pop_front();
    for (const Run& r : o.writes)
      for (uint32_t a = r.a; a != r.a + r.n; ++a) {
        Page& p = page(a);
        const uint32_t i = a & (kPageSize - 1);
        if (p.writer[i] != o.id) continue;
        uint8_t& m = raw(a);
        if (m != kPoison)
          fault("chip: the processor wrote linear 0x%08X (0x%02X) while queued chip work was still "
                "to draw there: wait for the chip first",
                a, m);
        m = p.shadow[i];
        p.writer[i] = 0;
      }
    for (const Run& r : o.reads)
      for (uint32_t a = r.a; a != r.a + r.n; ++a) {
        Page& p = page(a);
        const uint32_t i = a & (kPageSize - 1);
        if (p.reader[i] != o.id) continue;
        if (!p.writer[i]) check_unchanged(a, p.seen[i]);
        p.reader[i] = 0;
      }
  }
}

bool ChipMemory::pending(uint32_t a, uint32_t n) const {
  for (uint32_t k = 0; k < n; ++k) {
    const Page* p = find_page(a + k);
    if (p && p->writer[(a + k) & (kPageSize - 1)]) return true;
  }
  return false;
}

}  // namespace kz::sim
