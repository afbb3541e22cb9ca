#pragma once
// Reads a texture dictionary from a level stream into the texture manager.

namespace Qorv {

class SerialData;
class Status;

class RasterDictionaryFile
{
public:
    // The dictionary's handle, or 0 on failure.
    static unsigned int Read(SerialData& data, Status* status);
};

} // namespace Qorv
