/*
 * Moves a placed object along a spline by pushing a goal along the path and letting the damped
 * mProgress follow it. Loading fills the fields and the shared scratch, and _onPostStuff checks
 * them and turns them into flags, damping times and a first position and rotation. Enabling claims
 * an update slot, after which Update advances the goal, evaluates the spline at the damped value
 * and handles the end of the path. The flag bits tie these together: running, direction, a pending
 * turn and how the object is oriented.
 */
#include "framework/motion/CSplineFollow.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/anim/Spline.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>

QORV_REGISTER_PLACEABLE(CSplineFollow, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CSplineFollow)
CSplineFollow::SScratch CSplineFollow::sScratch = {0, false};

namespace {

// Spline evaluation is held between these two values, so a follower resting at either end sits
// just inside it.
constexpr float kFirstParameter = 0.0001f;
constexpr float kLastParameter = 0.9999f;

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSplineFollow::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::EnumProperty;
    using Qorv::FloatProperty;
    using Qorv::Game::AssetProperty;
    sPropertyList.AddNewAssetProperty("Spline Asset", offsetof(CSplineFollow, mpSpline), "SPLINE");
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Path Time", offsetof(CSplineFollow, mfPathTime));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Reverse Time", offsetof(CSplineFollow, mfReverseTime));
    // 0 none, 1 along the travel, 2 along the forward tangent.
    // Other alignments and completions leave the follower as it is.
    sPropertyList.AddNewEnumPropertyAt("Align to Tangent", &sScratch.meAlignToTangent,
                                       Qorv::PropertyValues::Range(0, 2), Qorv::Property::kTakeOthers);
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Start Location (spline scale 0~1)",
                                 offsetof(CSplineFollow, mfStartLocation));
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Start in Reverse?", &sScratch.mbStartInReverse);
    // 0 stop, 1 turn back, 2 loop.
    sPropertyList.AddNewEnumProperty("On Spline Completion", offsetof(CSplineFollow, meCompletion),
                                     Qorv::PropertyValues::Range(0, 2), Qorv::Property::kTakeOthers);
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Wait (Delay in starting)",
                                 offsetof(CSplineFollow, mfStartDelay));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Ease In (Accel time)", offsetof(CSplineFollow, mfEaseIn));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Travel Time", offsetof(CSplineFollow, mfTravel));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Ease Out (Decel time)", offsetof(CSplineFollow, mfEaseOut));
    // The times scale the position along the spline: one that is not finite refuses the follower.
    for (Qorv::Property* p = sPropertyList.GetFirstProperty(); p; p = sPropertyList.GetNextProperty())
        if (p->GetType() == FloatProperty::kTypeId)
            p->SetRefusal(Qorv::Property::kFailObject);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CSplineFollow", "a property type is not registered or a name repeats; not all "
                                            "properties are read");
}
#pragma GCC diagnostic pop

CSplineFollow::CSplineFollow()
{
    // Progress starts at 0 and at rest.
    mProgress.Snap(0.0f);
}

CSplineFollow::~CSplineFollow()
{
    StopSplineFollow();
}

void CSplineFollow::SetTiming(float startDelay, float easeIn, float travel, float easeOut)
{
    // Only stores the times. They reach mProgress in _onPostStuff, so a later call does not change
    // the easing already set.
    mfStartDelay = startDelay;
    mfEaseIn = easeIn;
    mfTravel = travel;
    mfEaseOut = easeOut;
}

uint32_t CSplineFollow::_onPostStuff()
{
    // A nonzero result means failure and is passed on before any of this class's own state is set.
    if (const uint32_t result = CPlacedLocatable::_onPostStuff())
        return result;
    // The times scale the position along the spline: a NaN one puts the follower at NaN.
    const float times[] = {mfPathTime, mfReverseTime, mfStartLocation, mfStartDelay, mfEaseIn, mfTravel, mfEaseOut};
    if (!Qorv::AllFinite(times, sizeof(times) / sizeof(times[0])))
    {
        Qorv::Log::Warning("CSplineFollow", "\"%s\": a time or the start location is not finite", GetName());
        return static_cast<uint32_t>(-1);
    }
    // The scratch is shared by all followers, so it has to be consumed here before the next
    // object's properties are read.
    switch (sScratch.meAlignToTangent)
    {
        case kAlignNone:
            muFlags &= ~(kFlagProvidingRotation | kFlagKeepForwardTangent);
            break;
        case kAlignTravel:
            muFlags = (muFlags | kFlagProvidingRotation) & ~kFlagKeepForwardTangent;
            break;
        case kAlignForward:
            muFlags |= kFlagProvidingRotation | kFlagKeepForwardTangent;
            break;
        default:
            break;
    }
    if (sScratch.mbStartInReverse)
        muFlags |= kFlagReverse;
    else
        muFlags &= ~kFlagReverse;
    // The follower starts at rest, so the hold time is the start delay.
    mProgress.SetDamping(mfTravel, mfEaseIn, mfEaseOut, mfStartDelay);
    Qorv::Vector3 scale;
    // Until the first Update the follower reports the place and rotation it was given in the
    // level; the scale is dropped.
    StuffedMatrixBreakdown(mPosition, scale, mRotation);
    return 0;
}

