#pragma once
// The class registry: every creatable class has one static ClassInfo that
// links itself into the registry before main. Level data names a class for
// each object record; the factory creates the object through that class,
// registers it under its unique id, fills it from its property lists and runs
// the class's post-stuff step.
//
// Lookups search newest first. Libraries that hold ClassInfos or registrants
// are linked whole (qorv_library WHOLE), so none is dropped by the linker.
//
// Reading an instance chunk: BuildPropertyListTable, then ReadObject for each
// record in file order, then FreePropertyListTable. The unique-id registry must
// exist meanwhile.
#include <cstdint>

#include "engine/core/property/PropertyStream.h"

namespace Qorv {

class PropertyList;
class PropertyListRegistrant;
class SerialData;

class PropertyObjectFactory
{
public:
    class ClassInfo
    {
    public:
        using CreateFn = void* (*)();
        using PostStuffFn = bool (*)(void* object);
        // The object (as its create function returned it) seen as the class that a list's
        // owner tag names, or null when it is not one of that class.
        using AsOwnerFn = void* (*)(void* object, const void* owner);

        // Links this info at the head of the registry; the name is not copied. Without asOwner
        // the class's objects take any list, as lists without an owner go to any object.
        ClassInfo(const char* name, CreateFn create, PostStuffFn postStuff, AsOwnerFn asOwner = nullptr);
        ClassInfo(const ClassInfo&) = delete;
        ClassInfo& operator=(const ClassInfo&) = delete;

        const char* GetName() const { return mpName; }
        CreateFn GetCreateFunction() const { return mpCreate; }
        PostStuffFn GetPostStuffFunction() const { return mpPostStuff; }
        AsOwnerFn GetAsOwnerFunction() const { return mpAsOwner; }
        ClassInfo* GetNext() const { return mpNext; }

    private:
        friend class PropertyObjectFactory;

        const char* mpName;
        CreateFn mpCreate;       // may return null (data-only classes, or no memory)
        PostStuffFn mpPostStuff; // may be null; receives whatever mpCreate returned, null included
        AsOwnerFn mpAsOwner;     // may be null; never given a null object
        ClassInfo* mpNext = nullptr;
        // The lookup index: infos whose names hash to one bucket, newest first.
        uint32_t muNameHash = 0;
        ClassInfo* mpNextInBucket = nullptr;
    };

    // The object being created: its id is set just before its create function runs, its name
    // just after; both stay until the next object record.
    struct SContext
    {
        uint64_t muId = 0;
        char macName[PropertyStream::kNameFieldSize] = {};
        // A value its class refuses the object for was read (cleared with the id).
        bool mbRefused = false;
    };

    static const SContext& GetCurrentContext();
    // Also clears the refusal of the previous object.
    static void SetCurrentId(uint64_t id);
    static void RefuseCurrentObject();
    static void SetCurrentName(const char* name);

    // The newest ClassInfo, or null.
    static ClassInfo* GetClassInfoList();
    // Exact, case-sensitive match on the first 31 characters; newest first; null when none.
    // Looked up by a hash of the name, not by walking the registry.
    static ClassInfo* FindClassInfo(const char* name);

    // Maps every registrant's list name to its list for the chunk being read (newest
    // registrant wins a shared name). False when the table cannot be allocated.
    static bool BuildPropertyListTable();
    static void FreePropertyListTable();
    // The list of that name in the table, or null (also when no table is built).
    static PropertyList* FindPropertyList(const char* name);

    // Reads one object record (u64 id, 32-byte class name, 32-byte object name, body): creates
    // the object, registers it with the unique-id registry, fills it and runs its post-stuff
    // step. False when the record is cut short or names an unregistered class or list, or a
    // list whose owner class the object is not; objects that fail their post-stuff step are
    // unregistered (the id then looks up as null).
    static bool ReadObject(SerialData& data);

    // Reads a record body (u8 list count, then per list a 32-byte name and a property list)
    // into object. A list with an owner fills the object as seen as its owner class, when the
    // class of info can tell. False on an unknown list name, a list of a class the object is
    // not, or damaged list data.
    static bool _stuffObject(void* object, SerialData& data, ClassInfo* info, char* name);

private:
    static void _RegisterClassInfo(ClassInfo* info);
    static PropertyListRegistrant* _findRegistrant(const char* name);
    // The same for a name of length characters that count (PropertyStream::NameLength).
    static PropertyListRegistrant* _findRegistrant(const char* name, unsigned int length);
};

} // namespace Qorv
