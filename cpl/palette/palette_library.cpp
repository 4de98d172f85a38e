/*
 * Reads and writes the display controller's two palettes through I/O ports and computes the colour
 * ramps loaded into them. Initialise sets the component range, the E0 masks and the selector on
 * which the other methods depend. Palette transfers go through WithPalette, which selects a
 * palette in register E0, runs the transfer and puts E0 back. The Load methods save the hardware's
 * palette before their first write, so they should run before a ramp is applied.
 */
#include "cpl/palette/palette_library.h"

#include <cmath>

#include "cpl/driver/debug_log.h"
#include "cpl/driver/strict_parse.h"
#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

uint8_t Round(double v) { return static_cast<uint8_t>(std::lround(v)); }

// One component of the ramp: the base entry's component, or 0 / m outside the table, raised or
// lowered by the brightness level.
uint8_t RampComponent(RampCurve curve, int32_t brightness, int32_t contrast, size_t i,
                      size_t component, std::span<const DacEntry> base, int32_t m) {
  const auto n = static_cast<int32_t>(base.size());
  // Contrast moves the index, not the colour: entry i takes its component from entry c of the
  // base. Since c can fall outside the table, both checks below must come before the lookup.
  const int32_t c = ContrastLevel(contrast, static_cast<int32_t>(i), n);
  if (c < 0) return 0;
  if (c >= n) return static_cast<uint8_t>(m);
  const int32_t v = base[static_cast<size_t>(c)][component];
  if (brightness > 0) return static_cast<uint8_t>(BrightenLevel(curve, brightness, v, m));
  if (brightness < 0) return static_cast<uint8_t>(DarkenLevel(curve, brightness, v, m));
  return static_cast<uint8_t>(v);
}

// Entries of out may draw on entries of base at other positions, so the two must not be the same
// table. Each of the three components has its own brightness and contrast.
template <class Table>
void BuildRamp(Table& out, RampCurve curve, const std::array<int32_t, 3>& brightness,
               const std::array<int32_t, 3>& contrast, const Table& base, int32_t m) {
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = 0; j < 3; ++j)
      out[i][j] = RampComponent(curve, brightness[j], contrast[j], i, j, base, m);
}

}  // namespace

std::string FormatInt(int32_t value) { return FormatText("%d", value); }

std::optional<int32_t> ParseInt(std::string_view text) {
  // Nine digits at most, so the result fits an int32_t with either sign.
  return ParseDecimal(text, -999999999, 999999999);
}

// Stores nine bits, three per register in bits 3 to 5 with the lowest three first, and leaves the
// other register bits alone. 0x155 splits into 5, 2 and 5, so zeroed registers become 0x28, 0x10
// and 0x28. Higher bits of value are dropped, and the result is what was really stored.
uint32_t SpreadValue(uint32_t value, std::array<uint8_t, 3>& registers) {
  for (size_t i = 0; i < 3; ++i)
    registers[i] = static_cast<uint8_t>((registers[i] & ~0x38u) | ((value >> (3 * i)) & 7u) << 3);
  return value & 0x1FF;
}

// The inverse of SpreadValue: 0x28, 0x10 and 0x28 give 0x155 again.
uint32_t GatherValue(const std::array<uint8_t, 3>& registers) {
  uint32_t value = 0;
  for (size_t i = 0; i < 3; ++i) value |= ((registers[i] >> 3) & 7u) << (3 * i);
  return value;
}

// The division rounds down, so 128 gives 50, 254 gives 99 and only 255 gives 100.
int32_t ComponentPercent(uint8_t component) { return component * 100 / 255; }

void PaletteLibrary::Initialise(int32_t bitsPerPixel, CorrectionSelector selector) {
  bitsPerPixel_ = static_cast<uint8_t>(bitsPerPixel);  // the state keeps it in a byte
  const bool palettised = bitsPerPixel_ <= 8;
  // Components run to 63 in palettised modes and to 255 above 8 bits per pixel. The ramps and the
  // Load methods scale to this limit.
  largest_ = palettised ? 63 : 255;
  orMask_ = palettised ? 0 : 0x10;
  andMask_ = 0xFF;
  selector_ = selector;
}

uint16_t PaletteLibrary::ExtBase() {
  // Zero stands for not read yet; once a nonzero base is found, it is kept for later calls.
  if (extBase_ == 0) extBase_ = ReadExtBase(ports_);
  return extBase_;
}

