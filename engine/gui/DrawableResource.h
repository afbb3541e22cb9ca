#pragma once
// Something a widget draws through the shared resource renderer: a sprite or
// a text. Widgets embed their resources; a resource is invalid (never added
// to a renderer) until a sprite or a font is assigned.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {

class ResourceRenderer;

class DrawableResource
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum DrawableResourceTypeId : uint32_t
    {
        kTypeSprite = 0,
        kTypeText = 1,
        kTypeCount = 2,
    };

    explicit DrawableResource(DrawableResourceTypeId type) : meType(type) {}
    virtual ~DrawableResource() = default;
    DrawableResource(const DrawableResource&) = delete;
    DrawableResource& operator=(const DrawableResource&) = delete;

    virtual bool IsValid() const = 0;
    // For resources made by Create (not for embedded ones).
    virtual void Destroy() { delete this; }
    virtual void Update() {}
    virtual void SetPosition(float x, float y) = 0;
    virtual void GetPosition(float& x, float& y) const = 0;
    virtual void SetWidth(float width) = 0;
    virtual float GetWidth() const = 0;
    virtual void SetHeight(float height) = 0;
    virtual float GetHeight() const = 0;
    virtual void SetLayer(uint16_t layer) = 0;
    virtual uint16_t GetLayer() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Adding a resource already in, or removing one that is not, does nothing.
    virtual void AddToRenderer(ResourceRenderer* renderer) = 0;
    virtual void RemoveFromRenderer(ResourceRenderer* renderer) = 0;

    DrawableResourceTypeId GetType() const { return meType; }
    bool IsInRenderer() const { return mbInRenderer; }

protected:
    bool mbInRenderer = false;

private:
    DrawableResourceTypeId meType;
};

} // namespace Qorv
