#pragma once
// A box of the physics kit that stays around one object so that its ground
// rays test only the bodies whose bounds meet the box. The creator adds it to
// the world (PhysicsManager::AddPhantom(GetKitPhantom())) and destroys it.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {
struct Vector3;
namespace PhysicsKit {
class Phantom;
struct RayHit;
class RayHitCollector;
} // namespace PhysicsKit
} // namespace Qorv

class CGroundFindPhantom
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    CGroundFindPhantom(const Qorv::Vector3& min, const Qorv::Vector3& max, uint32_t filterInfo);
    // Takes the box out of its world first.
    ~CGroundFindPhantom();
    CGroundFindPhantom(const CGroundFindPhantom&) = delete;
    CGroundFindPhantom& operator=(const CGroundFindPhantom&) = delete;

    Qorv::PhysicsKit::Phantom* GetKitPhantom() const { return mpPhantom; }
    void SetAabb(const Qorv::Vector3& min, const Qorv::Vector3& max);
    void GetAabb(Qorv::Vector3& min, Qorv::Vector3& max) const;
    uint32_t GetFilterInfo() const;
    // Closest hit among the bodies meeting the box; false outside any world.
    bool CastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                 Qorv::PhysicsKit::RayHit& hit) const;
    bool CastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                 Qorv::PhysicsKit::RayHitCollector& collector) const;

private:
    Qorv::PhysicsKit::Phantom* mpPhantom;
};
