/*
 * Turns the pointer's position into a numbered sector of a ring and moves the ring with a target
 * on the screen. Each Update shifts the drawn position, measures the pointer's direction from the
 * target, asks _isAllowedIndex about the sector found, stores it and publishes the result. The
 * entry count sets both the sector size and how many handles get bound, so it has to be read from
 * the dictionary before Init or SetLocalContextID binds them. LEFT and RIGHT end in the same
 * _setCurrentIndex, but start from the index last published.
 */
#include "game/menus/selectors/CRadialWiiSelector.h"

#include <cstdio>
#include <cstring>

#include "engine/2d/BaseObject2D.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/math/VectorMath.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "game/menus/selectors/RadialRing.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

namespace {

// The viewport of the player's view; false without one or with an empty one.
bool radialViewport(int player, Qorv::Vector4& out)
{
    // The sign is tested before the cast, since -1 as an unsigned number would become a huge view
    // index.
    const CView* view = player >= 0 ? ViewManager::GetView(static_cast<unsigned int>(player)) : nullptr;
    if (!view)
        return false;
    out = view->GetViewport();
    return out.z > 0.0f && out.w > 0.0f;
}

} // namespace

// The home position is read from mDrawInfo here, and each offset is added to it afresh, so
// following a target does not accumulate. Running this after the ring has moved would make the
// moved position its home.
int CRadialWiiSelector::Init()
{
    mfBaseX = mDrawInfo.mfX;
    mfBaseY = mDrawInfo.mfY;
    _registerVariables(GetCurrentLocalContextID());
    _updateVariables();
    return 1;
}

void CRadialWiiSelector::_registerVariables(int contextId)
{
    char name[Qorv::Shell::VariableData::kNameSize];
    for (int i = 0; i < kMaxElements; ++i)
    {
        // Handles past the count are unregistered, so a ring bound again with fewer entries keeps
        // none of its former ones.
        if (i >= miElementCount)
        {
            maElements[i].Unregister();
            continue;
        }
        std::snprintf(name, sizeof name, "element_%i", i + 1);
        maElements[i].Register(name, contextId);
    }
    mIndex.Register("cur_selection", contextId);
}

void CRadialWiiSelector::SetLocalContextID(int id)
{
    Sequence::SetLocalContextID(id);
    _registerVariables(id);
    RadialRing::BindEntryButtons(mpFrameArray, id);
}

void CRadialWiiSelector::SetGroupID(int id)
{
    Sequence::SetGroupID(id);
    miPlayer = id;
}

void CRadialWiiSelector::_readVariables(Qorv::Shell::VariableDictionary& dict)
{
    if (dict.HasKey("centertop"))
        mbCentreTop = dict.GetS32("centertop", 1) != 0;
    // The count comes after "centertop" because the angle offset depends on that flag. Without
    // "numelements" the old count is passed again, so the offset is still recomputed.
    _setElementCount(dict.HasKey("numelements") ? dict.GetS32("numelements", 0) : miElementCount);
}

void CRadialWiiSelector::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    _readVariables(dict);
}

void CRadialWiiSelector::SetInstanceVariables(Qorv::Shell::VariableDictionary& dict)
{
    _readVariables(dict);
}

void CRadialWiiSelector::_setElementCount(int count)
{
    // The variable handles hold eight entries.
    if (count > kMaxElements)
    {
        Qorv::Log::Warning("Shell", "a radial selector's numelements %d is limited to %d", count, kMaxElements);
        count = kMaxElements;
    }
    miElementCount = count < 0 ? 0 : count;
    if (miElementCount == 0)
    {
        mfInverseStep = 0.0f;
        mfAngleOffset = 0.0f;
        return;
    }
    // Four entries give a step of a quarter turn; the offset is then an eighth of a turn when
    // centred on top and a quarter when not.
    const float step = Qorv::kTwoPi / static_cast<float>(miElementCount);
    mfInverseStep = static_cast<float>(miElementCount) / Qorv::kTwoPi;
    // Centred on top, entry 1's sector straddles straight up; else it ends there.
    mfAngleOffset = mbCentreTop ? 0.5f * step : step;
}

void CRadialWiiSelector::Reset()
{
    Sequence::Reset();
    _clearCurrentIndex();
    _updateVariables();
}

void CRadialWiiSelector::_setCurrentIndex(int i)
{
    if (i == miCurrentIndex)
        return;
    // Stored before the hook runs, so an override of the hook already reads the new index.
    miCurrentIndex = i;
    _onCurrentIndexChanged();
}

void CRadialWiiSelector::_updateVariables()
{
    mIndex.SetIntegerValue(_getCurrentIndex());
    RadialRing::PublishLooks(maElements, miElementCount, miCurrentIndex, [this](int i) { return _isAllowedIndex(i); });
}

