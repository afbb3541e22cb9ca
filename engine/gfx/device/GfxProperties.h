#pragma once
// Registers the graphics property types (texture 256, colour 257) with the
// property factory during the graphics start-up.

namespace Qorv {

class Status;

class GfxProperties
{
public:
    // A second call registers nothing. Reports success when given a status.
    static void Init(Status* status = nullptr);
};

} // namespace Qorv
