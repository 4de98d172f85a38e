// The simulated 32-bit linear address space: a set of mapped regions (host memory, video memory,
// core images, the chip's channel window). Plain regions are RAM; device regions forward every
// access to a device model. Every access is bounds-checked; one outside every region, or one that
// runs past the end of its region, is a Fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kz::sim {

class MmioDevice {
 public:
  virtual ~MmioDevice() = default;
  // offset is relative to the start of the device's region; bytes is 1, 2 or 4.
  virtual uint32_t mmio_read(uint32_t offset, unsigned bytes) = 0;
  virtual void mmio_write(uint32_t offset, unsigned bytes, uint32_t value) = 0;
};

struct Region {
  std::string name;
  uint32_t base = 0;
  uint32_t size = 0;
  struct FreeDeleter {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], FreeDeleter> ram;  // null for a device region
  MmioDevice* device = nullptr;

  bool contains(uint32_t addr, uint64_t len) const {
    return addr >= base && uint64_t(addr) - base + len <= size;
  }
};

class LinearMemory {
 public:
  LinearMemory() = default;
  LinearMemory(const LinearMemory&) = delete;
  LinearMemory& operator=(const LinearMemory&) = delete;

  // Maps zero-filled RAM. Overlapping an existing region is a Fault.
  Region& map_ram(std::string name, uint32_t base, uint32_t size);
  Region& map_device(std::string name, uint32_t base, uint32_t size, MmioDevice& device);
  void unmap(uint32_t base);

  // The region holding [addr, addr+len), or null when no single region holds all of it.
  const Region* find(uint32_t addr, uint64_t len = 1) const;
  bool is_ram(uint32_t addr, uint64_t len) const;
  const std::vector<std::unique_ptr<Region>>& regions() const { return regions_; }

  uint8_t read8(uint32_t a) { return uint8_t(read(a, 1)); }
  uint16_t read16(uint32_t a) { return uint16_t(read(a, 2)); }
  uint32_t read32(uint32_t a) { return read(a, 4); }
  uint64_t read64(uint32_t a) { return read32(a) | uint64_t(read32(a + 4)) << 32; }
  void write8(uint32_t a, uint8_t v) { write(a, 1, v); }
  void write16(uint32_t a, uint16_t v) { write(a, 2, v); }
  void write32(uint32_t a, uint32_t v) { write(a, 4, v); }
  void write64(uint32_t a, uint64_t v) {
    write32(a, uint32_t(v));
    write32(a + 4, uint32_t(v >> 32));
  }

  // A checked view of RAM for hot loops: all of [addr, addr+len) must lie in one RAM region.
  std::span<uint8_t> span(uint32_t addr, uint32_t len);
  // The bytes of [addr, addr+len) when they lie in one RAM region, else null (no fault).
  uint8_t* ram_bytes(uint32_t addr, uint32_t len) const {
    const Region* r = find(addr, len ? len : 1);
    return r && r->ram ? r->ram.get() + (addr - r->base) : nullptr;
  }
  uint8_t* ptr(uint32_t addr, uint32_t len) { return span(addr, len).data(); }

  void read_block(uint32_t addr, void* dst, size_t len);
  void write_block(uint32_t addr, const void* src, size_t len);
  void fill(uint32_t addr, uint8_t value, size_t len);
  // Copies as if through a temporary buffer (overlap safe). Both ranges must be RAM.
  void move(uint32_t dst, uint32_t src, size_t len);

 private:
  uint32_t read(uint32_t a, unsigned bytes);
  void write(uint32_t a, unsigned bytes, uint32_t v);
  Region& checked(uint32_t a, uint64_t len, const char* what);

  std::vector<std::unique_ptr<Region>> regions_;  // sorted by base
  mutable const Region* last_ = nullptr;
};

}  // namespace kz::sim
