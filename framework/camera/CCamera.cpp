/*
 * Defines the camera class's runtime type record and routes its allocations through the engine's
 * memory functions.
 */
#include "framework/camera/CCamera.h"

#include "engine/core/memory/Memory.h"

CRuntimeTypeInfo CCamera::s_ClassInfo("CCamera");

void* CCamera::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CCamera::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
