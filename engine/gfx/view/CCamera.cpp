/*
 * Sends heap allocation of cameras, derived classes included, through the engine's memory manager.
 */
#include "engine/gfx/view/CCamera.h"

#include "engine/core/memory/Memory.h"

void* CCamera::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CCamera::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
