#pragma once
// The toolkit's one batch renderer: every widget resource is drawn through
// it, once a frame, into the main frame buffer.
#include "engine/core/memory/Memory.h"

#include <memory>

namespace Qorv {

class SpriteRenderer;

class ResourceRenderer
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr const char* kName = "lib_gui";
    static constexpr unsigned kCapacity = 384;

    ResourceRenderer();
    ~ResourceRenderer();
    ResourceRenderer(const ResourceRenderer&) = delete;
    ResourceRenderer& operator=(const ResourceRenderer&) = delete;

    // Draws every resource in, sorted by layer, without clearing.
    void Render();
    // The squeeze pivot of the top level whose resources are being added
    // (null: the middle of the screen); each resource keeps it.
    void SetAddingPivot(const float* pivot) { mpAddingPivot = pivot; }
    const float* GetAddingPivot() const { return mpAddingPivot; }
    // Null when it could not be made.
    SpriteRenderer* GetSpriteRenderer() const { return mpRenderer.get(); }

private:
    std::unique_ptr<SpriteRenderer> mpRenderer;
    const float* mpAddingPivot = nullptr;
};

} // namespace Qorv
