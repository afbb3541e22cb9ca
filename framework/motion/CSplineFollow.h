#pragma once
// A placed object that travels along a spline over a path time, with a start
// delay, eased acceleration and deceleration, reversal after a delay, optional
// orientation along the tangent, and a choice at the end: stop, turn back or
// loop. Followers are stepped by the class's update list (30 slots, driven
// before the motion pass).
//
// A follower runs while it is enabled: enabling it claims a free slot (when all
// are taken it stays at rest, and that is logged) and disabling it frees the
// slot, so a disabled follower pauses where it is. StartSplineFollow and
// StopSplineFollow do the same for code and scripts.
#include "engine/collision/maths/DampedFloat.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/TUpdateListClient.h"

#include <cstdint>

namespace Qorv {
class PropertyList;
class Spline;
} // namespace Qorv

class CSplineFollow : public CPlacedLocatable, public TUpdateListClient<CSplineFollow>
{
public:
    enum : uint16_t
    {
        kFlagRunning = 0x1,
        kFlagProvidingRotation = 0x2,
        kFlagReverse = 0x4,
        kFlagReversePending = 0x8,
        kFlagKeepForwardTangent = 0x10,
    };
    enum ECompletionMode : uint32_t
    {
        kCompletionStop = 0,
        kCompletionTurnBack = 1,
        kCompletionLoop = 2,
    };
    enum EAlignToTangent : uint32_t
    {
        kAlignNone = 0,
        kAlignTravel = 1,  // face along the direction of travel
        kAlignForward = 2, // face along the spline's forward tangent both ways
    };

    // Properties that are not fields: read while an object's properties are read,
    // consumed by its _onPostStuff.
    struct SScratch
    {
        uint32_t meAlignToTangent;
        bool mbStartInReverse;
    };
    static SScratch sScratch;

    CSplineFollow();
    ~CSplineFollow() override;

    QORV_PLACEABLE_CLASS(CSplineFollow)
    bool IsProvidingOrientation() const override { return (muFlags & kFlagProvidingRotation) != 0; }

    virtual void SetPathTime(float seconds) { mfPathTime = seconds; }
    // Objects attached to the follower take its place on the spline.
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    virtual void GetPos(Qorv::Vector3& pos) const { pos = mPosition; }
    virtual void GetRot(Qorv::Quat& rot) const { rot = mRotation; }

    // Turns after the reverse time; asking for the current direction does nothing.
    void SetReverse(bool reverse);
    void SetProvidingRotation(bool on);
    // Claims a slot of the update list; false when none was free (or no list exists).
    bool StartSplineFollow();
    // Frees the slot and stops.
    void StopSplineFollow();
    void Update(float dt);

    // Level data.
    void SetSpline(const Qorv::Spline* spline) { mpSpline = spline; } // not owned
    void SetReverseTime(float seconds) { mfReverseTime = seconds; }
    void SetCompletionMode(uint32_t mode) { meCompletion = mode; }
    void SetStartLocation(float location) { mfStartLocation = location; }
    void SetTiming(float startDelay, float easeIn, float travel, float easeOut);

    uint16_t GetFlags() const { return muFlags; }
    bool IsRunning() const { return (muFlags & kFlagRunning) != 0; }
    bool IsReversing() const { return (muFlags & kFlagReverse) != 0; }
    float GetProgress() const { return mProgress.GetValue(); }
    float GetProgressTarget() const { return mProgress.GetTarget(); }
    float GetPathTime() const { return mfPathTime; }
    uint32_t GetCompletionMode() const { return meCompletion; }

    // Fills the "CSplineFollow" list; run once at start-up by the registrar.
    QORV_CLASS_PROPERTY_LIST(CSplineFollow)

protected:
    uint32_t _onPostStuff() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _evaluate(float t);

    uint16_t muFlags = 0;
    const Qorv::Spline* mpSpline = nullptr;
    float mfPathTime = 1.0f;
    uint32_t meCompletion = kCompletionStop;
    float mfStartLocation = 0.0f;
    DampedFloat mProgress;
    Qorv::Vector3 mPosition;
    Qorv::Quat mRotation;
    float mfStartDelay = 0.0f;
    float mfEaseIn = 0.0f;
    float mfTravel = 0.0f;
    float mfEaseOut = 0.0f;
    float mfReverseCountdown = 0.0f;
    float mfReverseTime = 0.0f;
};
