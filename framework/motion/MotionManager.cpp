/*
 * Keeps two structures in step: one linked list of controllers per phase, which fixes the stepping
 * order, and a graph of object nodes, which records who follows whom. AddMotionController enters a
 * controller in both, RegisterMotionDependency adds an edge and then moves list nodes until
 * followers stand behind their leaders, and RemoveControllerDependencies takes the edges out
 * again. UpdatePass walks one list while the controllers it steps may kill, move or unlink others,
 * so sbUsingList postpones deletions and unlink keeps spWalkNext valid. Init must have succeeded
 * first; without it the other calls return without effect.
 */
#include "framework/motion/MotionManager.h"

#include "engine/core/containers/BinTree.h"
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/memory/Memory.h"
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatable.h"
#include "platform/Log.h"

#include <cstring>
#include <new>
#include <type_traits>

unsigned int MotionManager::suNumPhases = 0;

namespace {

struct ObjectNode;

// One edge of the graph, held by the leader's node. It names the controller as well as the child,
// because a locatable can have several controllers and only the one that follows has to be moved
// behind the leader.
struct MotionDependencyNode
{
    CMotionController* mpController; // the dependent controller
    ObjectNode* mpChild;             // the node of the locatable it drives
    MotionDependencyNode* mpNext;
};

// A controller takes one slot per dependency, so the same controller may fill several slots of its
// node. mpParent is null while it has been added but depends on nothing.
struct ControllerSlot
{
    ObjectNode* mpParent; // node of the locatable this controller depends on
    CMotionController* mpController;
};

struct ObjectNode
{
    ControllerSlot maSlots[MotionManager::kNodeSlots];
    CLocatable* mpLocatable;
    MotionDependencyNode* mpDependents;
    uint32_t muVisit; // stamp of the last cycle check that reached it
};

using NodeTable = Qorv::BinTree<CLocatable*, ObjectNode*>;

// Released nodes and dependency records kept for reuse, chained through
// their first bytes: an effect attached to a bone at every footstep then costs
// no allocation once as many have lived at once as ever will. Freed at the
// level flush, with the node table's spare entries.
constexpr unsigned int kSpareNodes = 32;

// A free list. Take hands out raw memory, which still holds old bytes when it is reused, so the
// caller has to initialise it and has to expect null when the allocation fails.
template <typename T>
class SpareBlocks
{
    // A free block stores the link to the next one in its own bytes, so it must have room for a
    // pointer; Release runs no destructor, so T must not need one.
    static_assert(sizeof(T) >= sizeof(void*) && std::is_trivially_destructible_v<T>);

public:
    void* Take()
    {
        if (void* block = mpFirst)
        {
            mpFirst = *static_cast<void**>(block);
            --muCount;
            return block;
        }
        return Qorv::Memory::Malloc(sizeof(T), &Qorv::Memory::DefaultToken, alignof(T));
    }

    void Release(T* block)
    {
        if (!block)
            return;
        // With 32 blocks already kept, the 33rd goes straight back to the allocator, which bounds
        // what a burst of short-lived controllers leaves behind.
        if (muCount >= kSpareNodes)
        {
            Qorv::Memory::Free(block);
            return;
        }
        mpFirst = new (block) void*(mpFirst);
        ++muCount;
    }

