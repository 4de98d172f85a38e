// The 20 static colours of a palette device, in the order in which colour matching tries them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kz::depth8 {

struct StaticColour {
  uint8_t index;
  uint32_t colour;  // 0x00RRGGBB
};

inline constexpr std::array<StaticColour, 20> StaticColours = {{
    {0, 0x000000},   {1, 0x800000},   {2, 0x008000},   {3, 0x808000},   {4, 0x000080},
    {5, 0x800080},   {6, 0x008080},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA4C8F0},
    {246, 0xFFFBF0}, {247, 0xA0A0A4}, {248, 0x808080}, {249, 0xFF0000}, {250, 0x00FF00},
    {251, 0xFFFF00}, {252, 0x0000FF}, {253, 0xFF00FF}, {254, 0x00FFFF}, {255, 0xFFFFFF},
}};

// Clears a palette (256 little-endian dwords) and stores the static colours into it.
void WriteStaticColours(std::span<uint8_t, 1024> palette);

}  // namespace kz::depth8
