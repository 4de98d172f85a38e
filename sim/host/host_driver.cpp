/*
 * Plays the host around a core: the constructor maps memory, allocates selectors and writes the
 * records the core reads, attach() exchanges addresses through the core's export, and the call
 * functions enter the rows of the entry table obtained there. So attach() must come before
 * setup(), reset(), notify() and any other slot call. cpu_ holds the host's registers between
 * calls, and its stack pointer is the level to which the host's stack returns. The core can call
 * back six routines, which fault unless call_sp_ marks a call in progress.
 */
#include "sim/host/host_driver.h"

#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen2/hw_info_block.h"
#include "sim/host/host_layout.h"
#include "sim/machine/fault.h"

namespace kz::sim {

namespace de = kz::core::dibengine;
namespace hw = kz::gen1::hwinfo;
namespace hw2 = kz::gen2::hwinfo;

// A configured pitch of 0 means packed rows: 1024 pixels at 16 bits give 2048 bytes. The order of
// the body matters, since build_records() writes into the mapped memory and puts the selectors
// allocated before it into far pointers.
HostDriver::HostDriver(Machine& m, const HostConfig& cfg)
    : m_(m),
      cfg_(cfg),
      pitch_(cfg.pitch ? cfg.pitch : uint32_t(cfg.width) * (cfg.bpp / 8)),
      heap_(m, layout::kHostHeap, layout::kHostHeapSpan, cfg.heap_budget) {
  m_.mem.map_ram("host code", layout::kHostCode, layout::kHostCodeSize);
  m_.mem.map_ram("host stack", layout::kHostStack, 0x10000);
  m_.mem.map_ram("host data", layout::kHostData, 0x10000);
  m_.mem.map_ram("host scratch buffer", layout::kScratchBuffer, 0x10000);
  m_.mem.map_ram("notifier area", layout::kNotifierArea, layout::kNotifierAreaSize);
  m_.mem.map_ram("system stack", layout::kSystemStack, layout::kSystemStackSize);
  m_.mem.map_ram("video memory", layout::kVram, cfg_.vram_size);
  if (cfg_.generation == 2) {
    m_.mem.map_ram("command ring", layout::kCommandBuffer, layout::kCommandBufferSize);
    m_.mem.map_ram("staging buffer", layout::kStaging, hw2::kStagingBytes);
    m_.mem.map_ram("index buffer", layout::kIndexBuffer, layout::kIndexBufferSize);
  }

  // A limit is the last valid offset, not the size, hence the 1 taken off here and 0xFFFF for the
  // 64 KB segments.
  code_sel_ = m_.desc.allocate({.base = layout::kHostCode, .limit = layout::kHostCodeSize - 1, .code = true});
  stack_sel_ = m_.desc.allocate({.base = layout::kHostStack, .limit = 0xFFFF});
  data_sel_ = m_.desc.allocate({.base = layout::kHostData, .limit = 0xFFFF});
  scratch_sel_ = m_.desc.allocate({.base = layout::kScratchBuffer, .limit = 0xFFFF});
  // With base 0 and a 4 GB limit, an offset in this segment is a linear address, so the linear
  // addresses in the init block can be used through it directly.
  core_data_sel_ = m_.desc.allocate({.base = 0, .limit = 0xFFFFFFFF, .big = true});

  cpu_.cs = code_sel_;
  cpu_.ss = stack_sel_;
  cpu_.esp = cfg_.stack_top;
  cpu_.ds = data_sel_;
  cpu_.es = data_sel_;
  build_records();
  define_routines();
}

// The header has a 16:16 form for pointers handed to the core and a linear form for the host's own
// writes; both rest on kScreenHeader within the host data segment.
FarPtr16 HostDriver::screen_header() const { return {layout::kScreenHeader, data_sel_}; }
uint32_t HostDriver::screen_header_linear() const { return layout::kHostData + layout::kScreenHeader; }
uint32_t HostDriver::init_block_linear() const {
  return screen_header_linear() + layout::kInitBlockDistance;
}
uint32_t HostDriver::scratch_area_linear() const { return layout::kHostData + layout::kScratchArea; }
FarPtr16 HostDriver::scratch_area() const { return {layout::kScratchArea, data_sel_}; }
uint32_t HostDriver::notifier_area() const { return layout::kNotifierArea; }
uint32_t HostDriver::vram_base() const { return layout::kVram; }
uint32_t HostDriver::channel_base() const { return layout::kChannel; }
uint32_t HostDriver::colour_entries_linear() const { return layout::kHostData + layout::kColorEntries; }
uint32_t HostDriver::policy_record_linear() const { return layout::kHostData + layout::kPolicyRecord; }
// The ring's variables are three dwords in a row in the host data segment, at +0, +4 and +8. The
// core gets each address separately from the init block.
uint32_t HostDriver::write_pos_var() const { return layout::kHostData + layout::kRingVariables; }
uint32_t HostDriver::free_count_var() const { return write_pos_var() + 4; }
uint32_t HostDriver::subch7_var() const { return write_pos_var() + 8; }

void HostDriver::build_records() {
  LinearMemory& mem = m_.mem;
  const uint32_t bytespp = cfg_.bpp / 8;

  // The screen's DIBENGINE header; the low word of deDriverReserved holds the distance to
  // HostInitBlock, the high word something of the host's own.
  const uint32_t h = screen_header_linear();
  mem.write16(h + de::kType, de::kTypeValue);
  mem.write16(h + de::kWidth, cfg_.width);
  mem.write16(h + de::kHeight, cfg_.height);
  mem.write16(h + de::kWidthBytes, uint16_t(cfg_.width * bytespp));
  mem.write8(h + de::kPlanes, 1);
  mem.write8(h + de::kBitsPixel, cfg_.bpp);
  mem.write32(h + de::kDeltaScan, pitch_);
  mem.write32(h + de::kPDevice, screen_header().dword());
  // The selector written below is the flat one, so the offset of the bits is the linear address of
  // video memory.
  mem.write32(h + de::kBitsOffset, layout::kVram);
  mem.write16(h + de::kBitsSelector, kFlatDataSelector);
  mem.write16(h + de::kVersion, de::kVersionValue);
  // init_block_linear() adds the same distance, which keeps the block where this word points. The
  // distance must fit in 16 bits, or it would run into the host's high word.
  mem.write32(h + de::kDriverReserved, uint32_t(cfg_.driver_reserved_high) << 16 | layout::kInitBlockDistance);

  // HostInitBlock.
  if (cfg_.generation == 2) build_init_block_gen2();
  else build_init_block_gen1();

  // 256 colour entries 0x00RRGGBB: a grey ramp.
  for (uint32_t i = 0; i < 256; ++i) mem.write32(colour_entries_linear() + 4 * i, i * 0x010101);

  // HostScratchArea: the temporary 1-bit bitmap's header points at the scratch buffer.
  const uint32_t s = scratch_area_linear();
  // The scratch buffer is given twice, as a far pointer here and as a linear address at 0x1C, and
  // both must name the same memory.
  mem.write32(s + 0x0A, FarPtr16{0, scratch_sel_}.dword());
  mem.write32(s + 0x1C, layout::kScratchBuffer);
}

// The first generation's HostInitBlock.
void HostDriver::build_init_block_gen1() {
  LinearMemory& mem = m_.mem;
  const uint32_t bytespp = cfg_.bpp / 8;
  const uint32_t b = init_block_linear();
  // Derived from the pitch and not the width: a pitch of 2048 at 16 bits gives 1024 pixels even on
  // a screen 800 wide. The depth must be at least 8 bits, since bytespp is the divisor.
  mem.write16(b + hw::kPixelsPerLine, uint16_t(pitch_ / bytespp));
  // With no line count configured, video memory is reported as just the visible height.
  mem.write16(b + hw::kVramLines, cfg_.vram_lines ? cfg_.vram_lines : cfg_.height);
  mem.write32(b + hw::kVramBase, layout::kVram);
  mem.write8(b + hw::kBitsPerPixel, cfg_.bpp);
  mem.write16(b + hw::kFlags, cfg_.flags);
  mem.write32(b + hw::kFifo, layout::kChannel);
  mem.write32(b + hw::kHost1C, cfg_.host_1c);
  mem.write32(b + hw::kNotifierArea, layout::kNotifierArea);
  mem.write32(b + hw::kVramTag, cfg_.vram_tag);
  mem.write32(b + hw::kScreenHeader, screen_header().dword());
  mem.write32(b + hw::kPitch, pitch_);
  mem.write32(b + hw::kHost34, cfg_.host_34);
  // build_records() writes the colour ramp in either case; without colour entries only its address
  // is withheld.
  mem.write32(b + hw::kColorEntries, cfg_.colour_entries ? colour_entries_linear() : 0);
  mem.write16(b + hw::kVisibleWidth, cfg_.width);
  mem.write16(b + hw::kVisibleHeight, cfg_.height);
  for (int i = 0; i < 6; ++i) mem.write32(b + hw::kHostValues + 4 * uint32_t(i), cfg_.host_values[i]);
  mem.write32(b + hw::kOffscreenPolicy, policy_record_linear());
}

// The second generation's HostInitBlock: the ring and its variables (the ring empty, nothing
// known bound on subchannel 7), the five notifier records at the notifier area's start, the
// staging buffer and the buffer of the indexed images' colour tables.
void HostDriver::build_init_block_gen2() {
  LinearMemory& mem = m_.mem;
  const uint32_t bytespp = cfg_.bpp / 8;
  const uint32_t b = init_block_linear();
  mem.write16(b + hw2::kPixelsPerLine, uint16_t(pitch_ / bytespp));
  mem.write16(b + hw2::kVramLines, cfg_.vram_lines ? cfg_.vram_lines : cfg_.height);
  mem.write32(b + hw2::kVramBase, layout::kVram);
  mem.write8(b + hw2::kBitsPerPixel, cfg_.bpp);
  mem.write16(b + hw2::kFlags, cfg_.flags);
  mem.write32(b + hw2::kChannelRegs, layout::kRingRegs);
  mem.write32(b + hw2::kStaging, layout::kStaging);
  mem.write32(b + hw2::kHost1C, cfg_.host_1c);
  mem.write32(b + hw2::kNotifiers, layout::kNotifierArea);
  mem.write32(b + hw2::kVramTag, cfg_.vram_tag);
  mem.write32(b + hw2::kScreenPDevice, screen_header().dword());
  mem.write32(b + hw2::kPitch, pitch_);
  // The value configured as host_34 goes to kHost30 in this block, while the first generation's
  // block has it at kHost34.
  mem.write32(b + hw2::kHost30, cfg_.host_34);
  mem.write32(b + hw2::kColorEntries, cfg_.colour_entries ? colour_entries_linear() : 0);
  mem.write16(b + hw2::kVisibleWidth, cfg_.width);
  mem.write16(b + hw2::kVisibleHeight, cfg_.height);
  mem.write32(b + hw2::kCommandBuffer, layout::kCommandBuffer);
  mem.write32(b + hw2::kWritePosVar, write_pos_var());
  // Where the first generation's block takes all six host values in a row, this one takes the
  // first four, two here and two after the ring's variables.
  mem.write32(b + hw2::kHost48, cfg_.host_values[0]);
  mem.write32(b + hw2::kHost4C, cfg_.host_values[1]);
  mem.write32(b + hw2::kIndexBuffer, layout::kIndexBuffer);
  mem.write32(b + hw2::kFreeCountVar, free_count_var());
  mem.write32(b + hw2::kSubch7Var, subch7_var());
  mem.write32(b + hw2::kHost5C, cfg_.host_values[2]);
  mem.write32(b + hw2::kHost60, cfg_.host_values[3]);
  mem.write32(b + hw2::kOffscreenPolicy, policy_record_linear());
  mem.write32(b + hw2::kPutPortFlag, cfg_.put_port ? 1 : 0);
  // The write position is a linear address and not an offset, so an empty ring begins at the
  // buffer's own address.
  mem.write32(write_pos_var(), layout::kCommandBuffer);
  mem.write32(free_count_var(), 0);
  mem.write32(subch7_var(), 0);
}

// What a 16-bit routine of the host may leave changed besides its results: the general registers,
// the data and extra segment registers, and the registers that carried its arguments and the other
// routines' results. Each call leaves other values, so a caller that counts on one of them keeping
// its value fails.
void HostDriver::clobber(Regs& r, int routine) {
  // Each value follows from the one before, so a run from the same starting scramble_ sees the
  // same sequence and a failure can be repeated.
  auto next = [this] {
    scramble_ = scramble_ * 1103515245u + 12345u;
    return scramble_;
  };
  for (uint32_t& g : r.general) g = next();
  r.result = next();
  r.second_result = next();
  // Setting the low three bits keeps the selector from being null, whatever the generator gave.
  r.ds = uint16_t(next() | 7);
  r.es = uint16_t(next() | 7);
  // Each of these tests spares the registers in which one routine returns its result: after
  // routine 3 the page address and handle survive and the block registers do not. Routines 2 and 4
  // return nothing, so all of them change. The comma puts both assignments under the if.
  if (routine != 1) r.block_pointer = next(), r.block_handle = uint16_t(next());
  if (routine != 3) r.page_address = next(), r.page_handle = next();
  if (routine != 5) r.flat_address = next();
  if (routine != 6) r.check_result = next();
  r.byte_count = next();
  r.page_count = next();
  r.far_pointer = next();
  r.header_selector = uint16_t(next());
}

// The routines run on the host's own stack, below the frame of the call in progress: the call-out
// thunks switch there before they call.
void HostDriver::check_routine_stack(const Regs& r, int routine) const {
  if (!call_sp_)
    fault("host routine %d was called while no call into the core is in progress", routine);
  const uint32_t sp = r.esp & 0xFFFF;
  // The 4 bytes are the size of a 16-bit far return address: with call_sp_ at 0x8000 the highest
  // stack pointer accepted is 0x7FFC. The lower bound of 0x100 catches a stack that is nearly used
  // up.
  if (selector_key(r.ss) != selector_key(stack_sel_) || sp + 4 > call_sp_ || sp < 0x100)
    fault("host routine %d runs on the stack 0x%04X:0x%08X, not on the host's stack below 0x%04X:0x%04X",
          routine, r.ss, r.esp, stack_sel_, call_sp_);
}

void HostDriver::define_routines() {
  // Routines count from 1 and the table from 0. attach() gives the core the offsets from this same
  // table, so a routine is defined exactly where the core will call it.
  auto at = [](int n) { return layout::kHostCode + layout::kRoutine[n - 1]; };
  // Wraps a routine's body between the stack check and the clobbering. clobber() has to come last,
  // as it overwrites the registers the body takes its arguments from; the body in turn must log
  // its call itself, while argument and result are still there.
  auto routine = [this, at](int n, const char* name, std::function<void(Regs&)> body) {
    m_.define(at(n), ReturnKind::Far16, name, [this, n, body = std::move(body)](Regs& r) {
      check_routine_stack(r, n);
      body(r);
      clobber(r, n);
    });
  };
  routine(1, "host.AllocGlobal", [this](Regs& r) {
    HostMemory::Block b = heap_.alloc_block(r.byte_count, true);
    // A failed allocation has handle 0 and gives a null pointer, so the core never gets a far
    // pointer made from a block that does not exist.
    r.block_pointer = b.handle ? FarPtr16{0, b.selector}.dword() : 0;
    r.block_handle = b.handle;
    routine_calls_.push_back({1, r.byte_count, r.block_pointer});
  });
  routine(2, "host.FreeGlobal", [this](Regs& r) {
    heap_.free_block(r.block_handle);
    routine_calls_.push_back({2, r.block_handle, 0});
  });
  routine(3, "host.AllocPages", [this](Regs& r) {
    HostMemory::Pages p = heap_.alloc_pages(r.page_count);
    r.page_address = p.linear;
    r.page_handle = p.handle;
    routine_calls_.push_back({3, r.page_count, r.page_address});
  });
  routine(4, "host.FreePages", [this](Regs& r) {
    heap_.free_pages(r.page_handle);
    routine_calls_.push_back({4, r.page_handle, 0});
  });
  routine(5, "host.FarToFlat", [this](Regs& r) {
    const FarPtr16 p = FarPtr16::from_dword(r.far_pointer);
    const Descriptor* d = m_.desc.lookup(p.sel);
    // A selector that is unknown or not present gives 0 instead of a fault. Otherwise base 0x20000
    // and offset 0x10 give 0x20010.
    r.flat_address = d && d->present ? d->base + p.off : 0;
    routine_calls_.push_back({5, r.far_pointer, r.flat_address});
  });
  routine(6, "host.CheckBitmap", [this](Regs& r) {
    // A header with no answer registered for its selector gets default_check.
    auto it = checks_.find(selector_key(r.header_selector));
    r.check_result = it == checks_.end() ? default_check : it->second;
    routine_calls_.push_back({6, r.header_selector, r.check_result});
  });
}

// Whatever segment registers and stack the caller passed are replaced by the host's own, while a
// data selector is kept if it is not 0. The arguments travel in registers, so the stack pointer
// must come back unchanged.
Regs HostDriver::call_export(uint32_t function, Regs r) {
  if (!export_) fault("host: no core attached");
  r.cs = cpu_.cs;
  r.ss = cpu_.ss;
  r.esp = cpu_.esp;
  r.ds = cpu_.ds;
  r.es = cpu_.es;
  r.function_number = function;
  if (!r.data_selector) r.data_selector = core_data_sel_;
  m_.call_far32(r, kFlatCodeSelector, export_, code_sel_, layout::kResume);
  if (r.esp != cpu_.esp || r.ss != cpu_.ss) fault("host: the export left the host's stack moved");
  if (r.ds != cpu_.ds) fault("host: the export did not give back the caller's data selector");
  return r;
}

// export_ is set first because call_export() faults without it. Function 3 then gives the core the
// host's selectors and routine offsets and returns the entry table that later slot calls read;
// functions 1 and 2 fetch the addresses of the core's own data.
void HostDriver::attach(uint32_t image_base, uint32_t export_linear) {
  image_base_ = image_base;
  export_ = export_linear;
  // A second view of the image's first 16 KB as a code segment, so offsets in it count from the
  // image base.
  code_alias_sel_ = m_.desc.allocate({.base = image_base, .limit = 0x3FFF, .code = true});
  Regs r;
  r.code_alias_selector = code_alias_sel_;
  r.host_code_selector = code_sel_;
  for (int i = 0; i < 6; ++i) r.routine_offsets[i] = layout::kRoutine[i];
  r.scratch_area_pointer = scratch_area().dword();
  r = call_export(3, r);
  entry_table_ = r.entry_table_address;
  private_stack_end_ = r.private_stack_end;
  hw_info_ = call_export(1).result;
  Regs two = call_export(2);
  data_area_ = two.result;
  host_shared_ = two.second_result;
}

// Slot 1 takes its arguments in registers: the header's far pointer in frame_pointer and the flags
// in frame_selector. No frame is pushed.
uint32_t HostDriver::setup(uint16_t flags) {
  Regs r = cpu_;
  r.frame_pointer = screen_header().dword();
  r.frame_selector = flags;
  last_slot_ = 1;
  return call_row_far(1, r);
}

uint32_t HostDriver::reset() {
  Regs r = cpu_;
  last_slot_ = 2;
  return call_row_far(2, r);
}

uint32_t HostDriver::call_row_far(int slot, Regs& r) {
  r.data_selector = core_data_sel_;
  r.ds = core_data_sel_;
  // A row of the entry table is 8 bytes, the offset first and the selector in the low half of the
  // second dword: slot 2 is read at +16 and +20.
  const uint32_t off = m_.mem.read32(entry_table_ + 8 * uint32_t(slot));
  const uint16_t sel = uint16_t(m_.mem.read32(entry_table_ + 8 * uint32_t(slot) + 4));
  m_.call_far32(r, sel, off, code_sel_, layout::kResume);
  if (r.esp != cpu_.esp) fault("host: slot %d left the host's stack moved", slot);
  return r.result;
}

// Runs on the flat system stack with flat selectors and starts from fresh registers instead of
// cpu_, so the host's 16-bit stack is not involved. The code travels in frame_pointer.
uint32_t HostDriver::notify(uint32_t code) {
  Regs r;
  r.cs = kFlatCodeSelector;
  r.ss = kFlatDataSelector;
  r.esp = layout::kSystemStack + layout::kSystemStackSize - 16;
  r.ds = kFlatDataSelector;
  r.frame_pointer = code;
  last_slot_ = 20;
  const uint32_t off = m_.mem.read32(entry_table_ + 8 * 20);
  m_.call_near32(r, off, layout::kSystemStack);  // any address of the caller serves
  return r.result;
}

// Lays out the frame of a 16-bit far call: the arguments in the order of args, the return selector
// and offset, then the saved BP. The result is the stack offset of that saved BP, so the argument
// pushed last lies at +6. Space for the host's locals follows below.
uint16_t HostDriver::push_frame(Regs& r, const FrameArgs& args) {
  for (const auto& a : args.args()) {
    if (a.dword) m_.push32(r, a.value);
    else m_.push16(r, uint16_t(a.value));
  }
  m_.push16(r, code_sel_);  // the far return of the host's own caller
  m_.push16(r, layout::kGdiReturn);
  m_.push16(r, layout::kSavedBp);
  last_frame_ = uint16_t(r.esp);
  // Subtracts in 16 bits so that the high half of ESP stays as it was: a low half of 0x8000 with
  // 0x40 bytes of locals becomes 0x7FC0.
  r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.esp - cfg_.host_locals);
  return last_frame_;
}