    void FreeAll()
    {
        while (void* block = mpFirst)
        {
            mpFirst = *static_cast<void**>(block);
            Qorv::Memory::Free(block);
        }
        muCount = 0;
    }

private:
    void* mpFirst = nullptr;
    unsigned int muCount = 0;
};

Qorv::InlineList* saControllerList = nullptr; // kMaxPhases lists
NodeTable* spObjectNodeTable = nullptr;
unsigned int suObjectNodeCount = 0;
bool sbUsingList = false;
uint32_t suVisitStamp = 0;
Qorv::ListNode* spWalkNext = nullptr; // the next node of the running pass
SpareBlocks<ObjectNode> sSpareNodes;
SpareBlocks<MotionDependencyNode> sSpareDependencies;

void freeSpares()
{
    sSpareNodes.FreeAll();
    sSpareDependencies.FreeAll();
    if (spObjectNodeTable)
        spObjectNodeTable->ReleaseSpareEntries();
}

Qorv::InlineList& listOf(CMotionController* c)
{
    return saControllerList[c->GetUpdatePhase()];
}

// Every unlink goes through here so the running pass never follows a moved node.
void unlink(CMotionController* c)
{
    Qorv::ListNode* node = &c->GetListNode();
    if (spWalkNext == node)
        spWalkNext = node->GetNext();
    listOf(c).Remove(node);
}

void moveAfter(CMotionController* c, CMotionController* after)
{
    if (c == after)
        return;
    // listOf picks the list from the controller's current phase, so the unlink has to come before
    // SetUpdatePhase; the other way round the node would be removed from a list it is not in.
    unlink(c);
    c->SetUpdatePhase(after->GetUpdatePhase());
    listOf(c).InsertAfter(&after->GetListNode(), &c->GetListNode());
}

// Whether c is stepped before other.
bool runsBefore(CMotionController* c, CMotionController* other)
{
    if (c->GetUpdatePhase() != other->GetUpdatePhase())
        return c->GetUpdatePhase() < other->GetUpdatePhase();
    // Within one phase the list order decides. The walk starts behind c, so it can cost the length
    // of the list, and it gives false when other is c itself.
    for (const Qorv::ListNode* it = c->GetListNode().GetNext(); it; it = it->GetNext())
    {
        if (it->GetData() == other)
            return true;
    }
    return false;
}

// Moves c directly behind leader unless it runs behind it already: a controller
// with two leaders must not be pulled back in front of the first.
void followLeader(CMotionController* c, CMotionController* leader)
{
    if (c != leader && runsBefore(c, leader))
        moveAfter(c, leader);
}

ObjectNode* findNode(CLocatable* locatable)
{
    ObjectNode* node = nullptr;
    if (spObjectNodeTable)
        spObjectNodeTable->Find(locatable, node);
    return node;
}

ObjectNode* findOrCreateNode(CLocatable* locatable)
{
    if (ObjectNode* node = findNode(locatable))
        return node;
    if (!spObjectNodeTable)
        return nullptr;
    void* block = sSpareNodes.Take();
    if (!block)
    {
        Qorv::Log::Error("MotionManager", "no memory for an object node");
        return nullptr;
    }
    // A reused block still holds its old slots and a free-list link. Zeroing frees the slots,
    // empties the dependents and leaves muVisit at 0, which the first cycle check, running with
    // stamp 1, does not mistake for a visit.
    std::memset(block, 0, sizeof(ObjectNode));
    auto* node = static_cast<ObjectNode*>(block);
    node->mpLocatable = locatable;
    if (!spObjectNodeTable->Add(locatable, node, false))
    {
        Qorv::Log::Error("MotionManager", "no memory for an object-table entry");
        sSpareNodes.Release(node);
        return nullptr;
    }
    ++suObjectNodeCount;
    return node;
}

bool hasControllers(const ObjectNode* node)
{
    for (const ControllerSlot& slot : node->maSlots)
    {
        if (slot.mpController)
            return true;
    }
    return false;
}

// Slots and dependency records point at nodes directly, so a node may go only when it has neither
// controllers nor dependents. Null is accepted, so a failed registration can pass on whatever
// nodes it did or did not get.
void freeNodeIfUnused(ObjectNode* node)
{
    if (!node || hasControllers(node) || node->mpDependents)
        return;
    spObjectNodeTable->Remove(node->mpLocatable);
    sSpareNodes.Release(node);
    --suObjectNodeCount;
}

// Of the controllers in the node's slots, the one stepped last.
CMotionController* latestController(const ObjectNode* node)
{
    unsigned int phase = 0;
    bool any = false;
    for (const ControllerSlot& slot : node->maSlots)
    {
        if (slot.mpController && (!any || slot.mpController->GetUpdatePhase() > phase))
            phase = slot.mpController->GetUpdatePhase();
        any = any || slot.mpController;
    }
    if (!any)
        return nullptr;
    // Going back from the tail, the first controller that is also in a slot is the one stepped
    // last. With controllers in phases 0 and 1, only the list of phase 1 is searched.
    for (Qorv::ListNode* it = saControllerList[phase].GetTail(); it; it = it->GetPrev())
    {
        for (const ControllerSlot& slot : node->maSlots)
        {
            if (slot.mpController == it->GetData())
                return slot.mpController;
        }
    }
    return nullptr;
}

// True when target can be reached from node through dependents: target already
// moves after node, so node depending on target would close a cycle. Each node
// is searched once per check.
bool reaches(ObjectNode* node, const ObjectNode* target, unsigned int depth)
{
    if (node == target)
        return true;
    if (depth > 4096)
        return true; // deeper than any real chain: treat as a cycle
    if (node->muVisit == suVisitStamp)
        return false;
    node->muVisit = suVisitStamp;
    for (const MotionDependencyNode* d = node->mpDependents; d; d = d->mpNext)
    {
        if (reaches(d->mpChild, target, depth + 1))
            return true;
    }
    return false;
}

// Carries a move down the graph, leaders first. If B follows A and C follows B, moving B behind A
// can leave C in front of B, so C is checked after B has its new place. A node without controllers
// ends its branch, and the recursion terminates because cycles are refused at registration.
void reorderSubtree(const ObjectNode* node)
{
    CMotionController* latest = latestController(node);
    if (!latest)
        return;
    for (const MotionDependencyNode* d = node->mpDependents; d; d = d->mpNext)
    {
        followLeader(d->mpController, latest);
        reorderSubtree(d->mpChild);
    }
}

// The first dependency of a controller fills the slot AddMotionController gave it; a further one
// needs a free slot, which then names the same controller again. With a positional and a
// rotational controller on one locatable, the four slots hold four dependencies between them, and
// a fifth is refused.
bool recordParent(ObjectNode* child, ObjectNode* parent, CMotionController* c)
{
    ControllerSlot* target = nullptr;
    for (ControllerSlot& slot : child->maSlots)
    {
        if (slot.mpController == c && !slot.mpParent)
        {
            target = &slot;
            break;
        }
    }
    for (ControllerSlot& slot : child->maSlots)
    {
        if (!target && !slot.mpController)
            target = &slot;
    }
    if (!target)
    {
        Qorv::Log::Warning("MotionManager", "object node full; a dependency is refused");
        return false;
    }
    target->mpParent = parent;
    target->mpController = c;
    return true;
}

// Removes c's dependencies on parent (the child's slots were cleared already);
// true when parent has no dependents left.
bool dropDependents(ObjectNode* parent, CMotionController* c)
{
    // link is the address of the pointer that leads to d, so the head and an inner record are
    // taken out the same way. It advances only past records that stay.
    MotionDependencyNode** link = &parent->mpDependents;
    while (MotionDependencyNode* d = *link)
    {
        if (d->mpController != c)
        {
            link = &d->mpNext;
            continue;
        }
        *link = d->mpNext;
        sSpareDependencies.Release(d);
    }
    return parent->mpDependents == nullptr;
}

void setLeaderFlag(CLocatable* locatable, bool on)
{
    const uint32_t flags = locatable->GetMotionFlags();
    locatable->SetMotionFlags(on ? flags | CLocatable::kMotionLeader : flags & ~CLocatable::kMotionLeader);
}

void freeAllNodes()
{
    while (spObjectNodeTable && !spObjectNodeTable->IsEmpty())
    {
        // Each round starts a new iterator, because the entry it stands on is removed before the
        // round ends. The node's dependency records are released first, since the node holds the
        // only chain to them.
        Qorv::BinTreeIterator<CLocatable*, ObjectNode*> it(*spObjectNodeTable);
        ObjectNode* node = it.GetValue();
        while (MotionDependencyNode* d = node->mpDependents)
        {
            node->mpDependents = d->mpNext;
            sSpareDependencies.Release(d);
        }
        spObjectNodeTable->Remove(it.GetKey());
        sSpareNodes.Release(node);
    }
    suObjectNodeCount = 0;
    freeSpares();
}

} // namespace

