/*
 * Runs native routines as if they were code at linear addresses, with control passing through a
 * simulated stack. A call pushes a return address, enter finds the target through the descriptor
 * table and runs its body, the return kind pops an address into CS:EIP, and the call compares that
 * with what it pushed. Pushes and pops reach memory through stack_linear, so they depend on the SS
 * in the caller's Regs. Fences, port writes and busy-wait rounds go to callbacks registered
 * beforehand, while register accesses are kept in a log.
 */
#include "sim/machine/machine.h"

#include "sim/machine/fault.h"

namespace kz::sim {

uint64_t Msrs::read(const Regs& r, uint32_t index) {
  uint64_t v = peek(index);
  // The caller gets the counter as it stood before the step: with a step of 1000, an unset counter
  // reads 0, then 1000. peek neither advances it nor logs.
  if (index == 0x10) values_[0x10] = v + tsc_step;
  log_.push_back({false, index, v, r.interrupts_enabled});
  return v;
}

void Msrs::write(const Regs& r, uint32_t index, uint64_t value) {
  values_[index] = value;
  log_.push_back({true, index, value, r.interrupts_enabled});
}

uint64_t Msrs::peek(uint32_t index) const {
  auto it = values_.find(index);
  return it == values_.end() ? 0 : it->second;
}

Machine::Machine() {
  // Base 0 with the full limit makes an offset equal to its linear address, so near calls under
  // the flat selector can use linear addresses directly.
  desc.set(kFlatCodeSelector, {.base = 0, .limit = 0xFFFFFFFF, .code = true, .big = true});
  desc.set(kFlatDataSelector, {.base = 0, .limit = 0xFFFFFFFF, .big = true});
}

void Machine::define(uint32_t linear, ReturnKind kind, std::string name,
                     std::function<void(Regs&)> body) {
  code_[linear] = CodeEntry{std::move(name), kind, std::move(body)};
}

void Machine::undefine_range(uint32_t base, uint32_t size) {
  code_.erase(code_.lower_bound(base), code_.lower_bound(uint32_t(uint64_t(base) + size - 1) + 1));
}

const CodeEntry* Machine::code_at(uint32_t linear) const {
  auto it = code_.find(linear);
  return it == code_.end() ? nullptr : &it->second;
}

uint32_t Machine::code_linear(uint16_t sel, uint32_t off) const {
  const Descriptor* d = desc.lookup(sel);
  if (!d || !d->present || !desc.allows(sel, Access::Execute))
    fault("control transfer to 0x%04X:0x%08X: not a present code segment", sel, off);
  if (off > d->limit) fault("control transfer to 0x%04X:0x%08X: past the segment limit", sel, off);
  return d->base + off;
}

void Machine::enter(Regs& r, uint16_t sel, uint32_t off) {
  uint32_t lin = code_linear(sel, off);
  const CodeEntry* e = code_at(lin);
  if (!e) fault("control transfer to 0x%04X:0x%08X (linear 0x%08X): no code there", sel, off, lin);
  // The body may define or undefine code; keep our own copy of what runs.
  CodeEntry entry = *e;
  // CS:EIP names the routine while its body runs. The return below then pops from whatever SS:ESP
  // the body left.
  r.cs = sel;
  r.eip = off;
  entry.body(r);
  switch (entry.kind) {
    case ReturnKind::Far32: ret_far32(r); break;
    case ReturnKind::Far16: ret_far16(r); break;
    case ReturnKind::Near32: ret_near32(r); break;
    // Nothing is popped here, so the body itself must leave CS:EIP at the caller's return address
    // or the caller's check faults.
    case ReturnKind::Jump: break;
  }
}

void Machine::call_far32(Regs& r, uint16_t sel, uint32_t off, uint16_t ret_sel, uint32_t ret_off) {
  // The selector goes first so that the offset lies at the lower address, where ret_far32 pops it
  // first. The check afterwards compares CS:EIP, not ESP.
  push32(r, ret_sel);
  push32(r, ret_off);
  enter(r, sel, off);
  if (r.cs != ret_sel || r.eip != ret_off)
    fault("far call to 0x%04X:0x%08X came back to 0x%04X:0x%08X instead of 0x%04X:0x%08X", sel, off,
          r.cs, r.eip, ret_sel, ret_off);
}

void Machine::call_far16(Regs& r, uint16_t sel, uint16_t off, uint16_t ret_sel, uint16_t ret_off) {
  push16(r, ret_sel);
  push16(r, ret_off);
  enter(r, sel, off);
  if (r.cs != ret_sel || r.eip != ret_off)
    fault("16-bit far call to 0x%04X:0x%04X came back to 0x%04X:0x%08X instead of 0x%04X:0x%04X", sel,
          off, r.cs, r.eip, ret_sel, ret_off);
}

void Machine::call_near32(Regs& r, uint32_t off, uint32_t ret_off) {
  // A null CS, as in a fresh Regs, counts as the flat code segment. enter stores the chosen
  // selector and a near return leaves it in place.
  uint16_t cs = r.cs ? r.cs : kFlatCodeSelector;
  push32(r, ret_off);
  enter(r, cs, off);
  if (r.eip != ret_off || r.cs != cs)
    fault("near call to 0x%08X came back to 0x%08X instead of 0x%08X", off, r.eip, ret_off);
}

void Machine::ret_far32(Regs& r) {
  r.eip = pop32(r);
  r.cs = uint16_t(pop32(r));
}

void Machine::ret_far16(Regs& r) {
  r.eip = pop16(r);
  r.cs = pop16(r);
}

void Machine::ret_near32(Regs& r) { r.eip = pop32(r); }

uint32_t Machine::stack_linear(const Regs& r, uint32_t len, Access a) const {
  const Descriptor* d = desc.lookup(r.ss);
  if (!d) fault("stack segment 0x%04X is null or unknown", r.ss);
  uint32_t sp = d->big ? r.esp : (r.esp & 0xFFFF);
  return desc.linear(r.ss, sp, len, a);
}

void Machine::push16(Regs& r, uint16_t v) {
  const Descriptor* d = desc.lookup(r.ss);
  if (!d) fault("push on null stack segment 0x%04X", r.ss);
  // On a 16-bit stack only the low half moves: ESP 0x00120000 becomes 0x0012FFFE, with no borrow
  // from the upper half. ESP moves before the write, so it stays lowered if the write faults.
  if (d->big) r.esp -= 2;
  else r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.esp - 2);
  mem.write16(stack_linear(r, 2, Access::Write), v);
}

