#pragma once
// Chooses which dynamic lights reach an object. One strategy is current per
// level; none while no level set one up.
namespace Qorv {
class LightList;
}

class CMesh;

class CLightingStrategy
{
public:
    virtual ~CLightingStrategy() = default;

    virtual bool IsObjectLightingEnabled() const { return false; }
    virtual void FindLightsForObject(const CMesh* mesh, Qorv::LightList& list) {}

    // Drops the current set-up at a level flush (it belongs to its owner).
    static void FreeCurrent() { smpCurrent = nullptr; }

    static CLightingStrategy* smpCurrent;
};
