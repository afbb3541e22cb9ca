#pragma once
// RGBA8 images as PNG files (libpng): screenshots and reference images.
#include <cstdint>
#include <vector>

namespace Qorv {
namespace Platform {

// Rows from the top, 4 bytes a pixel. False (and a log line) when the file cannot be written.
bool WritePng(const char* path, const uint8_t* rgba, unsigned int width, unsigned int height);
// Any PNG, converted to RGBA8. False when the file is missing or not a PNG.
bool ReadPng(const char* path, std::vector<uint8_t>& rgba, unsigned int& width, unsigned int& height);

// A picture widened to toWidth columns (at least its own), each new column a
// copy of the nearest old one, so every old column is kept whole: how a frame
// is shown on a wider screen.
std::vector<uint8_t> WidenColumns(const std::vector<uint8_t>& rgba, unsigned int width, unsigned int height,
                                  unsigned int toWidth);
// The picture WidenColumns made from width columns, back as it was.
std::vector<uint8_t> NarrowColumns(const std::vector<uint8_t>& rgba, unsigned int widened, unsigned int height,
                                   unsigned int width);

} // namespace Platform
} // namespace Qorv
