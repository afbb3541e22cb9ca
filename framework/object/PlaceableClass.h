#pragma once
// Registration of the classes that level data names: the type info that GetAs
// compares, the class registry's entry and the property list. In the class
// body, in a public section:
//
//     QORV_PLACEABLE_CLASS(CSplineFollow)      // s_ClassInfo, GetClassID, GetAs, CreateOb, StaticPostStuff
//     QORV_CLASS_PROPERTY_LIST(CSplineFollow)  // InitPropertyList, sPropertyList
//
// and in the .cpp, where the type info belongs (before the class's event
// definitions and trigger descriptions, which need it constructed):
//
//     QORV_REGISTER_PLACEABLE(CSplineFollow, CPlacedLocatable)
//     QORV_REGISTER_PROPERTY_LIST(CSplineFollow)
//
// The generated GetAs answers for the class, then asks Base. A class whose
// GetAs does more defines its own and takes the other parts one by one:
//
//     QORV_DEFINE_RUNTIME_CLASS(CDecoration)        // s_ClassInfo and GetClassID
//     QORV_REGISTER_PLACEABLE_FACTORY(CDecoration)  // CreateOb, StaticPostStuff and the registry entry
//
// The other parts: QORV_RUNTIME_CLASS and QORV_PLACEABLE_FACTORY are the two
// halves of QORV_PLACEABLE_CLASS; QORV_DEFINE_GETAS is the generated GetAs
// alone; QORV_REGISTER_CLASS enters a record-only class with its own create and
// post-stuff functions; QORV_REGISTER_PROPERTY_LIST_OF registers a list that
// the .cpp keeps under another name.
//
// Each registration object only links itself at the head of its registry, so
// where it stands in its .cpp changes no order: the registries follow the
// order in which the linker places the translation units. The .cpp includes
// what it registers with: CRuntimeTypeInfo.h, PropertyObjectFactory.h,
// PropertyListRegistrant.h and PropertyList.h.

class CRuntimeTypeInfo;

namespace Qorv {
class PropertyList;
}

// ---- declarations, in the class body ----

#define QORV_RUNTIME_CLASS(Class)                                                                                      \
    static CRuntimeTypeInfo s_ClassInfo;                                                                               \
    const CRuntimeTypeInfo* GetClassID() const override;                                                               \
    void* GetAs(const void* classInfo) override;

#define QORV_PLACEABLE_FACTORY(Class)                                                                                  \
    static void* CreateOb();                                                                                           \
    static bool StaticPostStuff(void* object);

#define QORV_PLACEABLE_CLASS(Class)                                                                                    \
    QORV_RUNTIME_CLASS(Class)                                                                                          \
    QORV_PLACEABLE_FACTORY(Class)

// The class's own list: it hides any list of a base class.
#define QORV_CLASS_PROPERTY_LIST(Class)                                                                                \
    static void InitPropertyList();                                                                                    \
    static Qorv::PropertyList sPropertyList;

// ---- definitions, in the .cpp ----

#define QORV_DEFINE_RUNTIME_CLASS(Class)                                                                               \
    CRuntimeTypeInfo Class::s_ClassInfo(#Class);                                                                       \
    const CRuntimeTypeInfo* Class::GetClassID() const                                                                  \
    {                                                                                                                  \
        return &s_ClassInfo;                                                                                           \
    }

#define QORV_DEFINE_GETAS(Class, Base)                                                                                 \
    void* Class::GetAs(const void* classInfo)                                                                          \
    {                                                                                                                  \
        return classInfo == &s_ClassInfo ? this : Base::GetAs(classInfo);                                              \
    }

#define QORV_REGISTER_CLASS(Class, createFn, postStuffFn)                                                              \
    namespace {                                                                                                        \
    Qorv::PropertyObjectFactory::ClassInfo s##Class##Factory(#Class, createFn, postStuffFn);                           \
    }

#define QORV_REGISTER_PLACEABLE_FACTORY(Class)                                                                         \
    void* Class::CreateOb()                                                                                            \
    {                                                                                                                  \
        return CGameObject::CreateObOf<Class>();                                                                       \
    }                                                                                                                  \
    bool Class::StaticPostStuff(void* object)                                                                          \
    {                                                                                                                  \
        return CGameObject::StaticPostStuffOf<Class>(object);                                                          \
    }                                                                                                                  \
    QORV_REGISTER_CLASS(Class, Class::CreateOb, Class::StaticPostStuff)

#define QORV_REGISTER_PLACEABLE(Class, Base)                                                                           \
    QORV_DEFINE_RUNTIME_CLASS(Class)                                                                                   \
    QORV_DEFINE_GETAS(Class, Base)                                                                                     \
    QORV_REGISTER_PLACEABLE_FACTORY(Class)

#define QORV_REGISTER_PROPERTY_LIST_OF(Class, list)                                                                    \
    namespace {                                                                                                        \
    Qorv::PropertyListRegistrant s##Class##List(#Class, Class::InitPropertyList, &(list));                             \
    }

#define QORV_REGISTER_PROPERTY_LIST(Class)                                                                             \
    Qorv::PropertyList Class::sPropertyList;                                                                           \
    QORV_REGISTER_PROPERTY_LIST_OF(Class, Class::sPropertyList)
