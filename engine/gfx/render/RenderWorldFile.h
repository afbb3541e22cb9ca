#pragma once
// Reads a render-world file ("_RTW"): the common graphics header and a
// render-world body, over per-file loading lists of its own.
#include <cstdint>

namespace Qorv {

class RenderWorld;
class SerialData;
class Status;

class RenderWorldFile
{
public:
    static constexpr char kType[5] = "_RTW";
    static constexpr uint32_t kVersion1 = 0;
    static constexpr uint32_t kVersion2 = 6;

    // The new world with one reference, or null (status code 0) when the
    // header does not match or the body is bad.
    static RenderWorld* Read(SerialData& data, Status* status);

private:
    static void ReadHeader(SerialData& data, Status& status);
    static RenderWorld* ReadData(SerialData& data, Status& status);
};

} // namespace Qorv
