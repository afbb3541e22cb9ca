/*
 * Words the warning that CapCount issues before it cuts a value, identifying the object by name
 * when it is a named object and by its unique id otherwise.
 */
#include "framework/object/CountCap.h"

#include "framework/object/CGameObject.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

// The cap is printed twice: a value of 5000 with a cap of 256 reads "5000 is more than 256; 256
// are used".
void WarnCountOverCap(CGameObject& object, const char* property, long long value, long long cap)
{
    const CRuntimeTypeInfo* type = object.GetClassID();
    const char* className = type && type->GetName() ? type->GetName() : "CGameObject";
    // Param blocks and effects have no name: their record id finds them in the level.
    if (object.GetAs(&CNamedObject::s_ClassInfo))
        Qorv::Log::Warning(className, "\"%s\": \"%s\" %lld is more than %lld; %lld are used", object.GetDebugName(),
                           property, value, cap, cap);
    else
        Qorv::Log::Warning(className, "object 0x%llx: \"%s\" %lld is more than %lld; %lld are used",
                           static_cast<unsigned long long>(object.GetUniqueID()), property, value, cap, cap);
}