void CSplineFollow::_onEnable()
{
    CPlacedLocatable::_onEnable();
    StartSplineFollow();
}

void CSplineFollow::_onDisable()
{
    CPlacedLocatable::_onDisable();
    StopSplineFollow();
}

void CSplineFollow::SetReverse(bool reverse)
{
    if (reverse == IsReversing())
        return;
    // The direction bit stays as it is until Update has run the countdown out. Asking again for
    // the opposite direction meanwhile restarts the countdown.
    muFlags |= kFlagReversePending;
    mfReverseCountdown = mfReverseTime;
}

void CSplineFollow::SetProvidingRotation(bool on)
{
    if (on)
        muFlags |= kFlagProvidingRotation;
    else
        muFlags &= ~kFlagProvidingRotation;
}

bool CSplineFollow::StartSplineFollow()
{
    // The running flag is set only once a slot is held, so Update does nothing without one.
    if (!_claimUpdateSlot(this))
        return false;
    muFlags |= kFlagRunning;
    return true;
}

void CSplineFollow::StopSplineFollow()
{
    // Both disabling and destruction come here, so a follower that has already stopped must not
    // free a slot again.
    if (!GetUpdateList() || !IsRunning())
        return;
    _freeUpdateSlot();
    muFlags &= ~kFlagRunning;
}

void CSplineFollow::Update(float dt)
{
    if (!IsRunning())
        return;
    // Stays true when there is no spline, so a follower in stop mode gives its slot back at its
    // first update.
    bool finished = true;
    if (mpSpline)
    {
        // A path time of 0 or less crosses the whole path in one step.
        const float step = mfPathTime > 0.0f ? dt / mfPathTime : 1.0f;
        float goal = mProgress.GetTarget();
        if (muFlags & kFlagReversePending)
        {
            mfReverseCountdown -= dt;
            // Clears the pending bit and flips the direction in one go; the goal already moves the
            // new way in this same update.
            if (mfReverseCountdown <= 0.0f)
                muFlags = (muFlags & ~kFlagReversePending) ^ kFlagReverse;
        }
        // While a turn is pending the goal stands still, and the damped value settles toward it.
        if (!(muFlags & kFlagReversePending))
        {
            goal += IsReversing() ? -step : step;
            // A looping goal is left to run past 1 or below 0, so the follower sees no jump where
            // the path wraps.
            if (meCompletion != kCompletionLoop)
                goal = IsReversing() ? std::fmax(goal, 0.0f) : std::fmin(goal, 1.0f);
        }
        mProgress.SetTarget(goal);
        mProgress.Update(dt);
        const float v = mProgress.GetValue();
        // Judged by the damped value, so the end is reached when the object gets there and not
        // when the goal does.
        finished = meCompletion != kCompletionLoop && (IsReversing() ? v <= 0.0f : v >= 1.0f);
        // Subtracting the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        _evaluate(meCompletion == kCompletionLoop ? v - std::floor(v) : v);
    }
    if (!finished)
        return;
    // The last position has already been evaluated, so stopping leaves the object at the end of
    // the path. Turning back flips at once, without the reverse time that SetReverse waits for.
    if (meCompletion == kCompletionStop)
        StopSplineFollow();
    else if (meCompletion == kCompletionTurnBack)
        muFlags ^= kFlagReverse;
}

void CSplineFollow::_evaluate(float t)
{
    if (!mpSpline)
        return;
    // A NaN fails both comparisons and would pass through, which is why _onPostStuff refuses times
    // that are not finite.
    t = t < kFirstParameter ? kFirstParameter : (t > kLastParameter ? kLastParameter : t);
    Qorv::Vector3 tangent;
    mpSpline->Evaluate(t, mPosition, tangent);
    if (!IsProvidingOrientation())
        return;
    // The spline's tangent points toward rising parameters, so it is turned round to face the
    // travel when going back, unless the forward tangent is to be kept.
    if (IsReversing() && !(muFlags & kFlagKeepForwardTangent))
        tangent = -tangent;
    Qorv::muLookAtToQuat(mRotation, tangent, Qorv::Vector3(0.0f, 1.0f, 0.0f));
}
