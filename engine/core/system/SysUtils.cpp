/*
 * Holds one activation handler for the whole program; registering another replaces it, and null
 * clears it.
 */
#include "engine/core/system/SysUtils.h"

namespace Qorv {

namespace {

void (*spCallback)(bool) = nullptr;

} // namespace

void SysUtils::RegisterCallback(void (*callback)(bool))
{
    spCallback = callback;
}

void (*SysUtils::GetCallback())(bool)
{
    return spCallback;
}

} // namespace Qorv
