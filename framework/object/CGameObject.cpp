#include "framework/object/CGameObject.h"

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/CTriggerDesc.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObjectHandleTable.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CLinkedReferenceTable.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "framework/object/PlaceableClass.h"
#include "platform/Log.h"

#include <new>

namespace {

// Instance references that name the classes they take are checked against the object model.
// A class this program does not register has no objects; only when none of the names is known
// (a build without the room that registers them) does any object pass.
const char* checkReferenceClass(void* target, const char* classes)
{
    auto* object = static_cast<CGameObject*>(target);
    bool known = false;
    char name[64];
    for (unsigned int i = 0; Qorv::InstancePropertyLinker::ClassNameAt(classes, i, name, sizeof(name)); ++i)
        if (const CRuntimeTypeInfo* info = CRuntimeTypeInfo::GetRTTI(name))
        {
            if (object->GetAs(info))
                return nullptr;
            known = true;
        }
    if (!known)
        return nullptr;
    const CRuntimeTypeInfo* actual = object->GetClassID();
    return actual ? actual->GetName() : "object of no class";
}
const bool sbReferenceClassCheck = (Qorv::InstancePropertyLinker::SetClassCheck(checkReferenceClass), true);

enum EHolder : uint8_t
{
    kHeldByNone = 0,
    kHeldByDeadList = 1,
    kHeldByPurge = 2,
};

Qorv::Memory::Token sListToken(Qorv::Memory::kScope, "Game Object Lists", Qorv::Memory::kCategoryNone,
                               Qorv::Memory::kTokenFlagCPU);

void userEnableTrigger(Qorv::Event&, void* object)
{
    static_cast<CGameObject*>(object)->UserEnable();
}

void userDisableTrigger(Qorv::Event&, void* object)
{
    static_cast<CGameObject*>(object)->UserDisable();
}

void despawnTrigger(Qorv::Event&, void* object)
{
    static_cast<CGameObject*>(object)->Despawn();
}

template <class T, class... Args>
T* makeInToken(Args... args)
{
    void* raw = Qorv::Memory::Malloc(sizeof(T), &sListToken, alignof(T));
    return raw ? new (raw) T(args...) : nullptr;
}

bool sbPurging = false;

} // namespace

// Level data may place bare game objects.
QORV_REGISTER_PLACEABLE_FACTORY(CGameObject)

QORV_DEFINE_RUNTIME_CLASS(CGameObject)
CTriggerDesc CGameObject::sUserEnableTrigger("UserEnable", &userEnableTrigger, &CGameObject::s_ClassInfo);
CTriggerDesc CGameObject::sUserDisableTrigger("UserDisable", &userDisableTrigger, &CGameObject::s_ClassInfo);
CTriggerDesc CGameObject::sDespawnTrigger("Despawn", &despawnTrigger, &CGameObject::s_ClassInfo);

Qorv::Memory::Token CGameObject::sMemToken(Qorv::Memory::kScope, "Game Object", Qorv::Memory::kCategoryNone,
                                           Qorv::Memory::kTokenFlagCPU);
Qorv::Memory::Token CGameObject::sScratchMemToken(Qorv::Memory::kTemporary, "Game Object", Qorv::Memory::kCategoryNone,
                                                  0);
uint32_t CGameObject::suGameObCount = 0;
bool CGameObject::sbInitObjectsFromStream = false;

CGameObject::NodePool* CGameObject::spGameObjectNodePool = nullptr;
CGameObject::ObjectList* CGameObject::spPlacedObList = nullptr;
CGameObject::ObjectList* CGameObject::spToBeEnabledList = nullptr;
CGameObject::ObjectList* CGameObject::spToBeDisabledList = nullptr;
CGameObject::ObjectList* CGameObject::spManagedObList = nullptr;
CGameObject::ObjectList* CGameObject::spDeadObList = nullptr;
CGameObject::ObjectList* CGameObject::spPurgeObList = nullptr;
Qorv::LinkedListIterator<CGameObject>* CGameObject::spPlacedWalk = nullptr;
bool CGameObject::sbEnableDisableLocked = false;
bool CGameObject::sbDestructLocked = false;
bool CGameObject::sbManagedListLocked = false;
bool CGameObject::sbPurgingAll = false;

// ---- object ----

CGameObject::CGameObject()
{
    ++suGameObCount;
    muHandle = CGameObjectHandleTable::Acquire(this);
}

