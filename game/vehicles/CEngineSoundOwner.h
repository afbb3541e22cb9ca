#pragma once
// What an engine sound reads from the vehicle it belongs to: the raw speed
// input, the engine load and where the sound is.
#include "engine/core/math/Vector3.h"

class CEngineSoundOwner
{
public:
    virtual ~CEngineSoundOwner() = default;
    virtual float GetEngineSoundRPM() const = 0;
    virtual float GetEngineSoundLoad() const { return 0.0f; }
    virtual const Qorv::Vector3& GetEngineSoundPos() const = 0;
};
