#pragma once
// Animation files: the common graphics header (type "ANIM", versions 1 and
// 0), one type byte, then that type's body.

namespace Qorv {

class Animation;
class SerialData;
class Status;

class AnimFile
{
public:
    static constexpr char kType[5] = "ANIM";

    // The new animation with one reference, or null with status code 0 on a
    // bad header, an unknown type or a damaged body.
    static Animation* Read(SerialData& data, Status* status);
    // Header, type byte and body.
    static bool Write(SerialData& data, const Animation& animation);
};

} // namespace Qorv