CGameObject::~CGameObject()
{
    _dropFromLists();
    // An object deleted without DeInit (a failed link) must leave no receiver behind.
    Qorv::UnregisterAllEventsForReceiver(this);
    mListeners.Clear();
    // Linked fields that hold it read null from now on, and its own records go with
    // it. When the whole level goes, so do the objects that linked to it.
    Qorv::InstancePropertyLinker::Forget(this, !sbPurgingAll);
    if (!sbPurgingAll)
        CLinkedReferenceTable::ClearReferencesTo(this);
    // Nor does a later look-up of its id find it.
    if (muUniqueId != 0 && Qorv::UidRegistry::Lookup(muUniqueId) == static_cast<void*>(this))
        Qorv::UidRegistry::Register(muUniqueId, nullptr);
    CGameObjectHandleTable::Release(muHandle);
    --suGameObCount;
}

void* CGameObject::operator new(std::size_t size) noexcept
{
    return Qorv::Memory::Malloc(size, &sMemToken, 16);
}

void CGameObject::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

void* CGameObject::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}

void CGameObject::DeInit()
{
    Disable();
    Qorv::UnregisterAllEventsForReceiver(this);
    _notifyListeners();
    muFlags |= kFlagDead;
}

uint32_t CGameObject::PostStuff()
{
    muUniqueId = CObjectStreamLink::GetCurrentId();
    // A value read for it that its class refuses the object for (already
    // said): its own post-load step would only work on what was not read.
    if (Qorv::PropertyObjectFactory::GetCurrentContext().mbRefused)
        return 1;
    const uint32_t result = _onPostStuff();
    if (result != 0)
        return result;
    // Not on the placed list, the object would never be linked, initialised or destroyed.
    if (!_append(spPlacedObList, this, "placed"))
        return 1;
    muFlags |= kFlagPlaced;
    return 0;
}

uint32_t CGameObject::Init()
{
    const bool fromStream = sbInitObjectsFromStream;
    sbInitObjectsFromStream = false;
    const uint32_t result = _doInit();
    sbInitObjectsFromStream = fromStream;
    return result;
}

uint32_t CGameObject::_doInit()
{
    const uint32_t result = _onInit();
    if (result == 0 && (muFlags & (kFlagAutoEnable | kFlagUserEnable)) == (kFlagAutoEnable | kFlagUserEnable))
        Enable();
    return result;
}

CGameObject* CGameObject::FromHandle(uint32_t handle)
{
    return CGameObjectHandleTable::Resolve(handle);
}

bool CGameObject::AddListener(CGameObjectListener* listener)
{
    if (mListeners.PushBack(listener))
        return true;
    Qorv::Log::Warning("CGameObject", "no list node for a destruction listener of %s", GetDebugName());
    return false;
}

void CGameObject::RemoveListener(CGameObjectListener* listener)
{
    mListeners.Remove(listener);
}

// Each listener leaves the list before it is told, so a listener may remove
// itself or any other listener during the call, and is told at most once.
void CGameObject::_notifyListeners()
{
    while (CGameObjectListener* listener = mListeners.PopFront())
        listener->OnGameObjectDestroyed(this);
}

uint64_t CGameObject::GetEventID(const char* className, const char* eventName) const
{
    const CRuntimeTypeInfo* info = CRuntimeTypeInfo::GetRTTI(className);
    const EventDefinition* event = info ? info->FindEvent(eventName) : nullptr;
    return event ? MakeEventID(*event) : 0;
}

uint64_t CGameObject::MakeEventID(const EventDefinition& event) const
{
    if (muHandle == 0)
        return 0;
    return (static_cast<uint64_t>(muHandle) << 32) | event.GetNumber();
}

void CGameObject::SendEventToScript(const EventDefinition& event, Qorv::Event& payload)
{
    payload.mpSender = this;
    const char* callback = nullptr;
    Qorv::SendEvent(MakeEventID(event), payload, &callback);
    if (!callback)
        return;
    const CScriptCallSeam::SArg arg = CScriptCallSeam::SArg::Object(this);
    CScriptCallSeam::Call(callback, &arg, 1);
}

int CGameObject::GetAttachedCount(const uint64_t& id)
{
    return CObjectStreamLink::GetAttachedCount(id);
}