int CRadialWiiSelector::_stepIndex(int direction) const
{
    return RadialRing::Step(mIndex.GetIntegerValue(), miElementCount, direction,
                            [this](int i) { return _isAllowedIndex(i); });
}

int CRadialWiiSelector::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool handled = true;
    if (std::strcmp(name, "LEFT") == 0)
        _setCurrentIndex(_stepIndex(-1));
    else if (std::strcmp(name, "RIGHT") == 0)
        _setCurrentIndex(_stepIndex(1));
    else if (std::strcmp(name, "GAINFOCUS") == 0)
        mbHasFocus = true;
    else if (std::strcmp(name, "LOSEFOCUS") == 0)
        mbHasFocus = false;
    else
        handled = false;
    // Passed on even when handled above, so the sequence also sees the ring's own commands.
    const int bank = Sequence::ExecuteCommand(name, argc, argv);
    return handled || bank ? 1 : 0;
}

void CRadialWiiSelector::_applyElementOffset(const Qorv::Vector3& target)
{
    Qorv::Vector4 port;
    if (!radialViewport(miPlayer, port))
        return;
    // The menu is drawn narrowed about its middle on a wide screen: the
    // offset is widened by as much, so the ring still sits on the point.
    if (mbFollowX)
        mDrawInfo.mfX = mfBaseX + 0.5f * target.x * port.z / Qorv::BaseObject2D::GetScreenSqueeze();
    // View units run from -1 to 1 with z up, while the drawn y grows downwards: target.z 0.5 in a
    // viewport 480 high lifts the ring by 120.
    if (mbFollowZ)
        mDrawInfo.mfY = mfBaseY - 0.5f * target.z * port.w;
}

bool CRadialWiiSelector::_getPointer(Qorv::Vector3& out) const
{
    int x = 0, y = 0;
    Qorv::Vector4 port;
    if (!ProtoControls::GetPointerValue(miPlayer, &x, &y) || !radialViewport(miPlayer, port))
        return false;
    // In a viewport 640 wide, x 480 gives 0.5; y 0 gives z 1, the top edge. The viewport check
    // above keeps both divisors positive.
    out = Qorv::Vector3(2.0f * static_cast<float>(x) / port.z - 1.0f, 0.0f,
                        -(2.0f * static_cast<float>(y) / port.w - 1.0f));
    return true;
}

int CRadialWiiSelector::_indexOfDirection(const Qorv::Vector3& d) const
{
    // The negated comparison also makes a NaN length choose nothing.
    if (miElementCount == 0 || !(Qorv::VectorLength(d) > kDeadZone))
        return 0;
    float a = mfAngleOffset + Qorv::muGetYawFromHeadingVec(d);
    if (a < 0.0f)
        a += Qorv::kTwoPi;
    // A full turn is the start of entry 1, not one past the last entry.
    if (a >= Qorv::kTwoPi)
        a -= Qorv::kTwoPi;
    // With four centred entries, yaw 0 becomes 45 degrees, 0.5 steps, entry 1; yaw -60 degrees
    // becomes -15, wraps to 345, 3.83 steps, entry 4. The clamp below catches a product that
    // rounds up to the count.
    const int i = static_cast<int>(a * mfInverseStep) + 1;
    return i < 1 ? 1 : (i > miElementCount ? miElementCount : i);
}

void CRadialWiiSelector::_updateFromPointer(const Qorv::Vector3* pointer)
{
    const Qorv::Vector3 target = GetTargetPoint();
    _applyElementOffset(target);
    if (pointer)
    {
        // On an axis that does not follow, the ring is not moved, so the pointer is measured from
        // the view's centre there.
        const Qorv::Vector3 d(pointer->x - (mbFollowX ? target.x : 0.0f), 0.0f,
                              pointer->z - (mbFollowZ ? target.z : 0.0f));
        const int i = _indexOfDirection(d);
        // A pointer in the dead zone or on an entry that is not allowed leaves the previous choice
        // standing.
        if (i > 0 && _isAllowedIndex(i))
            _setCurrentIndex(i);
    }
    _updateVariables();
}

void CRadialWiiSelector::Update(float dt)
{
    Sequence::Update(dt);
    Qorv::Vector3 pointer;
    const bool valid = _getPointer(pointer);
    // Without a valid pointer the ring still follows its target and publishes.
    _updateFromPointer(valid ? &pointer : nullptr);
}

bool CRadialWiiSelector::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    auto* ring = static_cast<CRadialWiiSelector*>(copy);
    // The flag is copied first, since _setElementCount derives the copy's angle offset from it.
    // The current choice is not copied.
    ring->mbCentreTop = mbCentreTop;
    ring->_setElementCount(miElementCount);
    return true;
}