uint8_t PaletteLibrary::ReadExtReg(uint8_t reg) {
  const uint16_t base = ExtBase();
  // The window holding the register must be selected before the port is touched. The low two bits
  // of reg then pick one of four ports, so register 6 is reached at base + 2.
  SelectExtWindow(ports_, reg, base);
  return ports_.In(static_cast<uint16_t>(base + (reg & 3)));
}

void PaletteLibrary::WriteExtReg(uint8_t reg, uint8_t value) {
  const uint16_t base = ExtBase();
  SelectExtWindow(ports_, reg, base);
  ports_.Out(static_cast<uint16_t>(base + (reg & 3)), value);
}

void PaletteLibrary::WriteE0(uint8_t value) {
  // The AND comes last, so a bit cleared in andMask_ stays clear even if value or orMask_ has it
  // set. WithPalette relies on this to select the primary palette.
  WriteExtReg(kExtCorrection, static_cast<uint8_t>((value | orMask_) & andMask_));
}

void PaletteLibrary::ReportNoAnswer() {
  DebugLog(debug_, "Display controller does not answer: palette not written.");
}

// Selects the palette by changing the masks instead of the value, so a WriteE0 made inside body
// would keep the selection too. With zeroE0, used for reads, only the bits forced by orMask_ can
// be set during the transfer. E0 is restored whether or not body succeeds.
template <class Body>
bool PaletteLibrary::WithPalette(bool secondary, bool zeroE0, Body body) {
  const uint8_t remembered = ReadE0();
  const uint8_t savedOr = orMask_, savedAnd = andMask_;
  if (secondary)
    orMask_ = static_cast<uint8_t>(orMask_ | kE0SecondaryPalette);
  else
    andMask_ = static_cast<uint8_t>(andMask_ & ~kE0SecondaryPalette);
  WriteE0(zeroE0 ? 0 : remembered);
  const bool done = body();
  // The masks go back before E0 is written, or the remembered value would be stored with the
  // temporary palette selection forced into it.
  orMask_ = savedOr;
  andMask_ = savedAnd;
  WriteE0(remembered);
  if (!done) ReportNoAnswer();
  return done;
}

bool PaletteLibrary::WriteEntries(std::span<const DacEntry> table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (!WriteDacEntry(ports_, static_cast<uint8_t>(i), table[i])) return false;
  return true;
}

bool PaletteLibrary::ReadEntries(std::span<DacEntry> table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (!ReadDacEntry(ports_, static_cast<uint8_t>(i), table[i])) return false;
  return true;
}

bool PaletteLibrary::WritePrimaryPalette(const PrimaryTable& table) {
  return WithPalette(false, false, [&] { return WriteEntries(table); });
}

bool PaletteLibrary::WriteSecondaryPalette(const SecondaryTable& table) {
  return WithPalette(true, false, [&] { return WriteEntries(table); });
}

bool PaletteLibrary::ReadPrimaryPalette(PrimaryTable& table) {
  return WithPalette(false, true, [&] { return ReadEntries(table); });
}

bool PaletteLibrary::ReadSecondaryPalette(SecondaryTable& table) {
  return WithPalette(true, true, [&] { return ReadEntries(table); });
}

bool PaletteLibrary::WritePrimaryEntry(size_t index, const DacEntry& rgb) {
  // Checked before the cast to uint8_t, which would otherwise turn index 256 into entry 0.
  if (index >= kPrimaryEntries) return false;
  return WithPalette(false, false,
                     [&] { return WriteDacEntry(ports_, static_cast<uint8_t>(index), rgb); });
}

bool PaletteLibrary::WriteSecondaryEntry(size_t index, const DacEntry& rgb) {
  if (index >= kSecondaryEntries) return false;
  return WithPalette(true, false,
                     [&] { return WriteDacEntry(ports_, static_cast<uint8_t>(index), rgb); });
}

bool PaletteLibrary::ReadPrimaryEntry(size_t index, DacEntry& rgb) {
  if (index >= kPrimaryEntries) return false;
  return WithPalette(false, true,
                     [&] { return ReadDacEntry(ports_, static_cast<uint8_t>(index), rgb); });
}

bool PaletteLibrary::ReadSecondaryEntry(size_t index, DacEntry& rgb) {
  if (index >= kSecondaryEntries) return false;
  return WithPalette(true, true,
                     [&] { return ReadDacEntry(ports_, static_cast<uint8_t>(index), rgb); });
}

