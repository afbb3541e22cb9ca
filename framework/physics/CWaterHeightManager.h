#pragma once
// Water surface heights: the sea level of the main game mode and up to 8 pools
// placed in the level whose surfaces lie higher. Main thread only.
#include <cstdint>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {
struct Vector3;
}

class CWaterPoolLocatable;

class CWaterHeightManager
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int32_t kMaxPools = 8;
    static constexpr float kDefaultSeaLevel = -80.0f;

    static void Init();
    static void Shutdown();
    static CWaterHeightManager* Instance() { return spInstance; }

    // The game mode's sea level, read at every query; none gives -80.
    void SetSeaLevelSource(const float* seaLevel) { mpSeaLevel = seaLevel; }
    const float* GetSeaLevelSource() const { return mpSeaLevel; }
    float GetSeaLevel() const { return mpSeaLevel ? *mpSeaLevel : kDefaultSeaLevel; }

    // The 9th and later pools are ignored.
    void Add(CWaterPoolLocatable* pool);
    // A pool destroyed before the manager takes itself out.
    void Remove(const CWaterPoolLocatable* pool);
    int32_t GetPoolCount() const { return mPools.GetCount(); }

    // The highest of the sea level and the surfaces of the pools over the point.
    float GetWaterHeight(float x, float z) const;
    // Where start-end crosses the water surface at end's x and z: true with out on the
    // surface; otherwise out = end and false.
    bool ClampLineAtWater(Qorv::Vector3& out, const Qorv::Vector3& start, const Qorv::Vector3& end) const;

private:
    static CWaterHeightManager* spInstance;

    Qorv::FixedArray<CWaterPoolLocatable*, kMaxPools> mPools;
    const float* mpSeaLevel = nullptr;
};

// Positions of the level's water locators (at most 20).
class CWaterLocatorManager
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int32_t kMaxLocators = 20;

    static void Init();
    static void Shutdown();
    static CWaterLocatorManager* Instance() { return spInstance; }

    // The 21st and later are ignored.
    void AddWaterLocator(const Qorv::Vector3& position);
    int32_t GetCount() const { return miCount; }
    const Qorv::Vector3& GetPosition(int32_t i) const;

private:
    static CWaterLocatorManager* spInstance;

    int32_t miCount = 0;
    float mafPositions[kMaxLocators][3] = {};
};
