#pragma once
// A voice allocated for a stream: where it plays and whether it only loads.
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {
namespace Sound {

class Event
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    void SetPos(const Vector3& pos) { mPosition = pos; }
    const Vector3& GetPos() const { return mPosition; }

    bool mbPreload = false;
    bool mbPaused = false;

private:
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
};

} // namespace Sound
} // namespace Qorv