void Machine::push32(Regs& r, uint32_t v) {
  const Descriptor* d = desc.lookup(r.ss);
  if (!d) fault("push on null stack segment 0x%04X", r.ss);
  if (d->big) r.esp -= 4;
  else r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.esp - 4);
  mem.write32(stack_linear(r, 4, Access::Write), v);
}

uint16_t Machine::pop16(Regs& r) {
  // Reading before ESP moves means a faulting pop leaves ESP as it was. stack_linear also faults
  // on an unknown SS, which is why d is used untested below.
  uint16_t v = mem.read16(stack_linear(r, 2, Access::Read));
  const Descriptor* d = desc.lookup(r.ss);
  if (d->big) r.esp += 2;
  else r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.esp + 2);
  return v;
}

uint32_t Machine::pop32(Regs& r) {
  uint32_t v = mem.read32(stack_linear(r, 4, Access::Read));
  const Descriptor* d = desc.lookup(r.ss);
  if (d->big) r.esp += 4;
  else r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.esp + 4);
  return v;
}

uint32_t Machine::locked_exchange(uint32_t linear, uint32_t value) {
  const uint32_t old = mem.read32(linear);
  mem.write32(linear, value);
  // Hooks run after the store, so one that reads the word sees the new value.
  for (auto& h : fence_hooks_) h(linear);
  return old;
}

void Machine::out8(uint16_t port, uint8_t value) {
  auto it = ports_.find(port);
  if (it == ports_.end()) fault("a byte 0x%02X went to I/O port 0x%X, which nothing on the board answers", value, port);
  it->second(value);
}

void Machine::spin(uint64_t& rounds) {
  ++total_spins;
  // rounds counts one wait, total_spins all of them. At a bound of 1,000,000 that round still
  // passes; the next one faults before its hooks run.
  if (++rounds > spin_bound)
    fault("a busy wait went past %llu rounds: it would spin forever", (unsigned long long)spin_bound);
  for (auto& h : spin_hooks_) h();
}

}  // namespace kz::sim
