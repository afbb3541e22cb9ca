#pragma once
// A placed HUD text: a localised string shown as a text atom of a CHudElement.
// Most of its editor values are init data, shared by every text of the class
// (a record that leaves one out takes the previous text's value). With
// flashing parameters it can flash between two colours, for a time or until
// stopped; the triggers "FlashStart" and "FlashStop" drive it from scripts.
#include "engine/gfx/device/Color.h"
#include "engine/2d/HudText.h"
#include "framework/hud/CHudRef.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class PropertyList;
}

class CHudElement;
class CHudFlashingParams;

class CTriggerDesc;

class CHudText : public CNamedObject, public CUpdateObject
{
public:
    static constexpr unsigned kNameLength = 31;

    CHudText();
    ~CHudText() override;

    QORV_PLACEABLE_CLASS(CHudText)
    void PerFrameUpdate(float dt) override; // the flashing step

    void SetPosition(float x, float y); // the home position and the atom's offset; pixels
    void TeleportHome();
    void SetColor(const Qorv::Color& color); // while flashing, also the colour restored at the end
    // An absent tag (or no string tables) shows the empty text.
    void SetTextFromStringTable(const char* tag);
    // Shows the string when it holds only digits and ",.-:"; any other character clears the text.
    void SetTextNumeric(const char* text);
    void SetTextUnicode(const unsigned short* text);
    void ClearText();
    void SetFlashParams(CHudFlashingParams* params);
    void SetHudElement(CHudElement* element);
    void FlashStart(); // nothing without parameters or while flashing
    void FlashStop();  // restores the saved colour whenever a flash state exists

    bool IsFlashing() const { return mbHasFlashState && mFlash.mbActive; }
    bool IsAttached() const { return mbAttached; }
    float GetHomeX() const { return mfHomeX; }
    float GetHomeY() const { return mfHomeY; }
    CHudFlashingParams* GetFlashParams() const; // null when none is set or it has gone
    CHudElement* GetHudElement() const;
    Qorv::HudText& GetAtom() { return mAtom; }
    const Qorv::HudText& GetAtom() const { return mAtom; }

    QORV_CLASS_PROPERTY_LIST(CHudText)
    static CTriggerDesc sFlashStartTrigger;
    static CTriggerDesc sFlashStopTrigger;

    // The init data of the record being read, in authored (unscaled) units.
    struct SInitData
    {
        char macFontName[kNameLength + 1] = {};
        char macTextTag[kNameLength + 1] = {};
        float mfTextHeight = 0.0f;
        float mfMaxLineWidth = 0.0f;
        int miJustification = 0;
        Qorv::Color mTextColor = Qorv::Color(255, 255, 255, 255);
        bool mbDropShadow = false;
        Qorv::Color mShadowColor = Qorv::Color(255, 255, 255, 255);
        float mfShadowX = 0.0f;
        float mfShadowY = 0.0f;
        int miLayer = 0;
        float mfX = 0.0f;
        float mfY = 0.0f;
    };
    static SInitData sInitData;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    void _onEnable() override;
    void _onDisable() override;

    void _updateFlashing(float dt);

private:
    struct SFlashState
    {
        bool mbActive = false;
        float mfClock = 0.0f;
        Qorv::Color mSavedColor;
    };

    Qorv::HudText mAtom;
    void* mpElementRef = nullptr; // "Attach To Element", as read
    CHudRef<CHudElement> mElement;
    bool mbAttached = false;
    float mfHomeX = 0.0f;
    float mfHomeY = 0.0f;
    int miXAlignment = 0;             // "X Alignment"
    int miYAlignment = 2;             // "Y Alignment"
    void* mpFlashParamsRef = nullptr; // "Flashing Params", as read
    CHudRef<CHudFlashingParams> mFlashParams;
    SFlashState mFlash;
    bool mbHasFlashState = false; // made at the first flash
};
