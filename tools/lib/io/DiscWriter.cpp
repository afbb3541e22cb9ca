/*
 * Writes a whole buffer to a path below root, replacing a file already there; the vector and
 * string forms forward to the raw one.
 */
#include "tools/lib/io/DiscWriter.h"

#include <filesystem>
#include <fstream>

namespace Qorv {
namespace Tools {

bool WriteDiscFile(const std::string& root, const std::string& path, const void* data, size_t size)
{
    std::filesystem::path full = std::filesystem::path(root) / path;
    std::error_code ec;
    // The error code keeps a folder failure from throwing; the file then fails to open and the
    // result is false.
    std::filesystem::create_directories(full.parent_path(), ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool WriteDiscFile(const std::string& root, const std::string& path, const std::vector<uint8_t>& data)
{
    return WriteDiscFile(root, path, data.data(), data.size());
}

bool WriteDiscFile(const std::string& root, const std::string& path, const std::string& text)
{
    return WriteDiscFile(root, path, text.data(), text.size());
}

} // namespace Tools
} // namespace Qorv