int CGameObject::GetAttachedList(const uint64_t& id, void** out, int capacity)
{
    return CObjectStreamLink::GetAttachedList(id, out, capacity);
}

// ---- enabling ----

void CGameObject::Enable()
{
    _dequeue(spToBeDisabledList, kFlagQueuedDisable);
    if (muFlags & kFlagEnabled)
        return;
    if (!sbEnableDisableLocked)
    {
        _dequeue(spToBeEnabledList, kFlagQueuedEnable);
        _runEnable();
    }
    else if (!(muFlags & kFlagQueuedEnable) && _append(spToBeEnabledList, this, "to-be-enabled"))
        muFlags |= kFlagQueuedEnable;
}

void CGameObject::Disable()
{
    _dequeue(spToBeEnabledList, kFlagQueuedEnable);
    if (!(muFlags & kFlagEnabled))
        return;
    if (!sbEnableDisableLocked)
    {
        _dequeue(spToBeDisabledList, kFlagQueuedDisable);
        _runDisable();
    }
    else if (!(muFlags & kFlagQueuedDisable) && _append(spToBeDisabledList, this, "to-be-disabled"))
        muFlags |= kFlagQueuedDisable;
}

// Takes this object off a deferred list it is queued on.
void CGameObject::_dequeue(ObjectList* list, uint32_t queuedFlag)
{
    if (!(muFlags & queuedFlag))
        return;
    _removeFrom(list, this);
    muFlags &= ~queuedFlag;
}

void CGameObject::_runEnable()
{
    muFlags |= kFlagEnabled;
    _onEnable();
}

void CGameObject::_runDisable()
{
    muFlags &= ~kFlagEnabled;
    _onDisable();
}

void CGameObject::UserEnable()
{
    muFlags |= kFlagUserEnable;
    if (muFlags & kFlagAutoEnable)
        Enable();
}

void CGameObject::AutoEnable()
{
    muFlags |= kFlagAutoEnable;
    if (muFlags & kFlagUserEnable)
        Enable();
}

void CGameObject::UserDisable()
{
    muFlags &= ~kFlagUserEnable;
    if (muFlags & kFlagAutoEnable)
        Disable();
}

void CGameObject::AutoDisable()
{
    muFlags &= ~kFlagAutoEnable;
    if (muFlags & kFlagUserEnable)
        Disable();
}

// Walks by taking the head, so hooks may add to or take from either list:
// requests added to the list being walked are reached in the same walk.
void CGameObject::MaintainDefferedLists()
{
    if (!spToBeEnabledList)
        return;
    const bool locked = sbEnableDisableLocked;
    sbEnableDisableLocked = true;
    while (CGameObject* object = spToBeDisabledList->PopFront())
    {
        object->_runDisable();
        object->muFlags &= ~kFlagQueuedDisable;
    }
    while (CGameObject* object = spToBeEnabledList->PopFront())
    {
        object->_runEnable();
        object->muFlags &= ~kFlagQueuedEnable;
    }
    sbEnableDisableLocked = locked;
    PurgeDeadObjects();
}

// ---- lists ----

void CGameObject::InitGlobalLists()
{
    if (spGameObjectNodePool)
        return;
    const uint32_t nodes = GameSpecific::GetMaxGameObjectNodes();
    spGameObjectNodePool = makeInToken<NodePool>(nodes, &Qorv::Memory::DefaultToken);
    if (!spGameObjectNodePool || spGameObjectNodePool->GetCapacity() != nodes)
    {
        Qorv::Log::Error("CGameObject", "no memory for the pool of %u object list nodes", nodes);
        return;
    }
    spPlacedObList = makeInToken<ObjectList>(spGameObjectNodePool);
    spToBeEnabledList = makeInToken<ObjectList>(spGameObjectNodePool);
    spToBeDisabledList = makeInToken<ObjectList>(spGameObjectNodePool);
    spManagedObList = makeInToken<ObjectList>(spGameObjectNodePool);
    spDeadObList = makeInToken<ObjectList>(spGameObjectNodePool);
    spPurgeObList = makeInToken<ObjectList>(spGameObjectNodePool);
    if (!spPlacedObList || !spToBeEnabledList || !spToBeDisabledList || !spManagedObList || !spDeadObList ||
        !spPurgeObList)
        Qorv::Log::Error("CGameObject", "no memory for the object lists");
}

