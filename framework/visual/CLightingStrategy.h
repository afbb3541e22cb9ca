#pragma once
// The policy through which the renderer asks which lights reach the static
// world and each object. Exactly one strategy is current: the first one made
// becomes it, and the level flush destroys it.
#include "framework/object/CRuntimeTypeInfo.h"

namespace Qorv {
class LightList;
}

class CMesh;

class CLightingStrategy
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    CLightingStrategy();
    virtual ~CLightingStrategy();
    CLightingStrategy(const CLightingStrategy&) = delete;
    CLightingStrategy& operator=(const CLightingStrategy&) = delete;

    virtual const CRuntimeTypeInfo* GetClassID() const { return &s_ClassInfo; }
    virtual void* GetAs(const void* classInfo) { return classInfo == &s_ClassInfo ? this : nullptr; }
    virtual bool IsWorldLightingEnabled() const = 0;
    virtual bool IsObjectLightingEnabled() const = 0;
    virtual bool FindLightsForObject(const CMesh* mesh, Qorv::LightList& list) = 0;
    virtual bool FindLightsForWorld(Qorv::LightList& list) = 0;

    static CLightingStrategy* GetCurrent() { return smpCurrent; }
    // The static world's lighting before the engine world draws: with a
    // current strategy that lights the world, its lights fill the list,
    // lighting goes on and the list is sent; otherwise lighting goes off.
    // True when lighting is on. Render-context holder only.
    static bool SetupWorldLighting(Qorv::LightList& list);
    // Deletes the current strategy (the level flush).
    static void FreeCurrent();

    static CLightingStrategy* smpCurrent;
};
