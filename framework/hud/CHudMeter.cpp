/*
 * Turns a progress value into the width of the sprite's atom and keeps two cap sprites at the ends
 * of that fill. SetMeterProgress snaps the value, while SetMeterProgressInTime only sets up a
 * move, which PreCollideUpdate advances and ends by running the agent. Both reach the atom through
 * _handleSize, which the base class also calls from _onInit and PerFrameUpdate.
 */
#include "framework/hud/CHudMeter.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/system/Agent.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cmath>
#include <cstddef>

QORV_REGISTER_PLACEABLE(CHudMeter, CHudSprite)
QORV_REGISTER_PROPERTY_LIST(CHudMeter)

namespace {
constexpr float kCapReach = 0.985f; // caps sit just inside the fill's end

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudMeter::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::Game::InstanceProperty;
    sPropertyList.AddNewProperty(BoolProperty::kTypeId, "Flash background when meter flashes",
                                 offsetof(CHudMeter, mbFlashBackground));
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Background CHudSprite",
                                 offsetof(CHudMeter, mpBackgroundRef));
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Left Endcap", offsetof(CHudMeter, mpLeftCapRef));
    sPropertyList.AddNewProperty(InstanceProperty::kTypeId, "Right Endcap", offsetof(CHudMeter, mpRightCapRef));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Background CHudSprite", "CHudSprite"},
        {"Left Endcap", "CHudSprite"},
        {"Right Endcap", "CHudSprite"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CHudMeter", takes);
}
#pragma GCC diagnostic pop

CHudMeter::CHudMeter()
{
    mProgress.Snap(1.0f);
}

CHudMeter::~CHudMeter() = default;

uint32_t CHudMeter::_onLink()
{
    const uint32_t result = CHudSprite::_onLink();
    if (result != 0)
        return result;
    // The loader's raw addresses become handles here, so a background or cap destroyed later
    // resolves to null at its next use.
    mBackground.SetFromLoaded(mpBackgroundRef);
    mLeftCap.SetFromLoaded(mpLeftCapRef);
    mRightCap.SetFromLoaded(mpRightCapRef);
    return 0;
}

void CHudMeter::SetMeterProgress(float progress)
{
    mProgress.Snap(progress);
    // Ends a timed move without running its agent, which stays held until the next timed move
    // replaces it or a stop or the destructor frees it.
    mbMoving = false;
    _handleSize();
}

void CHudMeter::SetMeterProgressInTime(float target, float seconds, Qorv::Agent* agent)
{
    // Clamped before the comparison, so asking a full meter for 1.5 counts as already there.
    target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
    if (target == mProgress.GetValue())
    {
        delete agent; // never run, and nobody else holds it
        return;
    }
    // Constant speed: all the time is cruise.
    mProgress.SetDamping(seconds > 0.0f ? seconds : 0.0f, 0.0f, 0.0f, 0.0f);
    mProgress.SetTarget(target);
    if (seconds <= 0.0f)
        mProgress.Snap(target);
    // Set even for a time of 0 or less: the value has snapped, but the agent waits for the next
    // PreCollideUpdate instead of running inside this call.
    mbMoving = true;
    mfTimeLeft = seconds;
    // Resetting a unique_ptr to the pointer it already holds would free the agent and keep its
    // address.
    if (agent != mpAgent.get())
        mpAgent.reset(agent);
}

void CHudMeter::StopMeterProgressIfMoving()
{
    mpAgent.reset();
    mProgress.Snap(mProgress.GetValue());
    mbMoving = false;
}

void CHudMeter::SetBottomOffsetFraction(float fraction)
{
    // With a fraction of 0.2 the scale is 1.25: progress 0.6 fills (0.6 - 0.2) * 1.25 = 0.5 of the
    // width, progress 1 fills it all and 0.2 or less leaves it empty.
    mfBottomOffsetFraction = fraction;
    // A fraction of 1 would leave no room to fill: the fill then stays empty.
    mfFillScale = fraction < 1.0f ? 1.0f / (1.0f - fraction) : 0.0f;
}

float CHudMeter::GetFillFraction() const
{
    const float p = mProgress.GetValue();
    const float b = mfBottomOffsetFraction;
    if (b <= 0.0f)
        return p;
    return p > b ? (p - b) * mfFillScale : 0.0f;
}

void CHudMeter::PreCollideUpdate(float dt)
{
    if (!mbMoving)
        return;
    mfTimeLeft -= dt;
    bool arrived = mProgress.Update(dt);
    if (!arrived && mfTimeLeft <= 0.0f)
    {
        mProgress.Snap(mProgress.GetTarget());
        arrived = true;
    }
    _handleSize();
    if (!arrived)
        return;
    mbMoving = false;
    // The flag is cleared and the agent taken out before it runs, so an agent that starts another
    // timed move neither frees itself nor has the new move cancelled.
    std::unique_ptr<Qorv::Agent> agent = std::move(mpAgent);
    if (agent)
        agent->Do(this);
}

void CHudMeter::_handleSize()
{
    const float p = mProgress.GetValue();
    // At 0 or below, flashing is left to callers. Above 0 the limit is inclusive, and repeated
    // calls do not restart the flash because StartFlashing ignores a sprite already flashing.
    if (mfFlashingFraction > 0.0f)
    {
        if (p <= mfFlashingFraction)
            StartFlashing(static_cast<EFlashType>(meFlashType));
        else
            StopFlashing();
    }
    float width, height;
    _computeSize(width, height);
    // Only the atom gets the squeezed width; mfWidth keeps the full one, so repeated calls do not
    // shrink the meter further.
    const float fill = width * GetFillFraction();
    mAtom.SetWidth(fill);
    mAtom.SetHeight(height);
    _placeEndCaps(fill, height);
}

void CHudMeter::_placeEndCaps(float fillWidth, float height)
{
    if (!mLeftCap.Get() && !mRightCap.Get())
        return;
    const float dy = miYAlignment == 0 ? -height * 0.5f : (miYAlignment == 2 ? height * 0.5f : 0.0f);
    float left = 0.0f, right = 0.0f;
    // For a fill 200 wide, alignment 0 puts the caps at 0 and 197, alignment 2 at -197 and 0, and
    // any other at -98.5 and 98.5.
    if (miXAlignment == 0)
        right = kCapReach * fillWidth;
    else if (miXAlignment == 2)
        left = -kCapReach * fillWidth;
    else
    {
        right = kCapReach * fillWidth * 0.5f;
        left = -right;
    }
    // The cap offsets are turned by the sprite's own angle about its position, so the caps stay on
    // the ends of a rotated fill.
    const float angle = mfRotation * Qorv::kRadiansPerDegreeShort;
    const float c = std::cos(angle), s = std::sin(angle);
    if (CHudSprite* cap = mLeftCap.Get())
        cap->SetPosition(mfX + left * c - dy * s, mfY + left * s + dy * c);
    if (CHudSprite* cap = mRightCap.Get())
        cap->SetPosition(mfX + right * c - dy * s, mfY + right * s + dy * c);
}

void CHudMeter::_onStartFlashing()
{
    CHudSprite* background = mBackground.Get();
    if (mbFlashBackground && background)
        background->StartFlashing(static_cast<EFlashType>(meFlashType));
}

void CHudMeter::_onStopFlashing()
{
    // Does not test mbFlashBackground, so a background still stops if the option was turned off
    // during the flash.
    if (CHudSprite* background = mBackground.Get())
        background->StopFlashing();
}
