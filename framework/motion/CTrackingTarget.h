#pragma once
// Something a tracking controller aims at: the game's actors give the point
// they are aimed at, which need not be their position.
namespace Qorv {
struct Vector3;
}

class CTrackingTarget
{
public:
    virtual void GetTrackingPos(Qorv::Vector3& out) const = 0;

protected:
    ~CTrackingTarget() = default; // never deleted through the interface
};
