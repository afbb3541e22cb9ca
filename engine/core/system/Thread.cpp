#include "engine/core/system/Thread.h"

#include <new>

namespace Qorv {

namespace {

constexpr int kDefaultPlatformPriority = 16;
constexpr uint32_t kStackAlignment = 16;

int PlatformPriorityOf(int priority)
{
    static const int sPlatformPriorities[] = {31, 24, 16, 8, 0};
    if (priority >= 0 && priority < 5)
        return sPlatformPriorities[priority];
    return priority;
}

} // namespace

Thread* Thread::Create(Memory::Token* token, EntryFunction entry, void* argument, unsigned int stackSize)
{
    void* memory = Memory::Malloc(sizeof(Thread), token, Memory::ObjectAlignment<Thread>());
    if (!memory)
        return nullptr;
    return new (memory) Thread(entry, argument, stackSize);
}

Thread::Thread(EntryFunction entry, void* argument, unsigned int stackSize)
{
    // The host thread runs on a host stack; the engine stack is still taken so
    // the memory budget of the regions is the same as with a real one.
    mpStack = Memory::Malloc(stackSize, &Memory::ThreadStackToken, kStackAlignment);
    // The host thread holds the entry and argument itself, so a thread that is
    // detached while this object goes away never reads it.
    mbCreated = mPlatformThread.Create(entry, argument, kDefaultPlatformPriority);
}

Thread::~Thread()
{
    Memory::Free(mpStack);
}

void Thread::Start()
{
    mPlatformThread.Resume();
}

void Thread::Sleep(ESleepMode mode, unsigned int milliseconds)
{
    if (mode == kSleepMilliseconds)
        Platform::ThreadSleep(milliseconds);
    else
        mPlatformThread.SleepOnQueue();
}

void Thread::Wakeup()
{
    mPlatformThread.WakeQueue();
}

void Thread::WaitForCompletion()
{
    mPlatformThread.Join();
}

void Thread::SetPriority(EPriority priority)
{
    mPlatformThread.SetPriority(PlatformPriorityOf(priority));
}

int Thread::GetPlatformPriority() const
{
    return mPlatformThread.GetPriority();
}

bool Thread::HasBegun() const
{
    return mPlatformThread.HasBegun();
}

} // namespace Qorv
