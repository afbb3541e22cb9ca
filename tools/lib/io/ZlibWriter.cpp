/*
 * Deflates a buffer in one call into a vector of worst-case size.
 */
#include "tools/lib/io/ZlibWriter.h"

#include <zlib.h>

namespace Qorv {
namespace Tools {

std::vector<uint8_t> CompressZlib(const void* data, size_t size, int level)
{
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> out(bound);
    if (compress2(out.data(), &bound, static_cast<const Bytef*>(data), static_cast<uLong>(size), level) != Z_OK)
        return {};
    // compress2 has replaced bound with the real length, so this drops the unused tail.
    out.resize(bound);
    return out;
}

} // namespace Tools
} // namespace Qorv
