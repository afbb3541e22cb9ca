#pragma once
// Reads a RenderWorld file from a level stream.

namespace Qorv {

class RenderWorld;
class SerialData;
class Status;

class RenderWorldFile
{
public:
    // The new object with one reference, or null on failure.
    static RenderWorld* Read(SerialData& data, Status* status);
};

} // namespace Qorv