void HostDriver::reload_host_stack(Regs& r, uint32_t expected_sp) {
  // The host finds its stack pointer and selector at the returned stack pointer + 4 and + 8.
  const uint32_t sp = m_.mem.read32(m_.desc.linear(r.ss, r.esp + 4, 4, Access::Read));
  const uint16_t ss = m_.mem.read16(m_.desc.linear(r.ss, r.esp + 8, 2, Access::Read));
  r.esp = sp;
  r.ss = ss;
  // expected_sp is the stack pointer at the moment of the call, so this proves that row 46 saved
  // the right pair and left it where the host looks for it.
  if (r.ss != stack_sel_ || r.esp != expected_sp)
    fault("host: after row 46 the saved host stack is 0x%04X:0x%08X instead of 0x%04X:0x%08X", r.ss,
          r.esp, stack_sel_, expected_sp);
}

// Of the registers passed in, only frame_distance has an effect, and a nonzero one replaces the
// computed distance. The rest start from cpu_.
Regs HostDriver::call_through_row46(uint32_t slot_address, const FrameArgs& args, Regs r) {
  Regs in = r;
  r = cpu_;
  const uint16_t frame = push_frame(r, args);
  // The distance from the stack pointer up to the frame, which comes out as the size of the
  // locals: 0x8000 - 0x7FC0 = 0x40.
  r.frame_distance = uint16_t(frame - uint16_t(r.esp));
  if (in.frame_distance) r.frame_distance = in.frame_distance;
  enter_row46(r, slot_address);
  return r;
}