// The lists for all kMaxPhases are made whatever count is asked for; phases only sets the reported
// number, so Init(5) reports 3. If either allocation fails, neither static is set and
// IsInitialized stays false.
void MotionManager::Init(unsigned int phases)
{
    if (IsInitialized())
        Flush();
    else
    {
        void* lists = Qorv::Memory::Malloc(sizeof(Qorv::InlineList) * kMaxPhases, &Qorv::Memory::DefaultToken, 16);
        void* table = Qorv::Memory::Malloc(sizeof(NodeTable), &Qorv::Memory::DefaultToken, 16);
        if (!lists || !table)
        {
            Qorv::Log::Error("MotionManager", "no memory to start");
            Qorv::Memory::Free(lists);
            Qorv::Memory::Free(table);
            return;
        }
        saControllerList = static_cast<Qorv::InlineList*>(lists);
        for (unsigned int i = 0; i < kMaxPhases; ++i)
            new (&saControllerList[i]) Qorv::InlineList();
        spObjectNodeTable = new (table) NodeTable(&Qorv::Memory::DefaultToken);
        spObjectNodeTable->KeepSpareEntries(kSpareNodes);
    }
    suNumPhases = phases > kMaxPhases ? kMaxPhases : phases;
}

// Flush needs both the lists and the table, so it runs before they are torn down. The destructors
// are called by hand because the objects were placed in memory from Malloc.
void MotionManager::Shutdown()
{
    if (!IsInitialized())
        return;
    Flush();
    for (unsigned int i = 0; i < kMaxPhases; ++i)
        saControllerList[i].~InlineList();
    spObjectNodeTable->~NodeTable();
    Qorv::Memory::Free(saControllerList);
    Qorv::Memory::Free(spObjectNodeTable);
    saControllerList = nullptr;
    spObjectNodeTable = nullptr;
    suNumPhases = 0;
}

