/*
 * Allocates views from the engine heap at kViewAlignment, so sized and aligned blocks return
 * through the matching Free.
 */
#include "engine/gfx/CView.h"

#include "engine/core/Memory.h"

namespace {

constexpr uint32_t kViewAlignment = 16;

} // namespace

void* CView::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, kViewAlignment);
}

void CView::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
