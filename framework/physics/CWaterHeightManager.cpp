/*
 * Answers water height queries from a short list of pools and one sea level, and keeps a separate
 * table of locator positions. Each manager is a single instance made by Init and deleted by
 * Shutdown; between the two, pools add and remove themselves and locators append their positions.
 * The pool list holds plain pointers and owns none of them.
 */
#include "framework/physics/CWaterHeightManager.h"

#include "engine/core/math/Vector3.h"
#include "framework/physics/CWaterPoolLocatable.h"

CWaterHeightManager* CWaterHeightManager::spInstance = nullptr;
CWaterLocatorManager* CWaterLocatorManager::spInstance = nullptr;

void CWaterHeightManager::Init()
{
    if (!spInstance)
        spInstance = new CWaterHeightManager();
}

void CWaterHeightManager::Shutdown()
{
    delete spInstance;
    spInstance = nullptr;
}

// Duplicates are not checked: a pool added twice takes two slots, and Remove frees only the first.
void CWaterHeightManager::Add(CWaterPoolLocatable* pool)
{
    if (pool && !mPools.IsFull())
        mPools.PushBack(pool);
}

void CWaterHeightManager::Remove(const CWaterPoolLocatable* pool)
{
    for (int32_t i = 0; i < mPools.GetCount(); ++i)
    {
        if (mPools[i] != pool)
            continue;
        for (int32_t j = i + 1; j < mPools.GetCount(); ++j) // keeps the insertion order
            mPools[j - 1] = mPools[j];
        mPools.RemoveAt(mPools.GetCount() - 1);
        return;
    }
}

float CWaterHeightManager::GetWaterHeight(float x, float z) const
{
    // Starting from the sea level makes it the floor of the result: at sea level -80, pools at -90
    // and 5 over the point give 5, and the one at -90 alone gives -80.
    float height = GetSeaLevel();
    for (int32_t i = 0; i < mPools.GetCount(); ++i)
    {
        const CWaterPoolLocatable* pool = mPools[i];
        if (pool->Contains(x, z) && pool->GetSurfaceHeight() > height)
            height = pool->GetSurfaceHeight();
    }
    return height;
}

// Only the end point chooses the surface, so a segment entering a pool from
// outside is cut at the pool's height.
bool CWaterHeightManager::ClampLineAtWater(Qorv::Vector3& out, const Qorv::Vector3& start,
                                           const Qorv::Vector3& end) const
{
    const float h = GetWaterHeight(end.x, end.z);
    // A point exactly on the surface counts as above it.
    const bool startUnder = start.y < h;
    const bool endUnder = end.y < h;
    if (startUnder == endUnder)
    {
        out = end;
        return false;
    }
    // The ends lie on different sides here, so the divisor cannot be zero. From y 10 to y -10 with
    // the surface at 0, t is -10 / -20 = 0.5, the middle of the segment.
    const float t = (h - start.y) / (end.y - start.y);
    out = Qorv::Vector3(start.x + t * (end.x - start.x), h, start.z + t * (end.z - start.z));
    return true;
}

void CWaterLocatorManager::Init()
{
    if (!spInstance)
        spInstance = new CWaterLocatorManager();
}

void CWaterLocatorManager::Shutdown()
{
    delete spInstance;
    spInstance = nullptr;
}

void CWaterLocatorManager::AddWaterLocator(const Qorv::Vector3& position)
{
    if (miCount >= kMaxLocators)
        return;
    mafPositions[miCount][0] = position.x;
    mafPositions[miCount][1] = position.y;
    mafPositions[miCount][2] = position.z;
    ++miCount;
}

const Qorv::Vector3& CWaterLocatorManager::GetPosition(int32_t i) const
{
    static_assert(sizeof(Qorv::Vector3) == 3 * sizeof(float), "positions are stored as three floats");
    static const Qorv::Vector3 kNone;
    return i >= 0 && i < miCount ? *reinterpret_cast<const Qorv::Vector3*>(mafPositions[i]) : kNone;
}
