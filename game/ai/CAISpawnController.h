#pragma once
// Spawns the AIs of up to 16 spots at once, the first time a player comes
// within the render world's fade distance of the spots' centre, measured
// horizontally (anywhere, when the world fades nothing out). The spots register while they link; the centre is their
// running average. In a networked game only the machine that created the
// controller's init-time id spawns, so each controller spawns once per session.
// Disabling the controller stops its watch and enabling it resumes it, so a
// level script can hold the spawn back until its story wants the spots filled.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CLocatorSpawnAI;

class CAISpawnController : public CNamedObject, public CUpdateObject
{
public:
    static constexpr uint32_t kMaxSpots = 16;

    QORV_PLACEABLE_CLASS(CAISpawnController)
    ~CAISpawnController() override;

    // False when 16 spots are registered already.
    bool AddLocatorSpawnAI(const CLocatorSpawnAI* spot);

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    uint32_t GetSpotCount() const { return muNumSpots; }
    const Qorv::Vector3& GetCentre() const { return mCentre; }
    bool IsLocalCreator() const { return mbLocalCreator != 0; }
    bool HasSpawned() const { return mbSpawned != 0; }

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    bool _aPlayerIsNear() const;

    // Spots are kept by handle: one destroyed before the spawn is skipped.
    uint32_t mauSpotHandles[kMaxSpots] = {};
    uint32_t muNumSpots = 0;
    Qorv::Vector3 mCentre{0.0f, 0.0f, 0.0f};
    uint8_t mbLocalCreator = 0;
    uint8_t mbSpawned = 0;
};