// Init sets the lists and the table together and Shutdown clears them together, so testing the
// lists also vouches for the table.
bool MotionManager::IsInitialized()
{
    return saControllerList != nullptr;
}

const Qorv::InlineList* MotionManager::GetControllerList(unsigned int phase)
{
    return IsInitialized() && phase < kMaxPhases ? &saControllerList[phase] : nullptr;
}

unsigned int MotionManager::GetObjectNodeCount()
{
    return suObjectNodeCount;
}

// On success the manager owns the controller and will delete it; on false it has kept no pointer,
// so the controller remains the caller's. A refusal for lack of slots can only come from a node
// that existed before, as a new one has all its slots free, so no empty node is left behind.
bool MotionManager::AddMotionController(CMotionController* controller)
{
    if (!controller || !IsInitialized())
        return false;
    ObjectNode* node = findOrCreateNode(controller->GetControlledOb());
    if (!node)
        return false;
    for (ControllerSlot& slot : node->maSlots)
    {
        if (slot.mpController)
            continue;
        slot = ControllerSlot{nullptr, controller};
        // The phase indexes saControllerList, so it is clamped before listOf uses it: a phase of 7
        // becomes 2.
        if (controller->GetUpdatePhase() >= kMaxPhases)
            controller->SetUpdatePhase(kMaxPhases - 1);
        listOf(controller).PushBack(&controller->GetListNode());
        return true;
    }
    Qorv::Log::Warning("MotionManager", "object node full; a controller is refused");
    return false;
}

