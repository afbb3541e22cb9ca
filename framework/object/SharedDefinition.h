#pragma once
// Shared definitions: archetypes, tuning blocks, banks, navigation data and
// the like, which what was made from them keeps plain pointers to until the
// level ends. A class marks itself (and so its subclasses) with
// QORV_SHARED_DEFINITION after its runtime class in the same source file;
// scripts may not destroy such objects while the level runs.

class CGameObject;
class CRuntimeTypeInfo;

namespace SharedDefinition {

struct Registrant
{
    explicit Registrant(const CRuntimeTypeInfo& classInfo);
    const CRuntimeTypeInfo& mClassInfo;
    const Registrant* mpNext;
};

// True when the object is of a marked class or a subclass of one.
bool Is(CGameObject& object);

} // namespace SharedDefinition

#define QORV_SHARED_DEFINITION(Class)                                                                                  \
    namespace {                                                                                                        \
    const SharedDefinition::Registrant s##Class##SharedDefinition(Class::s_ClassInfo);                                 \
    }
