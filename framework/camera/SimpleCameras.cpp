// The cameras that follow no subject: null, locatable and look-at.
#include "engine/core/math/Quat.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CCameraLookat.h"
#include "framework/camera/CCameraNull.h"
#include "framework/object/CObjectRegistry.h"

CRuntimeTypeInfo CCameraNull::s_ClassInfo("CCameraNull");
CRuntimeTypeInfo CCameraLocatable::s_ClassInfo("CCameraLocatable");
CRuntimeTypeInfo CCameraLookat::s_ClassInfo("CCameraLookat");

namespace {

// Without a current registry the locator is still named and marked, but it is not added.
void registerLocator(CLocator& locator, const char* name)
{
    locator.SetName(name);
    locator.SetMember(); // scripts reach it by name, but it lives inside its camera
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(&locator);
}

// Called from the camera destructors, whose bodies run before the member locators are destroyed,
// so the registry does not keep a pointer to a dead one.
void unregisterLocator(CLocator& locator)
{
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->RemoveObject(&locator);
}

} // namespace

void CCameraNull::Manage(float)
{
    // Rewritten each time, while up vector and lens stay as they were.
    mData.mPosition = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mData.mLookAt = Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

CCameraLocatable::~CCameraLocatable()
{
    unregisterLocator(mLocator);
}

void CCameraLocatable::RegisterLocator(const char* name)
{
    registerLocator(mLocator, name);
}

void CCameraLocatable::Manage(float)
{
    Qorv::Quat q;
    mLocator.GetProvidedPos(mData.mPosition);
    mLocator.GetProvidedRot(q);
    // The at axis of the rotation, by the same formula as LCamera::SetPosRot; the identity
    // rotation gives (0, 0, 1).
    const Qorv::Vector3 forward(2.0f * q.x * q.z + 2.0f * q.w * q.y, 2.0f * q.y * q.z - 2.0f * q.w * q.x,
                                1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y);
    // One unit ahead for a unit quaternion; just the direction matters to the view.
    mData.mLookAt = mData.mPosition + forward;
    // Without roll the world's up replaces the locator's, so its bank is dropped while its heading
    // and pitch remain.
    mData.mUp = mbRollAllowed
                    ? Qorv::Vector3(2.0f * q.x * q.y - 2.0f * q.w * q.z, 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z,
                                    2.0f * q.y * q.z + 2.0f * q.w * q.x)
                    : Qorv::Vector3(0.0f, 1.0f, 0.0f);
}

CCameraLookat::~CCameraLookat()
{
    unregisterLocator(mTarget);
    unregisterLocator(mEye);
}

void CCameraLookat::RegisterLocators(const char* eyeName, const char* targetName)
{
    registerLocator(mEye, eyeName);
    registerLocator(mTarget, targetName);
}

void CCameraLookat::Manage(float)
{
    // If eye and target coincide, the render camera falls back to looking along +z.
    mEye.GetProvidedPos(mData.mPosition);
    mTarget.GetProvidedPos(mData.mLookAt);
}
