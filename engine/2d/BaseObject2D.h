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

    // Draws the object narrowed across by factor about the line x = pivotX
    // (1: as it is). A 4:3 frame shown on a 16:9 screen is stretched across by
    // 4/3, so the 2D over it is drawn 3/4 as wide to keep its shapes.
    void SetSqueeze(float factor, float pivotX)
    {
        mfSqueeze = factor;
        mfSqueezePivot = pivotX;
    }
    float GetSqueeze() const { return mfSqueeze; }
    float GetSqueezePivot() const { return mfSqueezePivot; }
    // The pivot kept by the object's owner, read when the squeeze is applied
    // to a whole renderer's list (null: the renderer's own rule).
    void SetSqueezePivotSource(const float* source) { mpSqueezePivotSource = source; }
    const float* GetSqueezePivotSource() const { return mpSqueezePivotSource; }
    // x drawn for the object's x.
    float Squeezed(float x) const { return mfSqueezePivot + (x - mfSqueezePivot) * mfSqueeze; }

    // How much narrower than the frame's pixels the 2D is drawn: 3/4 on a
    // wide screen, 1 on a standard one. Set once at start-up.
    static void SetScreenSqueeze(float factor) { sfScreenSqueeze = factor > 0.0f ? factor : 1.0f; }
    static float GetScreenSqueeze() { return sfScreenSqueeze; }

private:
    friend class SpriteRenderer;

    BaseObject2D* mpPrev = nullptr; // the renderer's list
    BaseObject2D* mpNext = nullptr;
    SpriteRenderer* mpRenderer = nullptr;
    uint16_t muLayer = 0;
    float mfSqueeze = 1.0f;
    float mfSqueezePivot = 0.0f;
    const float* mpSqueezePivotSource = nullptr;
    static inline float sfScreenSqueeze = 1.0f;
};

} // namespace Qorv
