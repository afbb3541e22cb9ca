#pragma once
// Least body of the shell's zone managers: up to kMaxInstances of them, each
// stepped with wall-clock time by the render world, each with the screen
// area its player's pointer works in. No zones yet.
#include "engine/core/math/Vector4.h"

class CShellZoneManager
{
public:
    static constexpr int kMaxInstances = 8;

    // The manager of that index, made on first use; null for a bad index.
    static CShellZoneManager* CreateInstance(int index);
    static void DestroyInstance(int index);
    static bool HasInstance(int index);
    static CShellZoneManager* GetInstance(int index);
    // Makes the managers 0..count-1 (at most kMaxInstances).
    static void Init(int count);
    // Forgets every manager's zones; the managers stay.
    static void FlushLevel();

    void SetViewport(const Qorv::Vector4& viewport) { mViewport = viewport; }
    const Qorv::Vector4& GetViewport() const { return mViewport; }

    void WallClockUpdate(float dt) { mfTime += dt; }
    float GetTime() const { return mfTime; }

private:
    CShellZoneManager() = default;

    float mfTime = 0.0f;
    Qorv::Vector4 mViewport;
    static CShellZoneManager* sapInstances[kMaxInstances];
};
