#pragma once
// Calls the active update objects in three passes: pre-collision and
// post-collision in every simulation tick (from the main game mode), and
// per frame (from the frame loop). Objects may activate or deactivate
// themselves or others in the middle of a pass: a deactivated object is not
// called again in that pass, and an activated one is first called in the next
// pass. At most 1,000 objects are listed at once; a further activation leaves
// the object active but uncalled, and is logged. One manager exists for the
// whole run. Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/AllocationList.h"

class CUpdateObject;

class CUpdateManager
{
public:
    static constexpr uint32_t kMaxListed = 1000;

    CUpdateManager(); // becomes spCurrent
    ~CUpdateManager();
    CUpdateManager(const CUpdateManager&) = delete;
    CUpdateManager& operator=(const CUpdateManager&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    // No allocation: nodes come from the fixed pool.
    void ActivateObject(CUpdateObject* object);
    // Walks the list to find the object's node.
    void DeactivateObject(CUpdateObject* object);

    void PreCollideUpdate(float dt);
    void PostCollideUpdate(float dt);
    void PerFrameUpdate(float runTime);

    uint32_t GetListedCount() const { return mList.GetCount(); }
    bool IsInPass() const { return mbInPass; }

    static CUpdateManager* spCurrent;

private:
    using List = Qorv::LinkedList<CUpdateObject>;
    using Iterator = Qorv::LinkedListIterator<CUpdateObject>;

    template <class Call>
    void _runPass(Call call);

    bool mbInPass = false;
    Qorv::AllocationList<List::Node> mPool;
    List mList;
    Iterator* mpRunning = nullptr;
};
