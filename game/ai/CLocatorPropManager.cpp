/*
 * Walks the locators once a tick by calling Update on each, the spawned list first and then a
 * slice of the unspawned one. The static entry points do nothing while there is no instance, so
 * Init has to come first. Locators enter and leave the lists through the register and unregister
 * calls, which may run in the middle of a walk; the unspawned walk and the unregister call share
 * mpCursor, so a removal can't leave the walk on a node that has gone.
 */
#include "game/ai/CLocatorPropManager.h"

#include "engine/core/containers/ListNode.h"
#include "engine/core/system/CallTrace.h"
#include "game/ai/CLocatorProp.h"
#include "platform/Log.h"

CLocatorPropManager* CLocatorPropManager::spInstance = nullptr;

namespace {

// Each node serves one list only, so a linked node is in it: no walk needed.
bool Linked(const Qorv::InlineList& list, const Qorv::ListNode& node)
{
    // The head test finds a node that is alone in its list, since such a node has neither
    // neighbour.
    return node.GetPrev() || node.GetNext() || list.GetHead() == &node;
}

} // namespace

void CLocatorPropManager::Init()
{
    Qorv::CallTrace::Record("CLocatorPropManager::Init");
    if (!spInstance)
        spInstance = new CLocatorPropManager();
}

void CLocatorPropManager::Shutdown()
{
    Qorv::CallTrace::Record("CLocatorPropManager::Shutdown");
    if (!spInstance)
        return;
    // The nodes are members of the locators, so the lists let go of them before the manager is
    // freed.
    spInstance->mUnspawned.Clear();
    spInstance->mSpawned.Clear();
    delete spInstance;
    spInstance = nullptr;
}

void CLocatorPropManager::Update()
{
    Qorv::CallTrace::Record("CLocatorPropManager::Update");
    if (spInstance)
        spInstance->_update();
}

void CLocatorPropManager::BeginCutscene()
{
    Qorv::CallTrace::Record("CLocatorPropManager::BeginCutscene");
    if (spInstance)
        spInstance->SpawnAllInOuter();
}

void CLocatorPropManager::_update()
{
    muLastChecks = 0;
    if (muFlags & kFlagSpawnAllInOuter)
        muFlags |= kFlagDespawnImmediate;
    _updateSpawnedProps();
    _updateUnspawnedProps((muFlags & kFlagSpawnAllInOuter) != 0);
    muFlags = static_cast<uint8_t>(muFlags & ~(kFlagSpawnAllInOuter | kFlagDespawnImmediate));
    if (CLocatorProp::suNumPlaced == 0)
        return;
    // The first update after a level's locators were read.
    Qorv::Log::Debug("LocatorProps", "%u locators, %u spawned", CLocatorProp::suNumPlaced, CLocatorProp::suNumSpawned);
    CLocatorProp::suNumPlaced = 0;
}

void CLocatorPropManager::_updateSpawnedProps()
{
    for (Qorv::ListNode* node = mSpawned.GetHead(); node;)
    {
        Qorv::ListNode* next = node->GetNext(); // the locator may move itself to the other list
        static_cast<CLocatorProp*>(node->GetData())->Update();
        ++muLastChecks;
        node = next;
    }
}

void CLocatorPropManager::_updateUnspawnedProps(bool all)
{
    const uint32_t n = mUnspawned.GetCount();
    // With 20 locators the budget is 20 / 8 + 1 = 3, so a full round takes seven updates. The
    // added one keeps lists shorter than eight moving. The walk stops at the tail, which leaves
    // the cursor null, and the next update starts again at the head.
    uint32_t budget = all ? n : n / 8 + 1;
    Qorv::ListNode* node = all || !mpCursor ? mUnspawned.GetHead() : mpCursor;
    while (node && budget > 0)
    {
        Qorv::ListNode* next = node->GetNext();
        mpCursor = next; // removing the node at the cursor moves it on; keep it past this one
        static_cast<CLocatorProp*>(node->GetData())->Update();
        ++muLastChecks;
        --budget;
        // Taken from the cursor and not from next: if Update unregistered the following locator,
        // the cursor has already stepped past it.
        node = mpCursor;
    }
    mpCursor = node;
}

void CLocatorPropManager::RegisterForUnspawnedPropUpdate(Qorv::ListNode& node)
{
    if (!Linked(mUnspawned, node))
        mUnspawned.PushBack(&node);
}

void CLocatorPropManager::UnregisterForUnspawnedPropUpdate(Qorv::ListNode& node)
{
    if (!Linked(mUnspawned, node))
        return;
    // The successor has to be read before Remove takes the node out of the list.
    if (mpCursor == &node)
        mpCursor = node.GetNext();
    mUnspawned.Remove(&node);
}

void CLocatorPropManager::RegisterForSpawnedPropUpdate(Qorv::ListNode& node)
{
    if (!Linked(mSpawned, node))
        mSpawned.PushBack(&node);
}

void CLocatorPropManager::UnregisterForSpawnedPropUpdate(Qorv::ListNode& node)
{
    if (Linked(mSpawned, node))
        mSpawned.Remove(&node);
}
