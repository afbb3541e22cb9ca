#pragma once
// An object that the update manager calls while it is active: before and
// after collision in every simulation tick, and once per drawn frame.
#include <cstdint>

class CUpdateObject
{
public:
    CUpdateObject() = default;
    CUpdateObject(const CUpdateObject&) = delete;
    CUpdateObject& operator=(const CUpdateObject&) = delete;

    // Deactivates the object in the current manager: a destroyed object is never listed.
    virtual ~CUpdateObject();
    virtual void PreCollideUpdate(float dt) {}
    virtual void PostCollideUpdate(float dt) {}
    virtual void PerFrameUpdate(float runTime) = 0;

    bool IsActive() const { return mbActive; }
    bool IsListed() const { return (muUpdateFlags & kListed) != 0; }

private:
    friend class CUpdateManager;

    static constexpr uint16_t kListed = 0x2;

    bool mbActive = false;
    uint16_t muUpdateFlags = 0;
};
