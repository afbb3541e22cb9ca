/*
 * Supplies do-nothing defaults, so a derived process overrides only the steps it needs, and
 * allocates processes from one shared token.
 */
#include "engine/ai/Process.h"

#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

Memory::Token& processToken()
{
    static Memory::Token token(Memory::kScope, "Process", Memory::kCategoryNone, 0);
    return token;
}

} // namespace

// Virtual, so deleting through an AgentBehavior pointer also runs the derived destructor.
Process::~Process() = default;

uint32_t Process::Execute(ProcessParameters&, float)
{
    return 1;
}

void Process::Start(ProcessParameters&)
{}

void Process::Stop(ProcessParameters&)
{}

void* Process::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &processToken(), 16);
}

void Process::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