bool CGameObject::_append(ObjectList* list, CGameObject* object, const char* listName)
{
    if (list && list->PushBack(object))
        return true;
    Qorv::Log::Warning("CGameObject", "%s is not added to the %s list: %s", object->GetDebugName(), listName,
                       list ? "all object list nodes are in use" : "the object lists are not initialised");
    return false;
}

void CGameObject::_removeFrom(ObjectList* list, CGameObject* object)
{
    if (!list)
        return;
    if (list == spPlacedObList && spPlacedWalk)
        spPlacedWalk->Remove(object);
    else
        list->Remove(object);
}

// Whatever still lists the object lets go of it, so a deleted object is never
// reached through a list.
void CGameObject::_dropFromLists()
{
    if (muFlags & kFlagQueuedEnable)
        _removeFrom(spToBeEnabledList, this);
    if (muFlags & kFlagQueuedDisable)
        _removeFrom(spToBeDisabledList, this);
    if (muFlags & kFlagPlaced)
        _removeFrom(spPlacedObList, this);
    if (muFlags & kFlagManaged)
        _removeFrom(spManagedObList, this);
    if (muHolder == kHeldByDeadList)
        _removeFrom(spDeadObList, this);
    else if (muHolder == kHeldByPurge)
        _removeFrom(spPurgeObList, this);
    muFlags &= ~(kFlagQueuedEnable | kFlagQueuedDisable | kFlagPlaced | kFlagManaged);
    muHolder = kHeldByNone;
}

bool CGameObject::ManageObject(CGameObject* object)
{
    if (!object)
        return false;
    // A placed object is owned and destroyed by the framework already; listing it
    // twice would destroy it twice.
    if (object->muFlags & (kFlagManaged | kFlagPlaced))
        return true;
    if (!_append(spManagedObList, object, "managed"))
        return false;
    object->muFlags |= kFlagManaged;
    return true;
}

void CGameObject::UnManageObject(CGameObject* object)
{
    if (!object || sbManagedListLocked || !(object->muFlags & kFlagManaged))
        return;
    _removeFrom(spManagedObList, object);
    object->muFlags &= ~kFlagManaged;
}

// ---- destruction ----

void CGameObject::DestroyObject(CGameObject* object)
{
    if (!object || object->muHolder != kHeldByNone)
        return; // a purge already holds it and will delete it
    if (object->_refuseMemberDeath())
        return;
    // While everything is purged, the purge destroys what it owns.
    if (sbPurgingAll && (object->muFlags & (kFlagManaged | kFlagPlaced)))
        return;
    if (sbEnableDisableLocked)
    {
        if (object->IsDead())
            _queueForDeath(object); // taken down already by its owner; the purge deletes it
        else
            MarkObjectForDeath(object);
        return;
    }
    if (object->muFlags & kFlagManaged)
        UnManageObject(object);
    object->DeInit();
    delete object;
}

bool CGameObject::_refuseMemberDeath() const
{
    if (!(muFlags & kFlagMember))
        return false;
    Qorv::Log::Warning("CGameObject", "\"%s\" is a part of another object and goes only with it", GetDebugName());
    return true;
}

void CGameObject::MarkObjectForDeath(CGameObject* object)
{
    if (!object || sbDestructLocked || object->IsDead() || object->muHolder != kHeldByNone)
        return;
    if (object->_refuseMemberDeath())
        return;
    _queueForDeath(object);
    if (object->muHolder != kHeldByDeadList)
        return;
    object->_notifyListeners();
    object->muFlags |= kFlagDead;
}

void CGameObject::Despawn()
{
    MarkObjectForDeath(this);
}

void CGameObject::_queueForDeath(CGameObject* object)
{
    if (!sbDestructLocked && _append(spDeadObList, object, "dead"))
        object->muHolder = kHeldByDeadList;
}

void CGameObject::PurgeDeadObjects()
{
    if (!spDeadObList || sbPurging)
        return;
    sbPurging = true;
    while (!spDeadObList->IsEmpty())
        _purgeDeadBatch();
    sbPurging = false;
}

