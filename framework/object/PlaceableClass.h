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
// post-stuff functions, and QORV_REGISTER_CHECKED_CLASS one whose create
// function returns a Class*; QORV_REGISTER_PROPERTY_LIST_OF registers a list
// that the .cpp keeps under another name.
//
// A list registered for a class with its own runtime type (its own s_ClassInfo,
// GetClassID and GetAs) is tagged with that type, and the placeable factory
// gives the loader the class's GetAs: a record may then fill an object only
// with the lists of its own class and of the bases its GetAs answers for, each
// at the address GetAs gives. Lists of other classes, and objects registered
// by QORV_REGISTER_CLASS, are not checked.
//
// Each registration object only links itself at the head of its registry, so
// where it stands in its .cpp changes no order: the registries follow the
// order in which the linker places the translation units. The .cpp includes
// what it registers with: CRuntimeTypeInfo.h, PropertyObjectFactory.h,
// PropertyListRegistrant.h and PropertyList.h.

#include <type_traits>

class CRuntimeTypeInfo;

namespace Qorv {
class PropertyList;
}

namespace QorvPlaceable {

// The class that declares a member function (not the one it is named through).
template <class Member>
struct DeclaringClass
{};
template <class R, class C, class... Args>
struct DeclaringClass<R (C::*)(Args...)>
{
    using Type = C;
};
template <class R, class C, class... Args>
struct DeclaringClass<R (C::*)(Args...) const>
{
    using Type = C;
};

template <class T, class = void>
struct HasOwnRuntimeType : std::false_type
{};
template <class T>
struct HasOwnRuntimeType<T,
                         std::void_t<decltype(&T::s_ClassInfo), typename DeclaringClass<decltype(&T::GetClassID)>::Type,
                                     typename DeclaringClass<decltype(&T::GetAs)>::Type>>
    : std::bool_constant<std::is_same_v<typename DeclaringClass<decltype(&T::GetClassID)>::Type, T> &&
                         std::is_same_v<typename DeclaringClass<decltype(&T::GetAs)>::Type, T>>
{};

// The owner tag of a class's list: its runtime type when its GetAs answers for it, else none.
// A type inherited from a base would let objects of that base take the class's list.
template <class T>
constexpr const void* ListOwner()
{
    if constexpr (HasOwnRuntimeType<T>::value)
        return &T::s_ClassInfo;
    else
        return nullptr;
}

// The loader's view of an object made by T's create function as a list's owner class.
template <class T>
void* AsListOwner(void* object, const void* owner)
{
    return static_cast<T*>(object)->GetAs(owner);
}

} // namespace QorvPlaceable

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

#define QORV_REGISTER_CHECKED_CLASS(Class, createFn, postStuffFn)                                                      \
    namespace {                                                                                                        \
    Qorv::PropertyObjectFactory::ClassInfo s##Class##Factory(#Class, createFn, postStuffFn,                            \
                                                             QorvPlaceable::AsListOwner<Class>);                       \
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
    QORV_REGISTER_CHECKED_CLASS(Class, Class::CreateOb, Class::StaticPostStuff)

#define QORV_REGISTER_PLACEABLE(Class, Base)                                                                           \
    QORV_DEFINE_RUNTIME_CLASS(Class)                                                                                   \
    QORV_DEFINE_GETAS(Class, Base)                                                                                     \
    QORV_REGISTER_PLACEABLE_FACTORY(Class)

#define QORV_REGISTER_PROPERTY_LIST_OF(Class, list)                                                                    \
    namespace {                                                                                                        \
    Qorv::PropertyListRegistrant s##Class##List(#Class, Class::InitPropertyList, &(list),                              \
                                                QorvPlaceable::ListOwner<Class>());                                    \
    }

#define QORV_REGISTER_PROPERTY_LIST(Class)                                                                             \
    Qorv::PropertyList Class::sPropertyList;                                                                           \
    QORV_REGISTER_PROPERTY_LIST_OF(Class, Class::sPropertyList)
