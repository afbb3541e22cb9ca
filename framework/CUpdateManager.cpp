/*
 * Allocates and frees the manager through the engine's memory system under the default token; the
 * per-frame pass is empty.
 */
#include "framework/CUpdateManager.h"

#include "engine/core/Memory.h"

void* CUpdateManager::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CUpdateManager::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

void CUpdateManager::PerFrameUpdate(float)
{
}
