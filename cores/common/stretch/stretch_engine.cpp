#include "cores/common/stretch/stretch_engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cores/common/host_access.h"

namespace kz::core::stretch {

namespace {

constexpr int64_t kOne = int64_t(1) << 20;  // 1.0 in 12.20
constexpr int32_t kRefused = -1;
constexpr uint32_t kStripColumns = 1024;
constexpr int32_t kChipLimit = 0x800;  // extents the scaling objects take

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// One batch of the buffer path (destination rows y to y + h - 1).
struct Batch {
  int32_t y = 0, h = 0;
  uint32_t first = 0;  // the first source row converted (from the first row read)
  uint32_t rows = 0;   // rows converted into the half
  uint32_t vphase = 0;
};

// One strip of at most 1024 source columns (the whole row with the chip flag).
struct Strip {
  uint32_t row_width = 0;
  uint32_t byte_offset = 0;
  int32_t dest_left = 0;
  uint32_t hphase = 0;   // buffer path
  int32_t point_x16 = 0; // command path: the strip's left edge in 1/16 pixels
  bool row_end = false;  // 24 bpp
};

// Where the source rows are: line L (in the record's row numbering) starts at byte offset
// origin + L * stride + (L / lines per segment) * fill of the bits' selector; the rows are read
// from line `first_line` on, upwards in that numbering when `descending`.
struct Rows {
  int64_t origin = 0, stride = 0;
  uint32_t lps = 0x7FFF, fill = 0;
  int32_t first_line = 0;
  bool descending = false;
  uint32_t count = 0;    // SrcYE
  uint32_t step = 1;     // 2^k: every step-th row is read (decimation)
  uint32_t data_bytes = 0;  // bytes of a source row's pixels
  uint32_t linear_lo = 0;   // linear address of byte offset `lo`
  int64_t lo = 0;