// One batch: the objects on the dead list now. Deaths queued by their DeInit
// hooks form the next batch.
void CGameObject::_purgeDeadBatch()
{
    uint32_t placed = 0, managed = 0;
    for (uint32_t n = spDeadObList->GetCount(); n > 0; --n)
    {
        CGameObject* object = spDeadObList->PopFront();
        if (!object)
            break;
        spPurgeObList->PushBack(object); // the node just freed is free for it
        object->muHolder = kHeldByPurge;
        placed += (object->muFlags & kFlagPlaced) ? 1 : 0;
        managed += (object->muFlags & kFlagManaged) ? 1 : 0;
        object->DeInit();
    }
    _removeDeadFrom(spPlacedObList, kFlagPlaced, placed);
    _removeDeadFrom(spManagedObList, kFlagManaged, managed);
    while (CGameObject* object = spPurgeObList->PopFront())
    {
        object->muHolder = kHeldByNone;
        delete object;
    }
}

// Takes the purge's objects off a list; stops after count removals.
void CGameObject::_removeDeadFrom(ObjectList* list, uint32_t flag, uint32_t count)
{
    for (ObjectList::Node* node = list->GetHead(); node && count > 0;)
    {
        ObjectList::Node* next = ObjectList::GetNext(node);
        CGameObject* object = node->data;
        if (object->muHolder == kHeldByPurge && (object->muFlags & flag))
        {
            object->muFlags &= ~flag;
            if (list == spPlacedObList && spPlacedWalk)
                spPlacedWalk->Remove(object);
            else
                list->Remove(node);
            --count;
        }
        node = next;
    }
}

void CGameObject::PurgeAllManagedObjects()
{
    if (!spManagedObList)
        return;
    PurgeDeadObjects();
    sbPurgingAll = true;
    sbManagedListLocked = true;
    _destroyListed(spManagedObList, kFlagManaged);
    sbManagedListLocked = false;
    _destroyListed(spPlacedObList, kFlagPlaced);
    // Objects neither placed nor managed stay alive: they must not keep a queued mark
    // without the list entry.
    while (CGameObject* object = spToBeEnabledList->PopFront())
        object->muFlags &= ~kFlagQueuedEnable;
    while (CGameObject* object = spToBeDisabledList->PopFront())
        object->muFlags &= ~kFlagQueuedDisable;
    CLinkedReferenceTable::Reset();
    sbPurgingAll = false;
}

// DeInit every object of the list, then delete them all. Objects move to the
// purge list first, so hooks that destroy or add objects never break the walk.
void CGameObject::_destroyListed(ObjectList* list, uint32_t flag)
{
    while (CGameObject* object = list->PopFront())
    {
        object->muFlags &= ~flag;
        if (!spPurgeObList->PushBack(object))
            continue; // cannot happen: the node just freed is free for it
        object->muHolder = kHeldByPurge;
        object->DeInit();
    }
    while (CGameObject* object = spPurgeObList->PopFront())
    {
        object->muHolder = kHeldByNone;
        delete object;
    }
}

// ---- level load ----

void CGameObject::LinkAllPlacedObjects()
{
    if (!spPlacedObList || spPlacedWalk)
        return;
    Qorv::LinkedListIterator<CGameObject> walk(*spPlacedObList);
    spPlacedWalk = &walk;
    for (; !walk.IsDone(); walk.Advance())
    {
        CGameObject* object = walk.GetData();
        if (!object)
            continue;
        CObjectStreamLink::LinkObject(object);
        const uint32_t result = object->_onLink();
        if (result == 0)
            continue;
        if (result != kInitDiscard)
            Qorv::Log::Error("CGameObject", "%s failed to link and is destroyed", object->GetDebugName());
        object->_notifyListeners();
        delete object; // no DeInit: it was never initialised
    }
    spPlacedWalk = nullptr;
    // The linker goes with the load; what it linked stays clearable.
    CLinkedReferenceTable::Rebuild(*spPlacedObList);
}

void CGameObject::InitAllPlacedObjects()
{
    if (!spPlacedObList || spPlacedWalk)
        return;
    Qorv::LinkedListIterator<CGameObject> walk(*spPlacedObList);
    spPlacedWalk = &walk;
    for (; !walk.IsDone(); walk.Advance())
    {
        CGameObject* object = walk.GetData();
        if (!object)
            continue;
        sbInitObjectsFromStream = true;
        const uint32_t result = object->_doInit();
        if (result == 0)
            continue;
        if (result != kInitDiscard)
            Qorv::Log::Error("CGameObject", "%s failed to initialise and is destroyed", object->GetDebugName());
        object->DeInit();
        delete object;
    }
    sbInitObjectsFromStream = false;
    spPlacedWalk = nullptr;
}
