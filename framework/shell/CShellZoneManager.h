#pragma once
// One per controller: tells the shell zones of that controller when its
// pointer enters or leaves them and hands them its pointer presses. Zones
// register again in every frame they are shown; the per-frame pass, after
// the shell objects' wall-clock updates, forgets them and then applies the
// queued page changes of all chunks. Main thread only.
#include "engine/core/math/Vector4.h"

#include <cstdint>

class CShellZone;

class CShellZoneManager
{
public:
    static constexpr int kMaxInstances = 8;
    static constexpr unsigned kMaxZones = 64;

    // The manager of that index, made on first use; null for a bad index.
    static CShellZoneManager* CreateInstance(int index);
    static void DestroyInstance(int index);
    static bool HasInstance(int index);
    static CShellZoneManager* GetInstance(int index);
    // Makes the managers 0..count-1 (at most kMaxInstances) and installs the
    // render world's pass over them.
    static void Init(int count);
    // Forgets every manager's zones; the managers stay.
    static void FlushLevel();
    // Every existing manager's pass, controller 0 first.
    static void WallClockUpdateAll(float dt);

    // Silently ignored beyond kMaxZones.
    void RegisterZone(CShellZone* zone);
    void ForceUnregisterZone(CShellZone* zone);
    void PushActiveRequest() { ++miActiveRequests; }
    void PopActiveRequest()
    {
        if (miActiveRequests > 0)
            --miActiveRequests;
    }
    int GetActiveRequests() const { return miActiveRequests; }

    void SetViewport(const Qorv::Vector4& viewport) { mViewport = viewport; }
    const Qorv::Vector4& GetViewport() const { return mViewport; }
    int GetControllerIndex() const { return miController; }
    unsigned GetRegisteredCount() const { return muRegistered; }
    unsigned GetEnteredCount() const { return muEntered; }
    bool IsEntered(const CShellZone* zone) const;

    void WallClockUpdate(float dt);

private:
    explicit CShellZoneManager(int controller) : miController(static_cast<int16_t>(controller)) {}
    void _forget();
    bool _isRegistered(const CShellZone* zone) const;
    void _removeEntered(unsigned i);

    CShellZone* mapRegistered[kMaxZones] = {};
    CShellZone* mapEntered[kMaxZones] = {};
    unsigned muRegistered = 0;
    unsigned muEntered = 0;
    Qorv::Vector4 mViewport;
    int16_t miController = 0;
    int16_t miActiveRequests = 0;

    static CShellZoneManager* sapInstances[kMaxInstances];
};
