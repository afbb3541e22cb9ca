/*
 * Keeps one placement in static data shared by every debug camera; Manage copies only its position
 * and look-at point, so the up vector, field of view and clip distances stay the camera's own.
 */
#include "framework/camera/CCameraDebug.h"

CRuntimeTypeInfo CCameraDebug::s_ClassInfo("CCameraDebug");
SCameraData CCameraDebug::sData;
bool CCameraDebug::sbPlaced = false;

void CCameraDebug::Manage(float)
{
    if (sbPlaced)
    {
        mData.mPosition = sData.mPosition;
        mData.mLookAt = sData.mLookAt;
    }
}

void CCameraDebug::SetLookAtPos(const Qorv::Vector3& lookAt, const Qorv::Vector3& eye)
{
    sData.mPosition = eye;
    sData.mLookAt = lookAt;
    sbPlaced = true;
}

void CCameraDebug::ClearPlacement()
{
    sData = SCameraData();
    sbPlaced = false;
}
