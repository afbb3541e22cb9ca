#pragma once
// Told when a locatable it listens to is teleported or destroyed.

namespace Qorv {
struct Vector3;
}

class CLocatable;

class CLocatableListener
{
public:
    virtual void OnLocatableDestroyed(CLocatable* locatable) = 0;
    virtual void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) {}

protected:
    ~CLocatableListener() = default;
};
