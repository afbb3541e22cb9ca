/*
 * Tracks one overlay by name, where an empty macName means none. The object must outlive this
 * helper, whose destructor still calls it.
 */
#include "framework/anim/CAnimObjectSubHelper.h"

#include <cstdio>

#include "framework/anim/CAnimObject.h"

CAnimObjectSubHelper::~CAnimObjectSubHelper()
{
    _blendOut();
}

void CAnimObjectSubHelper::_blendOut()
{
    if (macName[0] == '\0' || !mpObject)
    {
        macName[0] = '\0';
        return;
    }
    // Unhooked before the fade, so a later end can't call Do on a replaced or destroyed helper.
    mpObject->SetCompletionAgent(macName, nullptr, false);
    mpObject->RequestSubAnimBlend(macName, 0.0f, kBlendOutTime);
    macName[0] = '\0';
}

void CAnimObjectSubHelper::SubAnimationFireAndForget(const char* name, float blendInTime)
{
    _blendOut();
    if (!mpObject || !name)
        return;
    std::snprintf(macName, sizeof(macName), "%s", name);
    mpObject->RequestSubAnimBlend(macName, 1.0f, blendInTime);
    mpObject->SetCompletionAgent(macName, this, false);
}

void CAnimObjectSubHelper::Do(void*)
{
    _blendOut();
}
