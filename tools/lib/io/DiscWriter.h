#pragma once
// Writes files into a disc directory (creating the folders on the way).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

bool WriteDiscFile(const std::string& root, const std::string& path, const void* data, size_t size);
bool WriteDiscFile(const std::string& root, const std::string& path, const std::vector<uint8_t>& data);
bool WriteDiscFile(const std::string& root, const std::string& path, const std::string& text);

} // namespace Tools
} // namespace Qorv
