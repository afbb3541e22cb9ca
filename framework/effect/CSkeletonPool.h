#pragma once
// The skeletons that humans killed by the disintegrator burn away to: 16
// meshes of one skeleton model whose materials use the disintegrate shader,
// lent out posed like the dying body, and the four stage durations of the
// burn. One pool per level; its operations are static and safe to call while
// no pool is loaded (no skeleton, timers 0).
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class Raster;
class RenderObject;
class Texture;
} // namespace Qorv

class CMesh;

class CSkeletonPool : public CGameObject
{
public:
    static constexpr unsigned int kNumSkeletons = 16;
    enum ETimer : unsigned int
    {
        kTimerBurn1,
        kTimerBurn2,
        kTimerStand,
        kTimerCollapse,
        kNumTimers
    };

    CSkeletonPool();
    ~CSkeletonPool() override;

    QORV_PLACEABLE_CLASS(CSkeletonPool)
    QORV_CLASS_PROPERTY_LIST(CSkeletonPool)

    // The first free skeleton, placed and posed as body and shown whole; null
    // when all are lent or no pool is loaded.
    static CMesh* GetSkeleton(CMesh* body);
    // Nothing for a mesh that is not one of the pool's.
    static void ReleaseSkeleton(CMesh* skeleton);
    // The dissolve threshold of every disintegrate material of the mesh's
    // drawn level: 1 shows it whole, higher values burn more of it away.
    static void SetDisintegrationValue(CMesh* mesh, unsigned char value);
    // Seconds of a stage; 0 for an unknown stage or while no pool is loaded.
    static float GetDisintegrateTimer(unsigned int timer);

    static CSkeletonPool* GetInstance() { return spInstance; }

    // Shared by every pool: the stream writes them through the property list.
    static Qorv::RenderObject* spSkeletonObj;    // "Skeleton Mesh"
    static Qorv::Raster* spDisintegrationRaster; // "Disintegration Texture"

protected:
    uint32_t _onPostStuff() override;

private:
    float mafTimers[kNumTimers] = {0.5f, 0.5f, 1.0f, 2.0f};
    Qorv::Texture* mpPatternTexture = nullptr;
    CMesh* mapSkeletons[kNumSkeletons] = {};
    bool mabInUse[kNumSkeletons] = {};

    static CSkeletonPool* spInstance;
};
