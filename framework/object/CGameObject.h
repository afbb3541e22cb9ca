#pragma once
// The root of every placed or managed object, and the five global object lists
// that run the two-step object life:
//
//   level objects: created and filled by the stream loader, PostStuff (placed
//   list), LinkAllPlacedObjects, InitAllPlacedObjects (enables queued), then
//   MaintainDefferedLists runs the queued enables in placed order;
//   run-time objects: constructed, Init(), optionally ManageObject.
//
// While LockEnableDisable(true) is in force (simulation, drawing, loads),
// Enable, Disable and DestroyObject only queue their work; the frame loop's
// MaintainDefferedLists applies it: disables, then enables, then the purge of
// dead objects. The life-cycle hooks return 0 for success; an override runs
// its base class's hook first and returns at once with a non-zero result.
//
// Whatever keeps a game object across frames keeps its 32-bit handle
// (GetHandle/FromHandle): a destroyed object's handle resolves to null.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/AllocationList.h"

namespace Qorv {
class Event;
namespace Memory {
class Token;
}
} // namespace Qorv

class CGameObjectListener;
class CObjectArchetype;
class CRuntimeTypeInfo;
class CTriggerDesc;
class EventDefinition;

class CGameObject
{
public:
    enum : uint32_t
    {
        kFlagGlobal = 0x1,
        kFlagDead = 0x2,
        kFlagEnabled = 0x8,
        kFlagQueuedEnable = 0x10,
        kFlagQueuedDisable = 0x20,
        kFlagManaged = 0x40,
        kFlagAutoEnable = 0x80,
        kFlagUserEnable = 0x100,
        kFlagPlaced = 0x200,
        // A member of another object: it goes with its owner, never on its own.
        kFlagMember = 0x400,
    };

    using ObjectList = Qorv::LinkedList<CGameObject>;
    using NodePool = Qorv::AllocationList<ObjectList::Node>;

    CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    // From sMemToken, 16-byte aligned; null when the memory is exhausted.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual ~CGameObject();
    virtual void SetArchetype(CObjectArchetype& archetype) {}
    // Disables, drops the object's event registrations, tells the listeners, marks it dead.
    virtual void DeInit();
    virtual void OnGameStart() {}
    virtual bool IsManaged() { return true; }
    virtual void SetGlobal() { muFlags |= kFlagGlobal; }
    virtual void* GetAs(const void* classInfo);
    virtual const char* GetDebugName() const { return "*Debug Names Disabled*"; }

    // Class pattern of placeable classes: the loader creates by CreateOb and then runs
    // StaticPostStuff, which deletes the object and returns false when PostStuff fails.
    static void* CreateOb();
    static bool StaticPostStuff(void* object);
    // The same steps for a class T of the model: CreateOb returns the T* as void*.
    template <class T>
    static void* CreateObOf()
    {
        return static_cast<void*>(new T());
    }
    template <class T>
    static bool StaticPostStuffOf(void* object)
    {
        T* typed = static_cast<T*>(object);
        if (typed->PostStuff() == 0)
            return true;
        delete typed;
        return false;
    }

    // After the loader filled the properties: takes the unique id of the record, runs
    // _onPostStuff and appends to the placed list. Non-zero on failure.
    uint32_t PostStuff();
    // An _onLink or _onInit result that drops a placed object on purpose (a
    // locator whose chance to appear missed, a placed car whose vehicle has
    // started): destroyed like a failure, but without the loader's error line.
    static constexpr uint32_t kInitDiscard = 0xFFFFFFFEu;
    // Initialises an object made at run time; enables it when both conditions hold.
    uint32_t Init();

    void Enable();
    void Disable();
    void UserEnable();
    void AutoEnable();
    void UserDisable();
    void AutoDisable();
    // Queues the object for destruction (ignored while destruction is locked or when dead).
    void Despawn();

    uint32_t GetFlags() const { return muFlags; }
    void SetMember() { muFlags |= kFlagMember; }
    bool IsEnabled() const { return (muFlags & kFlagEnabled) != 0; }
    bool IsDead() const { return (muFlags & kFlagDead) != 0; }
    uint64_t GetUniqueID() const { return muUniqueId; }
    uint32_t GetHandle() const { return muHandle; }
    // The live object of a handle, or null.
    static CGameObject* FromHandle(uint32_t handle);

    // Listeners are told once when the object is destroyed. False when no list node was left.
    bool AddListener(CGameObjectListener* listener);
    // Removes the first entry of the listener; an absent listener changes nothing.
    void RemoveListener(CGameObjectListener* listener);
    uint32_t GetListenerCount() const { return mListeners.GetCount(); }
    const Qorv::LinkedList<CGameObjectListener>& GetListeners() const { return mListeners; }

