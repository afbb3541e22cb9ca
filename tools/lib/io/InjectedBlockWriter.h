#pragma once
// Images of the data blocks compiled into the program: a 16-byte marker that
// begins with "BLOCK4", a 32-byte name, the byte 1, the filled flag, two zero
// bytes, the capacity and the data size (big-endian u32) and the data space.
#include "engine/core/io/InjectedBlockRegistrar.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

// Null when data does not fit the capacity.
std::vector<uint8_t> MakeInjectedBlock(const std::string& name, const std::vector<uint8_t>& data, uint32_t capacity,
                                       bool filled = true);

// Fills the block of that name inside an executable image in place; false
// when no such block is found or the data does not fit.
bool FillInjectedBlock(std::vector<uint8_t>& image, const std::string& name, const std::vector<uint8_t>& data);

} // namespace Tools
} // namespace Qorv