bool MotionManager::RegisterMotionDependency(CMotionController* controller, CLocatable* parent)
{
    if (!controller || !parent || !IsInitialized())
        return false;
    CLocatable* child = controller->GetControlledOb();
    ObjectNode* childNode = findNode(child);
    ObjectNode* parentNode = findNode(parent);
    ++suVisitStamp;
    // The same locatable is tested on its own, because it may have no node yet. Where either node
    // is missing there is no path between the two, so no cycle can arise and the search is
    // skipped.
    if (parent == child || (childNode && parentNode && reaches(childNode, parentNode, 0)))
    {
        Qorv::Log::Warning("MotionManager", "a motion dependency would make a cycle; refused");
        return false;
    }
    // A parent that reports a phase pulls the controller into the phase after it: parent in 0 puts
    // the controller in 1. A parent in phase 2 has no later phase, since 3 is out of range, and a
    // negative value gives nothing to go by; then the order rests on followLeader below.
    const int parentPhase = parent->GetPhaseUpdatedIn();
    if (parentPhase >= 0 && static_cast<unsigned int>(parentPhase) + 1 < kMaxPhases &&
        static_cast<unsigned int>(parentPhase) + 1 != controller->GetUpdatePhase())
    {
        unlink(controller);
        controller->SetUpdatePhase(static_cast<unsigned int>(parentPhase) + 1);
        listOf(controller).PushBack(&controller->GetListNode());
    }
    parentNode = findOrCreateNode(parent);
    childNode = findOrCreateNode(child);
    void* block = sSpareDependencies.Take();
    // recordParent stands last in the test because it is the step that writes to the graph: once
    // it has succeeded nothing else can fail, so the failure path has no slot to undo. It returns
    // the unused record and drops nodes created just for this call.
    if (!parentNode || !childNode || !block || !recordParent(childNode, parentNode, controller))
    {
        sSpareDependencies.Release(static_cast<MotionDependencyNode*>(block));
        freeNodeIfUnused(parentNode);
        freeNodeIfUnused(childNode);
        return false;
    }
    setLeaderFlag(parent, true);
    parentNode->mpDependents = new (block) MotionDependencyNode{controller, childNode, parentNode->mpDependents};
    CMotionController* latest = latestController(parentNode);
    if (latest)
        followLeader(controller, latest);
    // The controller may just have moved back, so whatever follows its locatable could now stand
    // in front of it and has to be moved too.
    reorderSubtree(childNode);
    return true;
}

void MotionManager::UpdatePass(unsigned int phase, float dt)
{
    // A pass started from inside another would overwrite spWalkNext and clear sbUsingList too
    // early, so a nested call does nothing.
    if (!IsInitialized() || phase >= kMaxPhases || sbUsingList)
        return;
    sbUsingList = true;
    for (Qorv::ListNode* node = saControllerList[phase].GetHead(); node; node = spWalkNext)
    {
        // Taken before Stuff runs, because this controller may be gone afterwards, and kept in
        // spWalkNext so that unlink can advance it if Stuff removes or moves the next one. A
        // controller appended while the tail is being stepped is first stepped in the next pass.
        spWalkNext = node->GetNext();
        auto* c = static_cast<CMotionController*>(node->GetData());
        bool remove = c->IsKilled();
        // A held controller keeps its place in the list without being stepped. The kill test comes
        // first, so a controller that is both held and killed is still deleted.
        if (!remove && !(c->GetState() & CMotionController::kStateHeld) && !c->Stuff(dt))
        {
            remove = true;
            if (!c->IsKilled())
            {
                // Killed first, so nothing its completion does can detach it twice.
                c->ClearChannelFlags();
                c->SetState(c->GetState() | CMotionController::kStateKilled);
                RemoveControllerDependencies(c);
                c->HandleDetach(true);
            }
        }
        if (remove)
        {
            // For a controller that ended in Stuff just now the slots are already clear and this
            // changes nothing; for one killed elsewhere it clears the slots still left, before the
            // memory goes.
            RemoveControllerDependencies(c);
            unlink(c);
            delete c;
        }
    }
    spWalkNext = nullptr;
    sbUsingList = false;
}

void MotionManager::DestroyMotionController(CLocatable* locatable, bool positional, bool rotational)
{
    if (!locatable || !IsInitialized())
        return;
    const uint32_t flags = locatable->GetMotionFlags();
    positional = positional && (flags & CLocatable::kMotionPositional);
    rotational = rotational && (flags & CLocatable::kMotionRotational);
    CMotionController* found[2] = {positional ? FindPositionalMotionController(locatable) : nullptr,
                                   rotational ? FindRotationalMotionController(locatable) : nullptr};
    // One controller can drive both channels and is then found twice; dropping the second entry
    // keeps it from being deleted twice.
    if (found[1] == found[0])
        found[1] = nullptr;
    for (CMotionController* c : found)
    {
        if (!c)
            continue;
        // The call may come from the Stuff of the very controller it ends, so during a pass
        // nothing is deleted here; UpdatePass removes the killed controller when it gets to it.
        if (sbUsingList)
        {
            c->Kill();
            continue;
        }
        if (!c->IsKilled())
            c->ClearChannelFlags();
        RemoveControllerDependencies(c);
        c->SetState(c->GetState() | CMotionController::kStateKilled);
        c->HandleDetach(false);
        unlink(c);
        delete c;
    }
}

