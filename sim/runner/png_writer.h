// Writes 8-bit RGB images as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kz::runner {

// rgb: width * height * 3 bytes, top line first. Returns an error message, empty on success.
std::string write_png(const std::string& path, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& rgb);

}  // namespace kz::runner
