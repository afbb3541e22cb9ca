/*
 * Builds a boom camera by looking up its subject and its tuning block by name in the current
 * object registry and handing both to the constructor, which fills the fields inherited from the
 * boom.
 */
#include "game/world/CCameraFollowBoom.h"

#include "framework/object/CLocatable.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"
#include "platform/Log.h"

CCameraFollowBoom::CCameraFollowBoom(CLocatable* subject, const CParamBlockCameraBoom* block, uint32_t layer)
{
    mpSubject = subject;
    muCollisionLayer = layer;
    SetCameraBoomParams(block);
}

CCameraFollowBoom* CCameraFollowBoom::CreateFromLevel(const char* subjectName, const char* blockName, uint32_t layer)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* placed = registry ? registry->GetObjectByName(subjectName) : nullptr;
    CNamedObject* named = registry ? registry->GetObjectByName(blockName) : nullptr;
    auto* subject = placed ? static_cast<CLocatable*>(placed->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
    // A name does not tell the class of its object, so GetAs is asked before the cast.
    auto* block =
        named ? static_cast<CParamBlockCameraBoom*>(named->GetAs(&CParamBlockCameraBoom::s_ClassInfo)) : nullptr;
    // Without a registry both lookups give null and end here too.
    if (!subject || !block)
    {
        Qorv::Log::Warning("Camera", "no boom camera: subject \"%s\" or block \"%s\" is missing", subjectName,
                           blockName);
        return nullptr;
    }
    return new CCameraFollowBoom(subject, block, layer);
}