    // (this object's handle << 32) | number of the named event of that class (its own event
    // list only); 0 when the class or the event is unknown.
    uint64_t GetEventID(const char* className, const char* eventName) const;
    // The id under which this object announces the event.
    uint64_t MakeEventID(const EventDefinition& event) const;
    // Sends the payload under the event's id from this object; when a
    // subscriber names a script callback, calls it with this object as its
    // one argument.
    void SendEventToScript(const EventDefinition& event, Qorv::Event& payload);

    // Objects attached to the object of that unique id in the level data.
    static int GetAttachedCount(const uint64_t& id);
    static int GetAttachedList(const uint64_t& id, void** out, int capacity);

    static void InitGlobalLists();
    static void DestroyObject(CGameObject* object);
    static void MarkObjectForDeath(CGameObject* object);
    // The framework owns the object until the next level flush. A placed object is owned
    // already and stays placed; managing twice changes nothing. False when no node was left.
    static bool ManageObject(CGameObject* object);
    static void UnManageObject(CGameObject* object);
    static void LockEnableDisable(bool locked) { sbEnableDisableLocked = locked; }
    static void LockDestructList(bool locked) { sbDestructLocked = locked; }
    static bool IsEnableDisableLocked() { return sbEnableDisableLocked; }
    static void LinkAllPlacedObjects();
    static void InitAllPlacedObjects();
    static void MaintainDefferedLists();
    static void PurgeDeadObjects();
    static void PurgeAllManagedObjects();

    static const ObjectList* GetPlacedList() { return spPlacedObList; }
    static const ObjectList* GetManagedList() { return spManagedObList; }
    static const ObjectList* GetToBeEnabledList() { return spToBeEnabledList; }
    static const ObjectList* GetToBeDisabledList() { return spToBeDisabledList; }
    static const ObjectList* GetDeadList() { return spDeadObList; }
    static const NodePool* GetNodePool() { return spGameObjectNodePool; }

    static CRuntimeTypeInfo s_ClassInfo;
    static CTriggerDesc sUserEnableTrigger;
    static CTriggerDesc sUserDisableTrigger;
    static CTriggerDesc sDespawnTrigger;

    static Qorv::Memory::Token sMemToken;
    static Qorv::Memory::Token sScratchMemToken;
    static uint32_t suGameObCount;
    static bool sbInitObjectsFromStream;

protected:
    // Sets flag bits without running anything (an enable condition read from level data).
    void _setFlags(uint32_t flags) { muFlags |= flags; }
    // Clears flag bits without running anything (an enable condition the class never wants).
    void _clearFlags(uint32_t flags) { muFlags &= ~flags; }

    virtual void _onEnable() {}
    virtual void _onDisable() {}
    virtual uint32_t _onPostStuff() { return 0; }
    virtual uint32_t _onInit() { return 0; }
    virtual uint32_t _onLink() { return 0; }

private:
    bool _refuseMemberDeath() const;
    uint32_t _doInit();
    void _notifyListeners();
    void _runEnable();
    void _runDisable();
    void _dropFromLists();
    static bool _append(ObjectList* list, CGameObject* object, const char* listName);
    static void _purgeDeadBatch();
    static void _destroyListed(ObjectList* list, uint32_t flag);
    static void _removeFrom(ObjectList* list, CGameObject* object);
    void _dequeue(ObjectList* list, uint32_t queuedFlag);
    static void _removeDeadFrom(ObjectList* list, uint32_t flag, uint32_t count);
    static void _queueForDeath(CGameObject* object);

    uint32_t muFlags = kFlagAutoEnable;
    uint64_t muUniqueId = 0;
    Qorv::LinkedList<CGameObjectListener> mListeners;
    uint32_t muHandle = 0;
    uint8_t muHolder = 0; // internal list that holds the object for destruction (EHolder)

    static NodePool* spGameObjectNodePool;
    static ObjectList* spPlacedObList;
    static ObjectList* spToBeEnabledList;
    static ObjectList* spToBeDisabledList;
    static ObjectList* spManagedObList;
    static ObjectList* spDeadObList;
    static ObjectList* spPurgeObList;                           // objects a purge has taken and is about to delete
    static Qorv::LinkedListIterator<CGameObject>* spPlacedWalk; // the link or init walk, when running
    static bool sbEnableDisableLocked;
    static bool sbDestructLocked;
    static bool sbManagedListLocked;
    static bool sbPurgingAll;
};
