/*
 * Reaches the mech interface of a game object through its GetAs, without knowing the object's
 * concrete class.
 */
#include "game/bosses/CMechFighter.h"

#include "framework/object/CGameObject.h"
#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CMechFighter::s_ClassInfo("CMechFighter");

CMechFighter* CMechFighter::Of(CGameObject* object)
{
    return object ? static_cast<CMechFighter*>(object->GetAs(&s_ClassInfo)) : nullptr;
}
