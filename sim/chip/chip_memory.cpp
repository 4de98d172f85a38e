/*
 * Tracks, byte by byte, which queued operation last wrote or read memory, and settles those claims
 * when operations finish. Reads and writes go through a page's writer, reader, shadow and seen
 * arrays, while the ranges each operation touched are noted in its record in ops_. done() walks
 * those records from the oldest and releases just the bytes the operation still owns. A byte has a
 * writer or a reader, not both: the first queued write drops the reader, and later reads take the
 * shadow.
 */
#include "sim/chip/chip_memory.h"

#include <algorithm>
#include <cstring>

#include "sim/machine/fault.h"

namespace kz::sim {

ChipMemory::Page& ChipMemory::page(uint32_t a) {
  const uint32_t n = a >> kPageBits;
  // The initial last_page_ of 0xFFFFFFFF matches no page, since a >> 12 is at most 0xFFFFF. The
  // cached pointer stays good when the map grows, because the map holds pointers to pages and no
  // page is erased.
  if (n == last_page_) return *last_;
  std::unique_ptr<Page>& p = pages_[n];
  if (!p) p = std::make_unique<Page>();
  last_page_ = n;
  last_ = p.get();
  return *p;
}

// Looks a page up without creating it, so that a query leaves the map alone; null means nothing
// has been tracked there.
const ChipMemory::Page* ChipMemory::find_page(uint32_t a) const {
  auto it = pages_.find(a >> kPageBits);
  return it == pages_.end() ? nullptr : it->second.get();
}

ChipMemory::Op& ChipMemory::record() {
  // An operation gets a record at its first noted access, so one that touches no memory has none.
  // Ids increase, so appending keeps the queue sorted, which done() relies on.
  if (ops_.empty() || ops_.back().id != op_) ops_.push_back({op_, {}, {}});
  return ops_.back();
}

void ChipMemory::note(std::vector<Run>& runs, uint32_t a, uint32_t n) {
  // Only a range that starts where the last one ended is merged: {0x100, 4} followed by 4 bytes at
  // 0x104 becomes {0x100, 8}.
  if (!runs.empty() && runs.back().a + runs.back().n == a) {
    runs.back().n += n;
    return;
  }
  runs.push_back({a, n});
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
  // Memory holds poison here, so the value comes from the shadow, and no read is noted because
  // there is nothing in memory to compare later.
  if (p.writer[i]) return p.shadow[i];
  const uint8_t v = raw(a);
  if (!op_) return v;
  if (p.reader[i]) {
    check_unchanged(a, p.seen[i]);
  } else {
    p.seen[i] = v;
  }
  // Only the latest reader is kept. If operations 3 and 4 both read a byte, finishing 3 leaves it
  // alone and finishing 4 checks and clears it.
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
    // Outside an operation a pending byte changes only in its shadow. Storing to memory would
    // remove the poison and make finish_writes fault.
    if (p.writer[i]) p.shadow[i] = v;
    else raw(a) = v;
    return;
  }
  if (!p.writer[i]) {
    // This is the last chance to compare the byte with what was read, as the poison is about to
    // replace it. The reader is then cleared, or finish_reads would take the poison for a change.
    if (p.reader[i]) check_unchanged(a, p.seen[i]);
    p.reader[i] = 0;
    raw(a) = kPoison;
  }
  p.shadow[i] = v;
  // A later operation takes the byte over from an earlier one; the value reaches memory when the
  // later one is done.
  if (p.writer[i] != op_) {
    p.writer[i] = op_;
    note(record().writes, a);
  }
}

namespace {

// Whether every one of w[0 .. n - 1] is v.
bool AllAre(const uint32_t* w, uint32_t n, uint32_t v) {
  // Differing bits are gathered without an early exit, which keeps the loop free of branches; n of
  // 0 gives true.
  uint32_t differ = 0;
  for (uint32_t k = 0; k < n; ++k) differ |= w[k] ^ v;
  return differ == 0;
}

}  // namespace

void ChipMemory::read_run(Page& p, uint32_t i, uint32_t a, const uint8_t* m, uint8_t* d, uint32_t n) {
  if (!op_) {
    for (uint32_t k = 0; k < n; ++k) d[k] = p.writer[i + k] ? p.shadow[i + k] : m[k];
    return;
  }
  // Bytes that no queued work touches: all read as they stand, first by this operation.
  if (AllAre(p.writer + i, n, 0) && AllAre(p.reader + i, n, 0)) {
    std::memcpy(d, m, n);
    std::memcpy(p.seen + i, m, n);
    std::fill_n(p.reader + i, n, op_);
    note(record().reads, a, n);
    return;
  }
  // The bytes this operation reads for the first time are recorded as runs.
  RunNote first_reads(*this, &Op::reads, a);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t j = i + k;
    bool first = false;
    if (p.writer[j]) {
      d[k] = p.shadow[j];
    } else {
      const uint8_t v = m[k];
      if (!p.reader[j]) {
        p.seen[j] = v;
      } else if (v != p.seen[j]) {
        first_reads.flush();
        check_unchanged(a + k, p.seen[j]);
      }
      if (p.reader[j] != op_) {
        p.reader[j] = op_;
        first = true;
      }
      d[k] = v;
    }
    // A RunNote holds just a start and a count, so a byte that is not new must end the run. If
    // byte 4 of 10 was already read by this operation, the runs are {a, 4} and {a + 5, 5}.
    if (first) first_reads.add(k);
    else first_reads.flush();
  }
  first_reads.flush();
}

