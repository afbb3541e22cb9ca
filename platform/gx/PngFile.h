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

} // namespace Platform
} // namespace Qorv
