/*
 * Writes and reads RGBA8 images through libpng's simplified interface, and stretches pictures
 * sideways by repeating columns or undoes that. WidenColumns and NarrowColumns both take their
 * column mapping from sourceColumn, which is what makes the second an exact inverse of the first.
 * Both return the picture unchanged when there is nothing to stretch or the buffer does not match
 * the given size.
 */
#include "platform/gx/PngFile.h"
#include "platform/Log.h"

#include <png.h>

#include <cstring>

namespace Qorv {
namespace Platform {

bool WritePng(const char* path, const uint8_t* rgba, unsigned int width, unsigned int height)
{
    png_image image;
    // libpng expects the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that rows are packed without gaps.
    if (!png_image_write_to_file(&image, path, 0, rgba, 0, nullptr))
    {
        Log::Error("WritePng", "\"%s\" not written: %s", path, image.message);
        return false;
    }
    return true;
}

bool ReadPng(const char* path, std::vector<uint8_t>& rgba, unsigned int& width, unsigned int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it, and it
    // makes libpng convert the file's pixels to RGBA.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        // By now rgba has been resized, so after this failure its contents are of no use, while
        // width and height keep their old values.
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

namespace {

// The old column that new column d of a widened picture copies.
unsigned int sourceColumn(unsigned int d, unsigned int width, unsigned int toWidth)
{
    // Takes the old column under the centre of the new one. Going from 2 columns to 3, the new
    // columns copy 0, 1 and 1. The 64-bit product avoids overflow, and for d below toWidth the
    // result stays below width.
    return static_cast<unsigned int>((2ull * d + 1) * width / (2ull * toWidth));
}

} // namespace

std::vector<uint8_t> WidenColumns(const std::vector<uint8_t>& rgba, unsigned int width, unsigned int height,
                                  unsigned int toWidth)
{
    // The size check keeps the copies below inside the buffer.
    if (toWidth <= width || rgba.size() != size_t(width) * height * 4)
        return rgba;
    std::vector<uint8_t> out(size_t(toWidth) * height * 4);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int d = 0; d < toWidth; ++d)
            std::memcpy(&out[(size_t(y) * toWidth + d) * 4],
                        &rgba[(size_t(y) * width + sourceColumn(d, width, toWidth)) * 4], 4);
    return out;
}

std::vector<uint8_t> NarrowColumns(const std::vector<uint8_t>& rgba, unsigned int widened, unsigned int height,
                                   unsigned int width)
{
    if (widened <= width || rgba.size() != size_t(widened) * height * 4)
        return rgba;
    // Each old column is the first new one that copies it.
    std::vector<unsigned int> first(width, 0);
    // Counting down lets the lowest new column write last and win: for 2 columns widened to 3,
    // first becomes {0, 1}. As widened exceeds width, no old column is skipped.
    for (unsigned int d = widened; d-- > 0;)
        first[sourceColumn(d, width, widened)] = d;
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            std::memcpy(&out[(size_t(y) * width + x) * 4], &rgba[(size_t(y) * widened + first[x]) * 4], 4);
    return out;
}

} // namespace Platform
} // namespace Qorv
