#include "framework/object/SharedDefinition.h"

#include "framework/object/CGameObject.h"

namespace SharedDefinition {

namespace {
// Constant-initialised, so registrants of any source file may push onto it.
const Registrant* spHead = nullptr;
} // namespace

Registrant::Registrant(const CRuntimeTypeInfo& classInfo) : mClassInfo(classInfo), mpNext(spHead)
{
    spHead = this;
}

bool Is(CGameObject& object)
{
    for (const Registrant* registrant = spHead; registrant; registrant = registrant->mpNext)
        if (object.GetAs(&registrant->mClassInfo))
            return true;
    return false;
}

} // namespace SharedDefinition
