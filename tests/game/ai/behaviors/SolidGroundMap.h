#pragma once
// A ground map for the smart mover's probes with solid ground under every
// point: behaviour tests walk their humans without a collision world.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"

namespace QorvTest {

inline int32_t SolidGroundEverywhere(const Qorv::Vector3&)
{
    return CSolidGroundChecker::kSolidGround;
}

} // namespace QorvTest
