#pragma once
// A capture beacon of two-player missions. A least body: no beacon is placed
// yet, so the master list stays empty unless something links one in; each
// beacon has only its enabled flag and its owner (0 player 1, 1 player 2,
// anything else neutral).
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CLocatable.h"

class CMPBeacon : public CLocatable
{
public:
    CMPBeacon() = default;
    // Leaves the master list.
    ~CMPBeacon();

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }

    // Newest first; null when the list is empty.
    static CMPBeacon* GetFirst() { return smpMasterBeaconList; }
    CMPBeacon* GetNext() const { return mpNextBeacon; }
    // Into the master list, once.
    void Link();
    // Forgets every beacon.
    static void OnLevelFlush();

    bool IsEnabled() const { return mbEnabled; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    int GetOwner() const { return miOwner; }
    void SetOwner(int owner) { miOwner = owner; }
    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }

private:
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    int miOwner = -1;
    bool mbEnabled = false;
    bool mbListed = false;
    CMPBeacon* mpNextBeacon = nullptr;

    static CMPBeacon* smpMasterBeaconList;
};
