#include "platform/gx/PngFile.h"
#include "platform/Log.h"

#include <png.h>

#include <cstring>

namespace Qorv {
namespace Platform {

bool WritePng(const char* path, const uint8_t* rgba, unsigned int width, unsigned int height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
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
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

} // namespace Platform
} // namespace Qorv