namespace {

// A locatable that dies while controllers drive it takes them with it.
void releaseMotion(CLocatable* locatable)
{
    MotionManager::DestroyMotionController(locatable, true, true);
}
// The variable exists for its initialiser, which installs the hook during static initialisation. A
// locatable that dies before Init or after Shutdown does no harm, as DestroyMotionController then
// returns at once.
[[maybe_unused]] const bool sbMotionReleaseHook = (CLocatable::SetMotionReleaseHook(&releaseMotion), true);

// Gives the first match in slot order; a controller with several leaders fills several slots but
// is the same object in each. The kill state is not looked at, so a controller can be found until
// its slots are cleared.
CMotionController* findController(CLocatable* locatable, bool positional)
{
    const ObjectNode* node = findNode(locatable);
    if (!node)
        return nullptr;
    for (const ControllerSlot& slot : node->maSlots)
    {
        CMotionController* c = slot.mpController;
        if (c && (positional ? c->DoesControlPos() : c->DoesControlRot()))
            return c;
    }
    return nullptr;
}

} // namespace

CMotionController* MotionManager::FindPositionalMotionController(CLocatable* locatable)
{
    return findController(locatable, true);
}

CMotionController* MotionManager::FindRotationalMotionController(CLocatable* locatable)
{
    return findController(locatable, false);
}

// Reads no locatable but the parents' (to clear their leader flag): the
// controlled locatable may be gone already.
void MotionManager::RemoveControllerDependencies(CMotionController* controller)
{
    ObjectNode* node = controller ? findNode(controller->GetControlledOb()) : nullptr;
    if (!node)
        return;
    // The leaders are collected before the slots are cleared, as the slots are the only way from
    // here to them. Registering the same leader twice fills two slots, so known keeps it in the
    // array once; dropDependents takes out both records in one go.
    ObjectNode* parents[kNodeSlots] = {};
    unsigned int parentCount = 0;
    for (ControllerSlot& slot : node->maSlots)
    {
        if (slot.mpController != controller)
            continue;
        bool known = false;
        for (unsigned int i = 0; i < parentCount; ++i)
            known = known || parents[i] == slot.mpParent;
        if (slot.mpParent && !known)
            parents[parentCount++] = slot.mpParent;
        slot = ControllerSlot{nullptr, nullptr};
    }
    for (unsigned int i = 0; i < parentCount; ++i)
    {
        // Other controllers may still follow this leader, so its flag is cleared only when its
        // last dependent has gone.
        if (dropDependents(parents[i], controller))
            setLeaderFlag(parents[i]->mpLocatable, false);
    }
    for (unsigned int i = 0; i < parentCount; ++i)
        freeNodeIfUnused(parents[i]);
    freeNodeIfUnused(node);
}

// The controllers are killed without touching the graph, because freeAllNodes discards all of it
// at the end. During a pass the lists stay intact and the nodes still go at once; when the pass
// later reaches a killed controller, RemoveControllerDependencies finds no node and returns.
void MotionManager::Flush()
{
    if (!IsInitialized())
        return;
    for (unsigned int phase = 0; phase < kMaxPhases; ++phase)
    {
        Qorv::InlineList& list = saControllerList[phase];
        if (sbUsingList)
        {
            // The running pass deletes them.
            for (Qorv::ListNode* node = list.GetHead(); node; node = node->GetNext())
                static_cast<CMotionController*>(node->GetData())->KillNoDependencyCleanup();
            continue;
        }
        while (Qorv::ListNode* node = list.PopFront())
        {
            auto* c = static_cast<CMotionController*>(node->GetData());
            c->KillNoDependencyCleanup();
            delete c;
        }
    }
    freeAllNodes();
}