void ChipMemory::write_run(Page& p, uint32_t i, uint32_t a, uint8_t* m, const uint8_t* s, uint32_t n) {
  if (!op_) {
    for (uint32_t k = 0; k < n; ++k) {
      if (p.writer[i + k]) p.shadow[i + k] = s[k];
      else m[k] = s[k];
    }
    return;
  }
  // Bytes that no queued work touches: all poisoned, written first by this operation.
  if (AllAre(p.writer + i, n, 0) && AllAre(p.reader + i, n, 0)) {
    std::memset(m, kPoison, n);
    std::memcpy(p.shadow + i, s, n);
    std::fill_n(p.writer + i, n, op_);
    note(record().writes, a, n);
    return;
  }
  RunNote first_writes(*this, &Op::writes, a);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t j = i + k;
    if (!p.writer[j]) {
      if (p.reader[j] && m[k] != p.seen[j]) {
        first_writes.flush();
        check_unchanged(a + k, p.seen[j]);
      }
      p.reader[j] = 0;
      m[k] = kPoison;
    }
    p.shadow[j] = s[k];
    if (p.writer[j] == op_) {
      first_writes.flush();
      continue;
    }
    p.writer[j] = op_;
    first_writes.add(k);
  }
  first_writes.flush();
}

// A piece that does not lie in one RAM region is done byte by byte, which reports where it leaves
// memory.
void ChipMemory::read_block(uint32_t a, void* dst, size_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  // Pieces stop at page ends because the tracking arrays are per page: 4 bytes at 0xFFE are done
  // as 2 at 0xFFE and 2 at 0x1000.
  by_page(a, n, [&](uint32_t at, uint32_t k) {
    if (const uint8_t* m = mem_.ram_bytes(at, k)) {
      read_run(page(at), at & (kPageSize - 1), at, m, d, k);
    } else {
      for (uint32_t j = 0; j < k; ++j) d[j] = read_byte(at + j);
    }
    d += k;
  });
}

void ChipMemory::write_block(uint32_t a, const void* src, size_t n) {
  const auto* s = static_cast<const uint8_t*>(src);
  by_page(a, n, [&](uint32_t at, uint32_t k) {
    if (uint8_t* m = mem_.ram_bytes(at, k)) {
      write_run(page(at), at & (kPageSize - 1), at, m, s, k);
    } else {
      for (uint32_t j = 0; j < k; ++j) write_byte(at + j, s[j]);
    }
    s += k;
  });
}

void ChipMemory::finish_writes(const Run& r, uint32_t id) {
  by_page(r.a, r.n, [&](uint32_t a, uint32_t n) {
    Page& p = page(a);
    const uint32_t i = a & (kPageSize - 1);
    uint8_t* m = mem_.ram_bytes(a, n);
    // All of the piece still the operation's and still poison: its bytes at once.
    if (m && AllAre(p.writer + i, n, id) && std::all_of(m, m + n, [](uint8_t b) { return b == kPoison; })) {
      std::memcpy(m, p.shadow + i, n);
      std::fill_n(p.writer + i, n, 0u);
      return;
    }
    for (uint32_t k = 0; k < n; ++k) {
      // A later operation has overwritten this byte, so it stays poisoned until that one is done.
      if (p.writer[i + k] != id) continue;
      uint8_t& b = m ? m[k] : raw(a + k);
      if (b != kPoison)
        fault("chip: the processor wrote linear 0x%08X (0x%02X) while queued chip work was still "
              "to draw there: wait for the chip first",
              a + k, b);
      b = p.shadow[i + k];
      p.writer[i + k] = 0;
    }
  });
}

void ChipMemory::finish_reads(const Run& r, uint32_t id) {
  by_page(r.a, r.n, [&](uint32_t a, uint32_t n) {
    Page& p = page(a);
    const uint32_t i = a & (kPageSize - 1);
    const uint8_t* m = mem_.ram_bytes(a, n);
    // All of the piece read by the operation, unwritten and unchanged: done at once.
    if (m && AllAre(p.reader + i, n, id) && AllAre(p.writer + i, n, 0) && std::memcmp(m, p.seen + i, n) == 0) {
      std::fill_n(p.reader + i, n, 0u);
      return;
    }
    for (uint32_t k = 0; k < n; ++k) {
      // The byte was since read by a later operation, which will check it, or written, which
      // checked it already.
      if (p.reader[i + k] != id) continue;
      if (!p.writer[i + k] && (m ? m[k] : raw(a + k)) != p.seen[i + k]) check_unchanged(a + k, p.seen[i + k]);
      p.reader[i + k] = 0;
    }
  });
}

void ChipMemory::done(uint32_t op) {
  // Finishes every recorded operation up to op, even if op itself has no record: with 3, 5 and 7
  // queued, done(6) finishes 3 and 5.
  while (!ops_.empty() && ops_.front().id <= op) {
    const Op o = std::move(ops_.front());
    ops_.pop_front();
    for (const Run& r : o.writes) finish_writes(r, o.id);
    for (const Run& r : o.reads) finish_reads(r, o.id);
  }
}

bool ChipMemory::pending(uint32_t a, uint32_t n) const {
  bool found = false;
  by_page(a, n, [&](uint32_t at, uint32_t k) {
    // by_page cannot be stopped early, so once a pending byte is found the remaining pieces are
    // skipped here. Bytes that are only read do not count as pending.
    const Page* p = found ? nullptr : find_page(at);
    if (!p) return;
    const uint32_t* w = p->writer + (at & (kPageSize - 1));
    found = std::any_of(w, w + k, [](uint32_t v) { return v != 0; });
  });
  return found;
}

}  // namespace kz::sim
