/*
 * Allocates and frees the registry through the engine's memory system under the default token, and
 * defines the pointer to the current registry.
 */
#include "framework/CObjectRegistry.h"

#include "engine/core/Memory.h"

CObjectRegistry* CObjectRegistry::spCurrentManager = nullptr;

void* CObjectRegistry::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CObjectRegistry::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
