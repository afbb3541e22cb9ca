/*
 * Implements the shared life cycle: attachment clears the channels, hands the controller to the
 * manager, raises the motion flags and then calls the subclass hook. Killing undoes the flags and
 * detaches, but leaves the deletion to the manager.
 */
#include "framework/motion/CMotionController.h"

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocatable.h"
#include "platform/Log.h"

CMotionController::CMotionController(CLocatable* controlled) : mpControlled(controlled)
{}

void* CMotionController::operator new(std::size_t size) noexcept
{
    // Being noexcept, a null return makes the new expression yield null without running the
    // constructor, so callers must check.
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, 16);
}

void CMotionController::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

void CMotionController::GetVelocity(Qorv::Vector3& velocity) const
{
    velocity = Qorv::Vector3::ZERO;
}

bool CMotionController::HandleAttachment()
{
    const bool pos = DoesControlPos();
    const bool rot = DoesControlRot();
    // Done before the flags are raised, so that ending the old controllers cannot clear the new
    // one's flags.
    MotionManager::DestroyMotionController(mpControlled, pos, rot);
    // Only a controller the manager holds is released when its locatable dies; one
    // started without it would stay on its leaders' listener lists with a dangling
    // locatable.
    if (!MotionManager::AddMotionController(this))
    {
        Qorv::Log::Warning("Motion controller", "the motion manager cannot take a controller; it is dropped");
        // After a false return the caller's pointer is dangling.
        delete this;
        return false;
    }
    if (mpControlled)
    {
        uint32_t flags = mpControlled->GetMotionFlags();
        if (pos)
            flags |= CLocatable::kMotionPositional;
        if (rot)
            flags |= CLocatable::kMotionRotational;
        mpControlled->SetMotionFlags(flags);
    }
    // Runs last, once the manager holds the controller, so a subclass can place the locatable at
    // once.
    _OnAttach();
    return true;
}

void CMotionController::Kill()
{
    if (IsKilled())
        return;
    MotionManager::RemoveControllerDependencies(this);
    KillNoDependencyCleanup();
}

void CMotionController::KillNoDependencyCleanup()
{
    if (IsKilled())
        return;
    ClearChannelFlags();
    // Set before _OnDetach, so a kill from inside the hook returns early and detaching is not
    // repeated.
    muState |= kStateKilled;
    _OnDetach(false);
}

void CMotionController::ClearChannelFlags()
{
    if (!mpControlled)
        return;
    uint32_t flags = mpControlled->GetMotionFlags();
    if (DoesControlPos())
        flags &= ~CLocatable::kMotionPositional;
    if (DoesControlRot())
        flags &= ~CLocatable::kMotionRotational;
    mpControlled->SetMotionFlags(flags);
}