// Row 46 is entered by a far call and finds the row to run through slot_address, the address of
// its table entry and not its number.
void HostDriver::enter_row46(Regs& r, uint32_t slot_address) {
  r.slot_address = slot_address;
  r.data_selector = core_data_sel_;
  r.ds = core_data_sel_;
  const uint32_t sp_at_call = r.esp;
  const uint32_t off = m_.mem.read32(entry_table_ + 8 * 46);
  const uint16_t sel = uint16_t(m_.mem.read32(entry_table_ + 8 * 46 + 4));
  // Holds the stack level of this call for check_routine_stack(), which requires the routines
  // called back to run below it.
  const CallInProgress call(call_sp_, sp_at_call & 0xFFFF);
  m_.call_far32(r, sel, off, code_sel_, layout::kResume);
  // Row 46 returns on another stack, so the host's stack has to be reloaded and checked first.
  // Only then does setting ESP from cpu_ drop the arguments and the frame.
  reload_host_stack(r, sp_at_call);
  r.esp = cpu_.esp;
  r.ds = cpu_.ds;
}

uint32_t HostDriver::call(int slot, const FrameArgs& args) {
  last_slot_ = slot;
  return call_through_row46(entry_table_ + 8 * uint32_t(slot), args).result;
}

uint32_t HostDriver::call_dword(int slot, uint32_t arg) {
  last_slot_ = slot;
  Regs r = cpu_;
  m_.push32(r, arg);
  // No return address or saved BP is pushed here, so frame_distance leads to the argument itself
  // and last_frame_ keeps its earlier value.
  const uint16_t at = uint16_t(r.esp);
  r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.esp - cfg_.host_locals);
  r.frame_distance = uint16_t(at - uint16_t(r.esp));
  enter_row46(r, entry_table_ + 8 * uint32_t(slot));
  return r.result;
}

// Enters the slot directly instead of through row 46: the core gets the frame as offset and
// selector, and the code runs in the flat code segment while the stack is still the host's.
uint32_t HostDriver::call_near(int slot, const FrameArgs& args) {
  last_slot_ = slot;
  Regs r = cpu_;
  const uint16_t frame = push_frame(r, args);
  r.frame_pointer = frame;
  r.frame_selector = stack_sel_;
  r.data_selector = core_data_sel_;
  r.ds = core_data_sel_;
  r.cs = kFlatCodeSelector;
  const uint32_t sp = r.esp;
  const uint32_t off = m_.mem.read32(entry_table_ + 8 * uint32_t(slot));
  const CallInProgress call(call_sp_, sp & 0xFFFF);
  m_.call_near32(r, off, layout::kSystemStack);
  // The callee must leave the pushed frame in place. It needs no popping, because r is a copy and
  // the next call starts again from cpu_.esp.
  if (r.esp != sp) fault("host: the near row %d left the stack moved", slot);
  return r.result;
}

}  // namespace kz::sim
