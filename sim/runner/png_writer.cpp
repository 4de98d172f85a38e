/*
 * Encodes a packed RGB buffer through libpng and turns each failure it detects into a returned
 * message instead of an exception.
 */
#include "sim/runner/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace kz::runner {

std::string write_png(const std::string& path, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& rgb) {
  // Widened to size_t before multiplying, since the 32-bit product could wrap. The row loop relies
  // on this match to stay inside the buffer.
  if (rgb.size() != size_t(width) * height * 3) return "image size does not match its pixels";
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return "cannot write " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return "out of memory";
  }
  // libpng reports errors by jumping back here. The file handle is created before this point, so
  // its destructor still closes the file on this return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace kz::runner
