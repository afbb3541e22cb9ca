#pragma once
// Reads an animation file from a level stream.

namespace Qorv {

class Animation;
class SerialData;
class Status;

class AnimFile
{
public:
    // The new animation with one reference, or null on failure.
    static Animation* Read(SerialData& data, Status* status);
};

} // namespace Qorv
