/*
 * Drives one text atom, mAtom, through the life of a placed object. Reading a record fills the
 * shared sInitData and the object's own fields; _onPostStuff copies the shared values into the
 * atom, _onLink resolves the raw references, and _onEnable hands the atom to its element and
 * registers for frame updates. From then on PerFrameUpdate steps the flash, which alternates the
 * atom's colour and keeps the original in mFlash. _onDisable and the destructor take back both the
 * atom and the update registration.
 */
#include "framework/hud/CHudText.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteBankManager.h"
#include "framework/event/CTriggerDesc.h"
#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudFlashingParams.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>

namespace {

// The cast from void* adjusts no address, so data must point to the CHudText itself; with two base
// classes, a pointer to its CUpdateObject part would be misread.
void flashStartTrigger(Qorv::Event&, void* data)
{
    static_cast<CHudText*>(data)->FlashStart();
}

void flashStopTrigger(Qorv::Event&, void* data)
{
    static_cast<CHudText*>(data)->FlashStop();
}

// "-1:05.50" passes as a whole, while a space, a plus sign or a letter fails.
bool isNumericCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == ':';
}

} // namespace

QORV_REGISTER_PLACEABLE(CHudText, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CHudText)
CHudText::SInitData CHudText::sInitData;
CTriggerDesc CHudText::sFlashStartTrigger("FlashStart", &flashStartTrigger, &CHudText::s_ClassInfo);
CTriggerDesc CHudText::sFlashStopTrigger("FlashStop", &flashStopTrigger, &CHudText::s_ClassInfo);

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudText::InitPropertyList()
{
    using namespace Qorv;
    using Game::InstanceProperty;
    PropertyList& l = sPropertyList;
    // Properties added with an address write into this one shared record; those added with an
    // offset write into the object being read. So the alignments and the two references start from
    // each object's own defaults and are not inherited from the previous text.
    SInitData& d = sInitData;
    l.AddNewProperty(InstanceProperty::kTypeId, "Attach To Element", offsetof(CHudText, mpElementRef));
    l.AddNewStringPropertyAt("Font Name", d.macFontName, sizeof(d.macFontName));
    l.AddNewStringPropertyAt("Text Tag", d.macTextTag, sizeof(d.macTextTag));
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Text Height", &d.mfTextHeight);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Max Line Width", &d.mfMaxLineWidth);
    // Any other justification is left.
    l.AddNewEnumPropertyAt("Text Justification", &d.miJustification, Qorv::PropertyValues::Range(0, 2),
                           Qorv::Property::kTakeOthers);
    l.AddNewPropertyAt(ColorProperty::kTypeId, "Text Color", &d.mTextColor);
    l.AddNewPropertyAt(BoolProperty::kTypeId, "DropShadow", &d.mbDropShadow);
    l.AddNewPropertyAt(ColorProperty::kTypeId, "DropShadow Color", &d.mShadowColor);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "DropShadow X Offset", &d.mfShadowX);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "DropShadow Y Offset", &d.mfShadowY);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Layer (Default = 6)", &d.miLayer);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "X Position", &d.mfX);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Y Position", &d.mfY);
    l.AddNewEnumProperty("X Alignment", offsetof(CHudText, miXAlignment), Qorv::PropertyValues::Range(0, 2));
    l.AddNewEnumProperty("Y Alignment", offsetof(CHudText, miYAlignment), Qorv::PropertyValues::Range(0, 2));
    l.AddNewProperty(InstanceProperty::kTypeId, "Flashing Params", offsetof(CHudText, mpFlashParamsRef));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Attach To Element", "CHudElement"},
        {"Flashing Params", "CHudFlashingParams"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CHudText", takes);
}
#pragma GCC diagnostic pop

CHudText::CHudText() = default;

CHudText::~CHudText()
{
    // The manager was given this pointer and the element the address of a member, so both must let
    // go before the memory does. The manager may already be gone, hence the test.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (Qorv::HudElement* element = mAtom.GetElement())
        element->RemoveText(&mAtom);
}

