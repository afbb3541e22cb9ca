#pragma once
// zlib-wrapped deflate data, as the engine's zip stream inflates it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qorv {
namespace Tools {

// Compresses data into one zlib stream; empty on failure.
std::vector<uint8_t> CompressZlib(const void* data, size_t size, int level = 6);

} // namespace Tools
} // namespace Qorv