void PaletteLibrary::WriteSpreadValue(uint32_t value) {
  // The registers are read first because SpreadValue replaces only three bits in each, and the
  // rest must be written back as found.
  std::array<uint8_t, 3> registers = {ReadExtReg(kExtSpread0), ReadExtReg(kExtSpread1),
                                      ReadExtReg(kExtSpread2)};
  SpreadValue(value, registers);
  WriteExtReg(kExtSpread0, registers[0]);
  WriteExtReg(kExtSpread1, registers[1]);
  WriteExtReg(kExtSpread2, registers[2]);
}

uint32_t PaletteLibrary::ReadSpreadValue() {
  return GatherValue({ReadExtReg(kExtSpread0), ReadExtReg(kExtSpread1), ReadExtReg(kExtSpread2)});
}

int32_t PaletteLibrary::GetCorrectionMode() {
  // Gamma's mode is in bits 0 and 1 of E0, the other selector's in bits 2 and 3. An E0 of 0x09
  // therefore means mode 1 for gamma and mode 2 for the other.
  const int shift = selector_ == CorrectionSelector::Gamma ? 0 : 2;
  return (ReadE0() >> shift) & 3;
}

// Returns the mode read back from the register, which can differ from the request. Mode 3 counts
// as 0, and up to 8 bits per pixel gamma's mode 2 and the other selector's mode 1 leave the
// register unchanged.
int32_t PaletteLibrary::SetCorrectionMode(int32_t mode) {
  mode &= 3;
  if (mode == 3) mode = 0;
  const bool gamma = selector_ == CorrectionSelector::Gamma;
  const bool otherTable = gamma ? mode == 2 : mode == 1;
  if (!(bitsPerPixel_ <= 8 && otherTable)) {
    const uint8_t e0 = ReadE0();
    // Only the selector's own two bits change. For the other selector, mode 2 turns an E0 of 0x05
    // into 0x01 | 0x08 = 0x09, before WriteE0 applies the masks.
    WriteE0(gamma ? static_cast<uint8_t>((e0 & 0xFC) | mode)
                  : static_cast<uint8_t>((e0 & 0xF3) | mode << 2));
  }
  return GetCorrectionMode();
}

bool PaletteLibrary::LoadPrimaryPalette() {
  // Saved once, so a later load does not take this class's own output for the original. A failed
  // read leaves the flag false and is tried again at the next load.
  if (!primarySaved_) primarySaved_ = ReadPrimaryPalette(savedPrimary_);
  for (size_t i = 0; i < kPrimaryEntries; ++i) {
    if (bitsPerPixel_ <= 8) {
      workPrimary_[i] = savedPrimary_[i];
    } else {
      // largest_ is 255 at these depths, so entry i becomes the grey i.
      const uint8_t v = Round(static_cast<double>(i) * largest_ / 255.0);
      workPrimary_[i] = {v, v, v};
    }
  }
  return WritePrimaryPalette(workPrimary_);
}

bool PaletteLibrary::LoadSecondaryPalette() {
  if (!secondarySaved_) secondarySaved_ = ReadSecondaryPalette(savedSecondary_);
  for (size_t i = 0; i < kSecondaryEntries; ++i) {
    // The ramp reaches largest_ at entry 31. Entry 16 becomes 132 when largest_ is 255 and 33 when
    // it is 63.
    const uint8_t v = Round(static_cast<double>(i) * largest_ / 31.0);
    workSecondary_[i] = {v, v, v};
  }
  return WriteSecondaryPalette(workSecondary_);
}

// Computes from base into a local table, so repeated calls with the same base do not add up.
// Components of base should lie between 0 and largest_, the range the brightness step works in.
bool PaletteLibrary::ApplyPrimaryRamp(RampCurve curve, const std::array<int32_t, 3>& brightness,
                                      const std::array<int32_t, 3>& contrast,
                                      const PrimaryTable& base) {
  PrimaryTable table{};
  BuildRamp(table, curve, brightness, contrast, base, largest_);
  return WritePrimaryPalette(table);
}

bool PaletteLibrary::ApplySecondaryRamp(RampCurve curve,
                                        const std::array<int32_t, 3>& brightness,
                                        const std::array<int32_t, 3>& contrast,
                                        const SecondaryTable& base) {
  SecondaryTable table{};
  // The contrast step uses the size of the table it is given, so indexes here are moved within the
  // secondary palette's own length.
  BuildRamp(table, curve, brightness, contrast, base, largest_);
  return WriteSecondaryPalette(table);
}

}  // namespace kz::cpl