// The shared record keeps the authored values: a text that leaves a position or height
// out inherits its predecessor's authored value and scales it once.
uint32_t CHudText::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The next text read writes into the same record, so the values the atom needs are copied out
    // here.
    const SInitData& d = sInitData;
    float scaleX, scaleY;
    // With scales of 1.5 and 2, an authored position of (100, 50) becomes (150, 100), which
    // SetPosition also stores as the home position. The height takes the vertical scale.
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    SetPosition(d.mfX * scaleX, d.mfY * scaleY);
    mAtom.SetDropShadowParams(d.mbDropShadow, d.mShadowColor, d.mfShadowX, d.mfShadowY);
    SetTextFromStringTable(d.macTextTag);
    mAtom.SetXAlignment(static_cast<Qorv::Sprite::SpriteXAlignment>(miXAlignment));
    mAtom.SetYAlignment(static_cast<Qorv::Sprite::SpriteYAlignment>(miYAlignment));
    mAtom.SetColor(d.mTextColor);
    mAtom.SetHeight(d.mfTextHeight * scaleY);
    // Zero or a negative width means no limit was authored, and the atom keeps its own default.
    if (d.mfMaxLineWidth > 0.0f)
        mAtom.SetMaxLineWidth(d.mfMaxLineWidth);
    mAtom.SetJustification(d.miJustification);
    // The text stays hidden until _onEnable shows it.
    mAtom.SetVisible(false);
    mAtom.SetSpriteBank(Qorv::SpriteBankManager::Instance().GetBankByName(d.macFontName));
    mAtom.SetLayer(static_cast<unsigned short>(d.miLayer));
    return 0;
}

uint32_t CHudText::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // The property reader left untyped pointers; from here on the code goes through the typed
    // references. Flashing parameters are optional, but without an element there is nothing to
    // draw the text in, so linking fails.
    mElement.SetFromLoaded(mpElementRef);
    mFlashParams.SetFromLoaded(mpFlashParamsRef);
    if (mElement.Get())
        return 0;
    Qorv::Log::Warning("CHudText", "\"%s\": needs an element", GetName());
    return static_cast<uint32_t>(-1);
}

