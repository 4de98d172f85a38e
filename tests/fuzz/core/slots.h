// The core target's calls: one table entry per served slot (and a few of the host's own steps).
// An entry decodes its fields into a CallPlan; the target makes the plan on both boards.
//
// A slot joins the target with one entry appended to Entries() (slots.cpp): its name, the
// generations that serve it and its decoder, mostly built from the shared pieces below (a
// surface, a brush, a drawing mode, a span list, a rectangle, a record's placement). Entries are
// numbered by their place in the table, and a stored input names them by number: append, never
// reorder or remove. A decoder may add fields at its end; changing the fields it has changes what
// stored inputs mean (scripts/fuzz regenerates the seeds and the replay test says when).
#pragma once

#include <cstdint>
#include <vector>

#include "cores/common/slot_map.h"
#include "tests/fuzz/core/plan.h"

namespace kz::fuzz::core {

// What a decoder knows of the board.
struct Context {
  uint32_t pool = 1;  // surfaces in the pool (the screen is surface 0)
  int bits = 16;      // the core's depth
  int generation = 1;
  const kz::core::SlotMap* map = nullptr;  // the core's slot map
};

struct Entry {
  const char* name;
  uint32_t generations;  // bit g set: cores of generation g serve it
  CallPlan (*decode)(Fields& f, const Context& c);
};
const std::vector<Entry>& Entries();
// The entry a name stands for (recipes), or -1.
int EntryIndex(const char* name);

// Entry "row" takes any row of the core's slot map (field "row"): a row that has an entry of its
// own ("slotN") is decoded by it, any other row that holds a routine gets a frame of fuzzed
// pieces (FrameArg), so that a slot is fuzzed from the day its routine lands.
CallPlan AnyRow(Fields& f, const Context& c);
// One argument of a frame for a slot without an entry of its own: a surface, a brush, a drawing
// mode, a rectangle, a span list, a bitmap information header with its colours, a block of bits,
// bytes, a coordinate, any word or dword, or a pointer that names no record.
Arg FrameArg(Fields& f, CallPlan& p, const Context& c);

// The next call of an input: its entry (field "op"), then the entry's fields.
CallPlan DecodeCall(Fields& f, const Context& c, const Entry** entry = nullptr);

// Pieces of frames. Each adds the records it needs to the plan and gives the argument.
Arg SurfaceArg(Fields& f, CallPlan& p, const Context& c, const char* role, bool writable, int* pool_index);
Arg BrushArg(Fields& f, CallPlan& p, const Context& c);
// A drawing mode of the size its slot reads: the plain one, text's, stretching's (with the
// stretching mode).
enum class DrawModeKind { Plain, Text, Stretch };
Arg DrawModeArg(Fields& f, CallPlan& p, DrawModeKind kind);
Arg SpanListArg(Fields& f, CallPlan& p);
Arg RectArg(Fields& f, CallPlan& p, const char* name);
Arg GlyphSetArg(Fields& f, CallPlan& p);
// A BITMAPINFOHEADER with its colours; a block of bits (fields NAME.*).
Arg BitmapInfoArg(Fields& f, CallPlan& p, const char* name);
Arg BitsArg(Fields& f, CallPlan& p, const char* name);
// A coordinate or an extent: mostly near the board's surfaces, now and then any 16-bit value.
int16_t Coordinate(Fields& f, const char* name);

}  // namespace kz::fuzz::core
