/*
 * Keeps active objects in a list with pooled nodes and calls one of their update methods on each
 * pass. An object's kListed flag mirrors its place in the list, which prevents double entries and
 * needless removals. While a pass runs, mpRunning points to its iterator so that DeactivateObject
 * can work with the walk.
 */
#include "framework/update/CUpdateManager.h"

#include "engine/core/memory/Memory.h"
#include "framework/update/CUpdateObject.h"
#include "platform/Log.h"

namespace {

Qorv::Memory::Token sUpdateToken(Qorv::Memory::kScope, "Update Manager", Qorv::Memory::kCategoryNone,
                                 Qorv::Memory::kTokenFlagCPU);

} // namespace

CUpdateManager* CUpdateManager::spCurrent = nullptr;

CUpdateManager::CUpdateManager() : mPool(kMaxListed, &sUpdateToken), mList(&mPool)
{
    spCurrent = this;
}

CUpdateManager::~CUpdateManager()
{
    // Objects may outlive the manager; clearing the flag lets another one list them.
    while (CUpdateObject* object = mList.PopFront())
        object->muUpdateFlags &= ~CUpdateObject::kListed;
    // A manager created later stays current when an older one is destroyed.
    if (spCurrent == this)
        spCurrent = nullptr;
}

void* CUpdateManager::operator new(std::size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor.
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, alignof(CUpdateManager));
}

void CUpdateManager::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

void CUpdateManager::ActivateObject(CUpdateObject* object)
{
    if (!object)
        return;
    object->mbActive = true;
    if (object->muUpdateFlags & CUpdateObject::kListed)
        return;
    // On failure kListed stays clear, so activating the object again retries the insertion.
    if (!mList.PushFront(object))
    {
        Qorv::Log::Warning("CUpdateManager", "all %u update nodes are in use; an activated object is not updated",
                           kMaxListed);
        return;
    }
    object->muUpdateFlags |= CUpdateObject::kListed;
}

void CUpdateManager::DeactivateObject(CUpdateObject* object)
{
    if (!object)
        return;
    object->mbActive = false;
    if (!(object->muUpdateFlags & CUpdateObject::kListed))
        return;
    // During a pass the removal goes through the running iterator, which would otherwise not learn
    // that a node it may stand on is gone.
    if (mpRunning)
        mpRunning->Remove(object);
    else
        mList.Remove(object);
    object->muUpdateFlags &= ~CUpdateObject::kListed;
}

template <class Call>
void CUpdateManager::_runPass(Call call)
{
    if (mbInPass)
        return; // a pass started from an update would walk the list twice
    mbInPass = true;
    Iterator walk(mList);
    mpRunning = &walk;
    for (; !walk.IsDone(); walk.Advance())
    {
        CUpdateObject* object = walk.GetData();
        if (object && object->mbActive)
            call(object);
    }
    // The iterator is a local, so the pointer must be cleared before it goes out of scope.
    mpRunning = nullptr;
    mbInPass = false;
}

void CUpdateManager::PreCollideUpdate(float dt)
{
    _runPass([dt](CUpdateObject* object) { object->PreCollideUpdate(dt); });
}

void CUpdateManager::PostCollideUpdate(float dt)
{
    _runPass([dt](CUpdateObject* object) { object->PostCollideUpdate(dt); });
}

void CUpdateManager::PerFrameUpdate(float runTime)
{
    _runPass([runTime](CUpdateObject* object) { object->PerFrameUpdate(runTime); });
}
