// The simulated processor: the linear address space, the descriptor table, the code space of
// native routines placed at linear addresses, the stack operations of the segmented model, the
// model-specific registers and the spin hook that every busy wait runs.
//
// Control transfer. A routine is a native body placed at a linear code address with the kind of
// return that ends it: a 32-bit far return pops EIP then CS (each a 32-bit slot), a 16-bit far
// return pops IP then CS (16-bit slots), a near return pops EIP. A routine of kind Jump ends in a
// jump of its own and has no return. The caller pushes its return address, enters the routine by
// its address and, once the body has run and returned, checks that control came back to the
// place it pushed; anything else is a Fault. So a routine that returns through a stack it did not
// set up right fails at once instead of corrupting the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/machine/descriptors.h"
#include "sim/machine/far_ptr.h"
#include "sim/machine/linear_memory.h"
#include "sim/machine/regs.h"

namespace kz::sim {

enum class ReturnKind { Far32, Far16, Near32, Jump };

struct CodeEntry {
  std::string name;
  ReturnKind kind = ReturnKind::Far32;
  std::function<void(Regs&)> body;
};

// Fixed selectors of the system's flat model.
inline constexpr uint16_t kFlatCodeSelector = 0x28;
inline constexpr uint16_t kFlatDataSelector = 0x30;

class Msrs {
 public:
  struct Access {
    bool write;
    uint32_t index;
    uint64_t value;
    bool interrupts_enabled;
  };
  uint64_t read(const Regs& r, uint32_t index);
  void write(const Regs& r, uint32_t index, uint64_t value);
  void set(uint32_t index, uint64_t value) { values_[index] = value; }
  uint64_t peek(uint32_t index) const;
  const std::vector<Access>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  // The time-stamp counter advances by this much on every read.
  uint64_t tsc_step = 1000;

 private:
  std::map<uint32_t, uint64_t> values_;
  std::vector<Access> log_;
};

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  LinearMemory mem;
  DescriptorTable desc;
  Msrs msr;

  // Code space.
  void define(uint32_t linear, ReturnKind kind, std::string name, std::function<void(Regs&)> body);
  void undefine_range(uint32_t base, uint32_t size);
  const CodeEntry* code_at(uint32_t linear) const;
  // Linear address of a code location: the selector must be a present code segment covering off.
  uint32_t code_linear(uint16_t sel, uint32_t off) const;

  // Runs the routine at sel:off on the current stack; the body's own return kind pops the return
  // address that the caller pushed into regs.cs:eip.
  void enter(Regs& r, uint16_t sel, uint32_t off);
  // Far call with a 32-bit return (the callee must be a Far32 or a Jump routine).
  void call_far32(Regs& r, uint16_t sel, uint32_t off, uint16_t ret_sel, uint32_t ret_off);
  // Far call with a 16-bit return, as the host's own routines are called.
  void call_far16(Regs& r, uint16_t sel, uint16_t off, uint16_t ret_sel, uint16_t ret_off);
  // Near call within the flat code segment.
  void call_near32(Regs& r, uint32_t off, uint32_t ret_off);

  void ret_far32(Regs& r);
  void ret_far16(Regs& r);
  void ret_near32(Regs& r);

  // Stack operations on SS:ESP (a 16-bit stack segment uses and wraps SP only).
  void push16(Regs& r, uint16_t v);
  void push32(Regs& r, uint32_t v);
  uint16_t pop16(Regs& r);
  uint32_t pop32(Regs& r);
  uint32_t stack_linear(const Regs& r, uint32_t len, Access a) const;

  // Busy waits: every loop that waits for the chip calls spin() once per round. The hooks let the
  // chip models make progress; a wait that goes past the bound is a Fault, so a wait that would
  // spin forever fails the test instead of hanging it.
  void add_spin_hook(std::function<void()> hook) { spin_hooks_.push_back(std::move(hook)); }
  void spin(uint64_t& rounds);
  uint64_t spin_bound = 1'000'000;
  uint64_t total_spins = 0;

  // A locked exchange with a data word (the processor's one serialising operation the cores use);
  // observers (the chip models) see each one.
  uint32_t locked_exchange(uint32_t linear, uint32_t value);
  void add_fence_hook(std::function<void(uint32_t linear)> hook) { fence_hooks_.push_back(std::move(hook)); }

  // The processor's I/O space: a byte written to a port goes to the device that claims it; a
  // write to a port nobody claims is a Fault (the board has nothing there).
  void claim_port(uint16_t port, std::function<void(uint8_t value)> device) { ports_[port] = std::move(device); }
  void release_port(uint16_t port) { ports_.erase(port); }
  void out8(uint16_t port, uint8_t value);

 private:
  std::map<uint32_t, CodeEntry> code_;
  std::vector<std::function<void()>> spin_hooks_;
  std::vector<std::function<void(uint32_t)>> fence_hooks_;
  std::map<uint16_t, std::function<void(uint8_t)>> ports_;
};

// A busy wait: `SpinWait w(m); while (cond) w();`
class SpinWait {
 public:
  explicit SpinWait(Machine& m) : m_(m) {}
  void operator()() { m_.spin(rounds_); }
  uint64_t rounds() const { return rounds_; }

 private:
  Machine& m_;
  uint64_t rounds_ = 0;
};

}  // namespace kz::sim