void CHudText::_onEnable()
{
    CNamedObject::_onEnable();
    CHudElement* element = mElement.Get();
    // mbAttached keeps a repeated enable from adding the atom twice. If the element has no
    // HudElement yet, or AddText refuses, the flag stays false and the next enable tries again.
    if (!mbAttached && element && element->GetHudElement())
        mbAttached = element->GetHudElement()->AddText(&mAtom);
    mAtom.SetVisible(true);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CHudText::_onDisable()
{
    // A flash cut off in mid-cycle would otherwise leave the text in one of the two flash colours.
    if (mbHasFlashState)
    {
        mFlash.mbActive = false;
        mAtom.SetColor(mFlash.mSavedColor);
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    mAtom.SetVisible(false);
    if (Qorv::HudElement* element = mAtom.GetElement())
        element->RemoveText(&mAtom);
    // Cleared so that the next _onEnable adds the atom to the element again.
    mbAttached = false;
    CNamedObject::_onDisable();
}

void CHudText::PerFrameUpdate(float dt)
{
    _updateFlashing(dt);
}

void CHudText::SetFlashParams(CHudFlashingParams* params)
{
    mFlashParams.Set(params);
}

void CHudText::SetHudElement(CHudElement* element)
{
    mElement.Set(element);
}

CHudFlashingParams* CHudText::GetFlashParams() const
{
    return mFlashParams.Get();
}

CHudElement* CHudText::GetHudElement() const
{
    return mElement.Get();
}

void CHudText::SetPosition(float x, float y)
{
    // The home position is kept apart from the atom's, so code that moves the atom through GetAtom
    // can be undone by TeleportHome.
    mfHomeX = x;
    mfHomeY = y;
    mAtom.SetPosition(x, y);
}

void CHudText::TeleportHome()
{
    mAtom.SetPosition(mfHomeX, mfHomeY);
}

void CHudText::SetColor(const Qorv::Color& color)
{
    // During a flash the atom shows this colour only until the next flash step, so it must also
    // replace the saved one to survive the end. Outside a flash no copy is needed: FlashStart
    // reads the atom's colour itself.
    mAtom.SetColor(color);
    if (IsFlashing())
        mFlash.mSavedColor = color;
}

void CHudText::SetTextFromStringTable(const char* tag)
{
    static const unsigned short kEmpty = 0;
    Qorv::StringTableManager* tables =
        Qorv::StringTableManager::IsInitialised() ? Qorv::StringTableManager::Instance() : nullptr;
    // A null tag is not looked up, and an unknown one that yields null falls back to a string
    // holding just the terminator, so SetString gets a valid pointer either way.
    const unsigned short* text = tables && tag ? tables->Lookup(tag) : nullptr;
    mAtom.SetString(text ? text : &kEmpty);
}

void CHudText::SetTextNumeric(const char* text)
{
    // One unit more than the longest text leaves room for the terminator. Characters past
    // kMaxLength are neither checked nor shown, and null gives the empty text.
    unsigned short wide[Qorv::HudText::kMaxLength + 1];
    unsigned length = 0;
    for (; text && text[length] && length < Qorv::HudText::kMaxLength; ++length)
    {
        if (!isNumericCharacter(text[length]))
        {
            // One bad character rejects the whole text: "12a" shows nothing rather than "12".
            ClearText();
            return;
        }
        // The accepted characters are all ASCII, so widening the byte gives the right 16-bit
        // character.
        wide[length] = static_cast<unsigned char>(text[length]);
    }
    wide[length] = 0;
    mAtom.SetString(wide);
}

void CHudText::SetTextUnicode(const unsigned short* text)
{
    mAtom.SetString(text);
}

void CHudText::ClearText()
{
    static const unsigned short kEmpty = 0;
    mAtom.SetString(&kEmpty);
}

void CHudText::FlashStart()
{
    // A second start during a flash would save a flash colour as the original and restart the
    // clock.
    if (!GetFlashParams() || IsFlashing())
        return;
    mbHasFlashState = true;
    mFlash.mbActive = true;
    mFlash.mfClock = 0.0f;
    // Read before the first step recolours the atom; this is the colour FlashStop puts back.
    mFlash.mSavedColor = mAtom.GetColor();
}

void CHudText::FlashStop()
{
    if (!mbHasFlashState)
        return;
    mFlash.mbActive = false;
    mAtom.SetColor(mFlash.mSavedColor);
}

void CHudText::_updateFlashing(float dt)
{
    const CHudFlashingParams* recipe = GetFlashParams();
    if (!IsFlashing() || !recipe)
        return;
    const CHudFlashingParams& params = *recipe;
    mFlash.mfClock += dt;
    // A negative duration flashes until stopped. A duration of 0 ends at the first step, before a
    // flash colour is shown.
    if (params.mfDuration >= 0.0f && mFlash.mfClock >= params.mfDuration)
    {
        FlashStop();
        return;
    }
    // A period of 0 or less has no cycle: show the first colour.
    if (params.mfPeriod <= 0.0f)
    {
        mAtom.SetColor(params.mColor0);
        return;
    }
    // An endless flash wraps its clock so that the float does not grow until small steps are lost.
    // It wraps at two periods, a full colour cycle, to keep the phase: with a period of 0.5, a
    // clock of 1.2 becomes 0.2, and both give the first colour. A timed flash is not wrapped,
    // because its clock is compared with the duration.
    if (params.mfDuration < 0.0f && mFlash.mfClock > 2.0f * params.mfPeriod)
        mFlash.mfClock = std::fmod(mFlash.mfClock, 2.0f * params.mfPeriod);
    // Even steps show the first colour, odd ones the second: with a period of 0.5, a clock of 0.3
    // gives step 0 and 0.7 gives step 1.
    const long step = static_cast<long>(std::floor(mFlash.mfClock / params.mfPeriod));
    mAtom.SetColor(step % 2 == 0 ? params.mColor0 : params.mColor1);
}
