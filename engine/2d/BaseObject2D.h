#pragma once
// What a SpriteRenderer draws: sprites and texts, linked into one renderer's
// list at a time. Lower layers draw first.
#include <cstdint>

namespace Qorv {

class SpriteRenderer;

class BaseObject2D
{
public:
    enum EType : uint32_t
    {
        kTypeSprite = 0,
        kTypeText = 1,
    };

    BaseObject2D() = default;
    virtual ~BaseObject2D(); // leaves its renderer first
    BaseObject2D(const BaseObject2D&) = delete;
    BaseObject2D& operator=(const BaseObject2D&) = delete;

    virtual EType GetType() const = 0;

    // Also asks the renderer for a sort before its next pass.
    void SetLayer(uint16_t layer);
    uint16_t GetLayer() const { return muLayer; }
    void SetRenderer(SpriteRenderer* renderer) { mpRenderer = renderer; }
    SpriteRenderer* GetRenderer() const { return mpRenderer; }
    bool HasRenderer() const { return mpRenderer != nullptr; }

private:
    friend class SpriteRenderer;

    BaseObject2D* mpPrev = nullptr; // the renderer's list
    BaseObject2D* mpNext = nullptr;
    SpriteRenderer* mpRenderer = nullptr;
    uint16_t muLayer = 0;
};

} // namespace Qorv
