#pragma once
// A placed HUD image: one definition of a sprite bank shown as an atom of a
// CHudElement. Positions and sizes are authored in logical units and scaled
// at post-processing. While flashing, the atom's colour blends between two
// flash colours by a ramp, sine or square wave; a timed flash ends by
// restoring the sprite's own colour (and may disable the sprite).
#include "engine/gfx/device/Color.h"
#include "engine/2d/HudSprite.h"
#include "framework/hud/CHudRef.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class PropertyList;
class SpriteBank;
} // namespace Qorv

class CHudElement;
class CSpriteBank;

class CHudSprite : public CNamedObject, public CUpdateObject
{
public:
    enum EFlashType : int
    {
        kFlashRamp = 0,
        kFlashSine = 1,
        kFlashSquare = 2
    };

    CHudSprite();
    ~CHudSprite() override;

    QORV_PLACEABLE_CLASS(CHudSprite)
    void PerFrameUpdate(float dt) override; // flashing, then the size
    virtual void SetVisible(bool visible);  // applied at once when attached

    // The sprite-bank object whose bank the image comes from.
    void SetBank(CSpriteBank* bank);
    // A bank that belongs to no object (it must outlive the sprite); a bank object set wins.
    void SetSpriteBank(const Qorv::SpriteBank* bank) { mpBank = bank; }
    const Qorv::SpriteBank* GetBank() const; // null when none is set or its object has gone
    void SetHudElement(CHudElement* element);
    void SetLayer(unsigned layer) { miLayer = static_cast<int>(layer); }
    void SetIndex(unsigned index);   // applied at once when attached
    void SetAlignment(int x, int y); // used when the atom is built
    void SetColor(const Qorv::Color& color);
    void SetPosition(float x, float y); // pixels, not scaled
    void TeleportHome();                // the stored position again
    void SetRotationAngle(float degrees);
    void SetScale(float scale); // overrides the size: the bank size times scale
    void SetFlashParams(float duration, float period, float phaseOffset, float threshold);
    void SetFlashColors(const Qorv::Color& color1, const Qorv::Color& color2);
    void StartFlashing(EFlashType type); // nothing while flashing
    void StopFlashing();

    bool IsVisible() const { return mbVisible; }
    bool IsFlashing() const { return mbFlashing; }
    bool IsAttached() const { return mbAttached; }
    unsigned GetIndex() const { return static_cast<unsigned>(miIndex); }
    const Qorv::Color& GetColor() const { return mColor; }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }
    CHudElement* GetHudElement() const; // null when none is set or it has gone
    int GetFlashType() const { return meFlashType; }
    float GetFlashDuration() const { return mfFlashDuration; }
    float GetFlashPeriod() const { return mfFlashPeriod; }
    float GetFlashPhaseOffset() const { return mfFlashPhaseOffset; }
    float GetFlashThreshold() const { return mfFlashThreshold; }
    const Qorv::Color& GetFlashColor1() const { return mFlashColor1; }
    const Qorv::Color& GetFlashColor2() const { return mFlashColor2; }
    Qorv::HudSprite& GetAtom() { return mAtom; }
    const Qorv::HudSprite& GetAtom() const { return mAtom; }

    QORV_CLASS_PROPERTY_LIST(CHudSprite)
    static bool sbFlashAtStart; // "Flash at Start" of the record being read

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

    virtual void _handleSize();
    virtual void _onStartFlashing() {}
    virtual void _onStopFlashing() {}

    // The size from the bank definition (or the override), stored as the size.
    void _computeSize(float& width, float& height);
    void _updateFlashing(float dt);

    bool mbVisible = true; // "Start Visible"
    int miLayer = 4;       // "Layer (Default = 4)"
    int miIndex = 0;       // "Sprite Index"
    Qorv::HudSprite mAtom;
    float mfX = 0.0f;        // "X Position"
    float mfY = 0.0f;        // "Y Position"
    Qorv::Color mColor;      // "Color"
    float mfRotation = 0.0f; // "Rotation (Degrees)"
    int miXAlignment = 0;    // "X Alignment"
    int miYAlignment = 2;    // "Y Alignment"
    float mfWidth = 1.0f;    // "Width"
    float mfHeight = 1.0f;   // "Height"
    bool mbOverrideSize = false;
    float mfCentreX = 0.0f; // "Rotation Center X"
    float mfCentreY = 0.0f; // "Rotation Center Y"
    bool mbFlipH = false;
    bool mbFlipV = false;
    bool mbAttached = false;
    void* mpElementRef = nullptr; // "Attach To Element", as read
    CHudRef<CHudElement> mElement;
    void* mpBankRef = nullptr; // "Sprite Bank", as linked
    CHudRef<CSpriteBank> mBankObject;
    const Qorv::SpriteBank* mpBank = nullptr;
    bool mbFlashing = false;
    bool mbDisableWhenDone = false;
    int meFlashType = kFlashRamp; // "Flash Type"
    float mfFlashClock = 0.0f;
    float mfFlashDuration = 0.0f; // "Flashing Duration (secs)"
    float mfFlashPeriod = 0.0f;   // "Flash Period"
    float mfFlashPhaseOffset = 0.0f;
    float mfFlashThreshold = 0.0f;
    Qorv::Color mFlashColor1; // "Flash Color #1"
    Qorv::Color mFlashColor2; // "Flash Color #2"
};