  int64_t offset(uint32_t r) const {
    const int64_t line = descending ? int64_t(first_line) - r : int64_t(first_line) + r;
    return origin + line * stride + (lps ? line / lps * fill : 0);
  }
  uint32_t linear(uint32_t r, uint32_t byte_offset) const {
    return linear_lo + uint32_t(offset(r) + byte_offset - lo);
  }
  // The row that lies highest in memory, of those read.
  uint32_t end_row() const {
    const uint32_t last = count - 1;
    return offset(last) > offset(0) ? last : 0;
  }
};

struct Plan {
  bool command = false;
  // Buffer path.
  uint32_t hstep = 0, vstep = 0, vstep_full = 0, shift = 0;
  uint32_t capacity = 0;
  std::vector<Batch> batches;
  // Command path.
  uint32_t hfactor = 0, vfactor = 0;
  std::vector<Strip> strips;
  Rows rows;
};

// The first multiple of q (16.16) whose integer part is at least x: its index.
int64_t FirstMultiple(int64_t q, int64_t x) { return x <= 0 ? 0 : (x * 65536 + q - 1) / q; }

// Step 16: per depth the byte offset, lead, DIB pitch, row width, edge flag, row bytes and
// colour table. 0 for a depth without converters; -1 for a device bitmap of 4 or 8 bits per
// pixel, which has no colour table to convert by (the host stretches it).
int32_t DepthSetup(StretchRecord& rec, const StretchBuild& b, int32_t src_xe, int32_t src_x) {
  const int32_t w = rec.width;
  uint32_t unit = 2;  // bytes of a converted pixel
  auto pitch_for_dib = [&](int64_t p) {
    if (rec.kind == 1) rec.pitch = int32_t(p);
  };
  switch (rec.bpp) {
    case 1:
      rec.byte_offset = uint32_t(src_x) >> 3;
      rec.lead = (8 - (uint32_t(src_x) & 7)) & 7;
      rec.row_width = uint32_t(src_xe + 1) & ~1u;
      rec.edge = ((src_x + int32_t(rec.row_width)) & ~7) > ((src_x + src_xe) & ~7);
      for (uint32_t i = 0; i < 4; ++i)
        rec.table[i] = ((i >> 1) ? rec.colour1 : rec.colour0) |
                       ((i & 1) ? rec.colour1 : rec.colour0) << 16;
      break;
    case 4: {
      if (rec.kind == 0) return kRefused;
      rec.byte_offset = uint32_t(src_x) >> 1;
      rec.lead = uint32_t(src_x) & 1;
      pitch_for_dib(((int64_t(w) + 7) & ~int64_t(7)) / 2);
      rec.row_width = uint32_t(src_xe + 1) & ~1u;
      rec.edge = rec.lead ? (src_xe & 1) != 0 : false;
      const uint32_t n = rec.colour_count == 0 ? 16 : std::min<uint32_t>(rec.colour_count, 16);
      std::array<uint32_t, 16> c{};
      for (uint32_t i = 0; i < n; ++i) c[i] = b.quad16(rec.dib_colours[i]);
      for (uint32_t v = 0; v < 256; ++v) rec.table[v] = c[v >> 4] | c[v & 15] << 16;
      break;
    }
    case 8: {
      if (rec.kind == 0) return kRefused;
      rec.byte_offset = uint32_t(src_x);
      pitch_for_dib((int64_t(w) + 3) & ~int64_t(3));
      const uint32_t n = rec.colour_count == 0 ? 256 : std::min<uint32_t>(rec.colour_count, 256);
      rec.table.fill(0);
      if (b.screen_bits == 32) {
        rec.row_width = uint32_t(src_xe);
        rec.edge = false;
        unit = 4;
        for (uint32_t i = 0; i < n; ++i) rec.table[i] = rec.dib_colours[i];
      } else {
        rec.row_width = uint32_t(src_xe + 3) & ~3u;
        if (src_x + int32_t(rec.row_width) > w) rec.row_width = uint32_t(w - src_x + 1) & ~1u;
        rec.edge = (src_xe & 1) != 0;
        for (uint32_t i = 0; i < n; ++i) rec.table[i] = b.quad16(rec.dib_colours[i]);
      }
      break;
    }
    case 16:
      rec.byte_offset = uint32_t(src_x) * 2;
      pitch_for_dib(((int64_t(w) + 1) & ~int64_t(1)) * 2);
      rec.row_width = uint32_t(src_xe + 1) & ~1u;
      rec.edge = src_x + int32_t(rec.row_width) >= w ? (src_xe & 1) != 0 : false;
      break;
    case 24:
      rec.byte_offset = uint32_t(src_x) * 3;
      pitch_for_dib((int64_t(w) * 3 + 3) & ~int64_t(3));
      rec.row_width = uint32_t(src_xe);
      rec.edge = false;
      unit = 4;
      break;
    case 32:
      rec.byte_offset = uint32_t(src_x) * 4;
      pitch_for_dib(int64_t(w) * 4);
      rec.row_width = uint32_t(src_xe);
      rec.edge = false;
      unit = 4;
      break;
    default: return 0;
  }
  rec.row_bytes = (rec.chip ? rec.row_width : std::min(rec.row_width, kStripColumns)) * unit;
  return 1;
}

// Bytes of 1024 source pixels: how far a strip moves along the row.
uint32_t StripBytes(uint32_t bpp) { return kStripColumns * bpp / 8; }

// The buffer path's steps, batches and their refusals (steps 1 to 12 of the band).
int32_t PlanBuffer(const StretchRecord& rec, uint32_t half, int32_t src_xe, int32_t src_ye,
                   int32_t dest_xe, int32_t dest_ye, Plan& p) {
  const uint32_t rb = rec.row_bytes;
  if (rb == 0 || rb > half) return kRefused;
  const uint32_t fit = (half - std::min(half, 2 * rb)) / rb;
  const uint32_t R = fit > 32 ? 32 : fit > 16 ? 16 : fit > 8 ? 8 : fit > 4 ? 4 : 2;
  p.capacity = half / rb;
  if (src_xe <= 0 || src_ye <= 0) return kRefused;
  if (src_xe >= kChipLimit || src_ye >= kChipLimit || Abs(dest_xe) >= kChipLimit ||
      Abs(dest_ye) >= kChipLimit)
    return kRefused;
  // Steps in 12.20 source pixels per destination pixel; an enlargement is given one more
  // destination pixel per whole factor so that the last samples stay inside the row.
  auto step = [](int64_t s, int64_t d) -> int64_t {
    int64_t st = (s << 20) / d;
    if (st < kOne) {
      if ((st >> 10) == 0) return 0;
      st = (s << 20) / (d + ((int64_t(0x40000000) / (st >> 10)) >> 20));
    }
    return st;
  };
  int64_t sx = step(src_xe, dest_xe), sy = step(src_ye, dest_ye);
  if (sx == 0 || sy == 0) return kRefused;
  if (sy > 0x40000000) return kRefused;
  const int64_t sy_full = sy;
  uint32_t k = 0;
  while (sy >= int64_t(R) << 20) {
    sy >>= 1;
    ++k;
  }
  if ((sy >> 10) == 0 || (sx >> 10) == 0 || sx > 0x40000000) return kRefused;
  const int64_t batch = ((int64_t(0x40000000) / ((sy + 0x200) >> 10)) * R) >> 20;
  if (batch <= 0) return kRefused;
  p.hstep = uint32_t(sx);
  p.vstep = uint32_t(sy);
  p.vstep_full = uint32_t(sy_full);
  p.shift = k;
  p.rows.step = 1u << k;

  // The vertical position (12.20, from the first row read): the first multiple of the step at or
  // after SrcY, kept to its fraction.
  const int64_t qy = sy_full >> 4;
  if (qy == 0) return kRefused;
  const int64_t m = FirstMultiple(qy, rec.src.y);
  int64_t pos = ((m * qy) << 4) & (kOne - 1);

  int32_t y = rec.start_y, remaining = rec.dst.h;
  // Whole batches above the clip are skipped.
  if (rec.clip_top > y) {
    int32_t skipped = 0;
    while (y + batch < rec.clip_top) {
      y += int32_t(batch);
      skipped += int32_t(batch);
    }
    remaining -= skipped;
    pos += int64_t(skipped) * sy_full;
    if ((pos >> 20) > src_ye - 1) pos = int64_t(src_ye - 1) << 20 | (pos & (kOne - 1));
  }
  if (y + remaining > rec.clip_bottom) remaining -= y + remaining - rec.clip_bottom;

  const uint32_t dec = 1u << k;
  while (remaining > 0) {
    const bool last = remaining < batch;
    int32_t h = last ? remaining : int32_t(batch);
    for (;;) {
      // The end position: the last batch's as if it were whole, held below the last row.
      int64_t next = pos + (last ? batch : h) * sy_full;
      if (((next + kOne) >> 20) > src_ye - 1) next = int64_t(src_ye - 2) << 20;
      const int64_t first = pos >> 20;
      int64_t n = ((next + kOne) >> 20) - first;
      int64_t rows = (n + dec - 1) >> k;
      // Every row the chip samples for these destination rows is sent, and no row past the
      // source.
      const int64_t sampled = ((((pos & (kOne - 1)) + int64_t(h - 1) * sy_full) >> k) >> 20) + 1;
      rows = std::min<int64_t>(std::max(rows, sampled), (src_ye - 1 - first) / dec + 1);
      if (k > 0 && rows > R) return kRefused;
      if (rows > int64_t(p.capacity)) {
        if (h == 1) return kRefused;
        --h;  // a batch that would overflow its half is made smaller
        continue;
      }
      Batch bt;
      bt.y = y;
      bt.h = h;
      bt.first = uint32_t(first);
      bt.rows = uint32_t(rows);
      bt.vphase = uint32_t(((pos & (kOne - 1)) >> k) >> 16);
      p.batches.push_back(bt);
      pos = next;
      break;
    }
    y += h;
    remaining -= h;
    if (last) break;
  }
  return 1;
}

// The command path's factors and their refusals.
int32_t PlanCommand(int32_t src_xe, int32_t src_ye, int32_t dest_xe, int32_t dest_ye, Plan& p) {
  if (src_xe <= 0 || src_ye <= 0) return kRefused;
  if (Abs(dest_xe) >= kChipLimit || Abs(dest_ye) >= kChipLimit) return kRefused;
  // 12.20 destination pixels per source pixel; a factor with a fraction is raised so that the
  // scaled row covers its destination.
  auto factor = [](int64_t d, int64_t s, int64_t& f) {
    f = (d << 20) / s;
    if (f > kOne && (f & (kOne - 1))) {
      const int64_t i = f >> 20;
      if (d + i >= kChipLimit) return false;
      f = ((d + i) << 20) / s;
    } else if (f < kOne && (f & (kOne - 1)) && f != kOne / 2) {
      if (d + 1 >= kChipLimit) return false;
      f = ((d + 1) << 20) / s;
    }
    return f > 0;
  };
  int64_t fx = 0, fy = 0;
  if (!factor(dest_xe, src_xe, fx) || !factor(dest_ye, src_ye, fy)) return kRefused;
  uint32_t k = 0;
  while (fy < kOne / 2) {
    fy <<= 1;
    ++k;
  }
  p.hfactor = uint32_t(fx);
  p.vfactor = uint32_t(fy);
  p.shift = k;
  p.rows.step = 1u << k;
  return 1;
}

// Converts row r of the strip into `out`; the row highest in memory reads nothing past its
// source row (the bytes after it are taken as 0).
size_t ConvertRow(const StretchRecord& rec, const Rows& rows, const Strip& st, ConvertFn convert,
                  sim::LinearMemory& mem, uint32_t r, std::vector<uint8_t>& pad, uint32_t* out) {
  const uint32_t need = ReadBytes(rec, st.row_width);
  const uint32_t avail = rows.data_bytes > st.byte_offset ? rows.data_bytes - st.byte_offset : 0;
  const uint32_t at = rows.linear(r, st.byte_offset);
  RowSource src;
  if (r == rows.end_row() && need > avail) {
    pad.assign(need, 0);
    if (avail) std::memcpy(pad.data(), mem.span(at, avail).data(), avail);
    src.bytes = pad.data();
  } else {
    src.bytes = need ? mem.span(at, need).data() : nullptr;
  }
  return need ? convert(rec, src, st.row_width, out) : 0;
}

}  // namespace

int32_t StretchEngine(sim::Machine& m, StretchRecord& rec, const StretchInput& in,
                      const StretchBuild& b, StretchChannel& ch) {
  // 1. The extents.
  rec.src = in.src;
  rec.dst = in.dst;
  int32_t src_xe = in.src.w, src_ye = in.src.h, src_x = in.src.x, src_y = in.src.y;
  int32_t dest_xe = in.dst.w, dest_ye = in.dst.h, dest_x = in.dst.x, dest_y = in.dst.y;
  if (rec.width <= 0 || rec.height == 0 || src_xe <= 0 || src_ye <= 0) return kRefused;
  // 2, 3. A top-down DIB counts its rows from the top.
  const int vsign = dest_ye > 0 ? 1 : -1;
  int32_t height = rec.height;
  if (height < 0) {
    dest_ye = -Abs(dest_ye);
    height = -height;
    src_y = height - src_y - src_ye;
  }
  // 4. Nothing of the source rectangle lies in the source.
  int32_t src_right = src_x + src_xe, src_bottom = src_y + src_ye;
  if (src_x >= rec.width || src_y >= height || src_right <= 0 || src_bottom <= 0) return 1;
  // 5. A vertical shrink the host wants done by its stretch mode.
  const int32_t d_abs = Abs(dest_ye);
  if (d_abs < src_ye && (in.hw_flags & 0x10) && (in.stretch_mode & 3)) return kRefused;
  // 6. Large ratios and copies at ratio 1 of deep sources take the chip path.
  if (b.fixed_ratios) {
    const int64_t rx = (int64_t(dest_xe) << 20) / src_xe, ry = (int64_t(dest_ye) << 20) / src_ye;
    const int64_t four = 4 * kOne;
    if (rx > four || rx < -four || ry > four || ry < -four) rec.chip = true;
    if (rec.bpp >= 8 && (rx == kOne || rx == -kOne) && (ry == kOne || ry == -kOne)) rec.chip = true;
  } else {
    const int32_t rx = dest_xe / src_xe, ry = dest_ye / src_ye;
    if (Abs(rx) > 4 || Abs(ry) > 4) rec.chip = true;
    if (rec.bpp >= 16 && Abs(rx) == 1 && Abs(ry) == 1) rec.chip = true;
  }
  // 7, 8. The destination's far edges and the clip.
  int32_t dest_right = dest_x + dest_xe, dest_bottom = dest_y + d_abs;
  int32_t cl = 0, ct = 0, cr = 0x800, cb = b.default_clip_bottom;
  if (in.clip) {
    cl = std::max((*in.clip)[0], 0);
    ct = std::max((*in.clip)[1], 0);
    cr = (*in.clip)[2];
    cb = (*in.clip)[3];
    if (cr <= cl || cb <= ct) return kRefused;
  }
  // 9. Horizontal clipping to the source; mirroring ends here.
  const int64_t fxe = in.dst.w, fse = in.src.w;
  if (src_x < 0) {
    dest_x -= int32_t(fxe * src_x / fse);
    src_x = 0;
  }
  if (src_right > rec.width) {
    dest_right -= int32_t(fxe * (src_right - rec.width) / fse);
    src_right = rec.width;
  }
  dest_xe = dest_right - dest_x;
  if (dest_xe <= 0) return kRefused;
  // 10. Vertical clipping to the source.
  const int64_t dd = d_abs, ss = in.src.h;
  if (rec.kind == 1 && dest_ye > 0) {
    // A bottom-up DIB drawn upright: its row SrcY is the lowest on the screen.
    if (src_y < 0) {
      dest_bottom += int32_t(dd * src_y / ss);
      src_y = 0;
    }
    if (src_bottom > height) {
      dest_y += int32_t(dd * (src_bottom - height) / ss);
      src_bottom = height;
    }
    dest_ye = dest_y - dest_bottom;
    if (dest_ye >= 0) return 1;
  } else {
    if (src_y < 0) {
      dest_y -= int32_t(dd * src_y / ss);
      src_y = 0;
    }
    if (src_bottom > height) {
      dest_bottom -= int32_t(dd * (src_bottom - height) / ss);
      src_bottom = height;
    }
    dest_ye = dest_bottom - dest_y;
    if (dest_ye <= 0) return 1;
  }
  // 11. The clipped source; the clip keeps to the destination rectangle's columns.
  src_xe = src_right - src_x;
  src_ye = src_bottom - src_y;
  cl = std::max(cl, dest_x);
  cr = std::min(cr, dest_x + dest_xe);
  // 12. Operations that use the pattern are the host's.
  const uint8_t rop = rec.rop3;
  if ((rop & 0x0F) != (rop >> 4)) return kRefused;
  if (rop != 0xCC && b.screen_bits > 8) rec.chip = true;
  // 15, 16. Compression, and the depth's converters.
  if (rec.compression != 0) return kRefused;
  rec.to555 = b.to555;
  {
    const int32_t served = b.depth8_setup ? b.depth8_setup(rec, uint32_t(src_xe), uint32_t(src_x))
                                          : DepthSetup(rec, b, src_xe, src_x);
    if (served != 1) return served;
  }
  // 20. Where the drawing starts, and the clip's far edge.
  int32_t start_y;
  if (dest_ye < 0) {
    start_y = dest_y - dest_ye;
    ct = std::max(ct, dest_y);
  } else if (vsign < 0 && rec.kind == 1) {
    start_y = dest_y - dest_ye;
    cb = std::min(cb, dest_y);
  } else {
    start_y = dest_y;
    cb = std::min(cb, dest_y + dest_ye);
  }
  // 24. The rows read in the order they are drawn, downwards.
  const bool descending = dest_ye < 0;
  if (descending) {
    start_y = dest_y;
    dest_ye = -dest_ye;
  }
  // The clip keeps to the destination rectangle and to what the chip may draw into.
  ct = std::max(ct, start_y);
  cb = std::min(cb, start_y + dest_ye);
  cr = std::min(cr, rec.dest_width);
  cb = std::min(cb, rec.dest_height);
  if (cr <= cl || cb <= ct) return 1;
  rec.clip_left = cl;
  rec.clip_top = ct;
  rec.clip_right = cr;
  rec.clip_bottom = cb;
  rec.src = {src_ye, src_xe, src_y, src_x};
  rec.dst = {dest_ye, dest_xe, dest_y, dest_x};
  rec.start_y = start_y;
  rec.dest_left = dest_x;
  rec.dest_right = dest_x + dest_xe;

  // The source rows: where they lie and that they are there.
  Plan p;
  Rows& rows = p.rows;
  rows.count = uint32_t(src_ye);
  rows.descending = descending;
  rows.first_line = descending ? src_y + src_ye - 1 : src_y;
  rows.data_bytes = uint32_t((int64_t(rec.width) * rec.bpp + 7) / 8);
  uint16_t sel = rec.bits_sel;
  uint32_t off = rec.bits_off;
  if (rec.kind == 1 && !rec.bits_flat) {
    // 17. A DIB beyond its selector's limit is reached through its flat address.
    const int64_t end = int64_t(off) + int64_t(height) * rec.pitch;
    if (!m.desc.covers(sel, off, uint32_t(std::min<int64_t>(end - off, 0xFFFFFFFF)))) {
      const std::optional<uint32_t> flat = in.far_to_flat ? in.far_to_flat(sel, off) : std::nullopt;
      if (!flat) return 0;
      sel = sim::kFlatDataSelector;
      off = *flat;
    }
  }
  if (rec.pitch > 0) {
    rows.origin = off;
    rows.stride = rec.pitch;
  } else {
    rows.origin = int64_t(off) + int64_t(-int64_t(rec.pitch)) * (height - 1);
    rows.stride = rec.pitch;
  }
  if (rec.segment_index != 0) {
    rows.lps = rec.lines_per_segment ? rec.lines_per_segment : 0x7FFF;
    rows.fill = rec.fill_bytes;
  } else {
    rows.lps = 0;
  }

  // The path, and the strips.
  p.command = !(b.screen_bits > 8 && !rec.chip);
  const uint32_t total = rec.row_width;
  const uint32_t nstrips = rec.chip ? 1 : (total + kStripColumns - 1) / kStripColumns;
  int32_t result = p.command ? PlanCommand(src_xe, src_ye, dest_xe, dest_ye, p)
                             : PlanBuffer(rec, ch.half_bytes(), src_xe, src_ye, dest_xe, dest_ye, p);
  if (result != 1) return result;
  const int64_t qx = int64_t(p.hstep) >> 4;
  const int64_t k0 = p.command || qx == 0 ? 0 : FirstMultiple(qx, src_x);
  for (uint32_t s = 0; s < nstrips; ++s) {
    Strip st;
    st.row_width = rec.chip ? total : std::min(total - s * kStripColumns, kStripColumns);
    st.byte_offset = rec.byte_offset + s * StripBytes(rec.bpp);
    const int64_t sx = int64_t(src_x) + int64_t(s) * kStripColumns;
    if (p.command) {
      st.dest_left = dest_x;
      st.point_x16 = int32_t(dest_x * 16 + ((int64_t(s) * kStripColumns * p.hfactor) >> 16));
    } else {
      const int64_t ks = FirstMultiple(qx, sx);
      st.hphase = uint32_t(((ks * qx) & 0xFFFF) >> 12);
      st.dest_left = int32_t(dest_x + (ks - k0));
    }
    st.row_end = rec.bpp == 24 && int64_t(st.byte_offset) + int64_t(st.row_width) * 3 >= int64_t(rec.width) * 3;
    p.strips.push_back(st);
  }
  // Every byte any strip reads lies inside the bits' selector.
  {
    const StretchRecord& r0 = rec;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    const uint32_t end_row = rows.end_row();
    for (const Strip& st : p.strips) {
      rec.row_end = st.row_end;
      const int64_t need = ReadBytes(r0, st.row_width);
      const int64_t avail = rows.data_bytes > st.byte_offset ? rows.data_bytes - st.byte_offset : 0;
      for (uint32_t r : {0u, rows.count - 1}) {
        const int64_t o = rows.offset(r) + st.byte_offset;
        const int64_t n = r == end_row ? std::min(need, avail) : need;
        lo = std::min(lo, o);
        hi = std::max(hi, o + n);
      }
    }
    if (lo < 0 || hi > 0xFFFFFFFFll || hi <= lo) return 0;
    const std::optional<uint32_t> at = Reach(m, sel, uint32_t(lo), uint32_t(hi - lo), sim::Access::Read);
    if (!at) return 0;
    rows.lo = lo;
    rows.linear_lo = *at;
  }
  // 19. The converters. The depth was served above, so a table row without a member is not a
  // bad argument but a request the converters cannot take: the host's.
  ConvertFn convert = nullptr;
  RowGrouping grouping;
  if (b.depth8_member) {
    const LineToCommandMember* mbr = b.depth8_member(rec);
    if (!mbr || !mbr->convert) return kRefused;
    convert = mbr->convert;
    grouping = mbr->grouping;
  } else {
    const int32_t at = rec.bpp < kLineDepthMap.size() ? kLineDepthMap[rec.bpp] : -1;
    convert = p.command ? CommandMemberAt(b.screen_bits, at, &grouping) : BufferMemberAt(b.screen_bits, at);
    if (!convert) return kRefused;
  }
  rec.object = b.object(rec, p.command);
  rec.skip_shift = p.shift;

  // The writes: the raster operation, the object, the destination surface and the clip; the
  // strips; the screen's surface again.
  sim::LinearMemory& mem = m.mem;
  if (b.before_rows) b.before_rows();
  ch.begin(rec);
  std::vector<uint8_t> pad;
  std::vector<uint32_t> out(std::max<uint32_t>(total, 4) + 4);
  for (const Strip& st : p.strips) {
    rec.row_end = st.row_end;
    if (!rec.chip) ch.strip();
    if (p.command) {
      const int32_t point_y16 = start_y * 16;
      ch.command_image(st.row_width | uint32_t(src_ye) << 16, p.hfactor, p.vfactor,
                       uint32_t(uint16_t(st.point_x16)) | uint32_t(uint16_t(point_y16)) << 16);
      for (uint32_t r = 0; r < rows.count; r += rows.step) {
        const size_t n = ConvertRow(rec, rows, st, convert, mem, r, pad, out.data());
        ch.command_row(out.data(), n, grouping);
      }
    } else {
      ch.buffer_steps(p.hstep, p.vstep);
      const int32_t width = rec.dest_right - st.dest_left;
      int half = 0;
      for (const Batch& bt : p.batches) {
        const uint32_t base = ch.half_address(half);
        for (uint32_t i = 0; i < bt.rows; ++i) {
          const size_t n = ConvertRow(rec, rows, st, convert, mem, bt.first + i * rows.step, pad, out.data());
          if (n) std::memcpy(mem.span(base + i * rec.row_bytes, uint32_t(n * 4)).data(), out.data(), n * 4);
        }
        BatchWrite w;
        w.dest_point = uint32_t(uint16_t(st.dest_left)) | uint32_t(uint16_t(bt.y)) << 16;
        w.dest_size = uint32_t(uint16_t(width)) | uint32_t(uint16_t(bt.h)) << 16;
        w.source_size = st.row_width | bt.rows << 16;
        w.row_bytes = rec.row_bytes;
        w.half = half;
        w.phases = st.hphase | bt.vphase << 16;
        ch.buffer_batch(rec, w);
        half ^= 1;
      }
    }
  }
  ch.end(rec);
  return 1;
}

ConvertFn CommandMemberAt(int screen_bits, int32_t at, RowGrouping* grouping) {
  if (at < 0 || size_t(at) >= kLineTableSize) return nullptr;
  const LineToCommandMember& m = LineToCommandTable(screen_bits)[size_t(at)];
  if (grouping) *grouping = m.grouping;
  return m.convert;
}

ConvertFn BufferMemberAt(int screen_bits, int32_t at) {
  if (at < 0 || size_t(at) >= kLineTableSize) return nullptr;
  return LineToBufferTable(screen_bits)[size_t(at)].convert;
}

uint32_t MonoColour565(uint32_t r, uint32_t g, uint32_t b) {
  auto c = [](uint32_t v, unsigned drop) { return v ? (v - 1) >> drop : 0; };
  return c(r, 3) << 11 | c(g, 2) << 5 | c(b, 3);
}

uint32_t Quad565(uint32_t q) {
  return (q >> 19 & 0x1F) << 11 | (q >> 10 & 0x3F) << 5 | (q >> 3 & 0x1F);
}

uint32_t MonoColour555(uint32_t r, uint32_t g, uint32_t b) {
  auto c = [](uint32_t v) { return v ? (v - 1) >> 3 : 0; };
  return c(r) << 10 | c(g) << 5 | c(b);
}

uint32_t Quad555(uint32_t q) {
  return (q >> 19 & 0x1F) << 10 | (q >> 11 & 0x1F) << 5 | (q >> 3 & 0x1F);
}

}  // namespace kz::core::stretch
