#pragma once
// Least body of the shell's zone managers: up to kMaxInstances of them, each
// stepped with wall-clock time by the render world. No zones yet.
class CShellZoneManager
{
public:
    static constexpr int kMaxInstances = 8;

    // The manager of that index, made on first use; null for a bad index.
    static CShellZoneManager* CreateInstance(int index);
    static void DestroyInstance(int index);
    static bool HasInstance(int index);
    static CShellZoneManager* GetInstance(int index);

    void WallClockUpdate(float dt) { mfTime += dt; }
    float GetTime() const { return mfTime; }

private:
    CShellZoneManager() = default;

    float mfTime = 0.0f;
    static CShellZoneManager* sapInstances[kMaxInstances];
};
