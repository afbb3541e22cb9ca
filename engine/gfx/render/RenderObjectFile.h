#pragma once
// Reads a RenderObject file from a level stream.

namespace Qorv {

class RenderObject;
class SerialData;
class Status;

class RenderObjectFile
{
public:
    // The new object with one reference, or null on failure.
    static RenderObject* Read(SerialData& data, Status* status);
};

} // namespace Qorv
