/*
 * Keeps a HUD image's settings in its own fields and copies them to an engine atom, which is what
 * the HUD element holds. Loading scales the authored values and resolves the element and bank,
 * _onInit fills the atom, and _onEnable and _onDisable add it to the element and take it out
 * again. While enabled, PerFrameUpdate recolours a flashing atom and refreshes its size. Derived
 * classes change the sizing and react to flashing through the virtual _handleSize,
 * _onStartFlashing and _onStopFlashing.
 */
#include "framework/hud/CHudSprite.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteDefinition.h"
#include "framework/hud/CHudElement.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "framework/update/CUpdateManager.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>

QORV_REGISTER_PLACEABLE(CHudSprite, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CHudSprite)
bool CHudSprite::sbFlashAtStart = false;

namespace {

constexpr float kRadiansPerDegree = 0.01745329f;

// Mixes one colour channel: weight 1 gives a, weight 0 gives b, and 0.25 of 200 and 100 gives 50 +
// 75 = 125. The weight must stay within 0 to 1, as flashWeight's results do, or the result may not
// fit the byte.
uint8_t blend(float w, uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(w * static_cast<float>(a) + (1.0f - w) * static_cast<float>(b));
}

// "Sprite Bank" is an asset reference in data, but what it names is a placed
// sprite-bank object: the id is linked like an instance reference.
class BankReferenceProperty : public Qorv::Game::AssetProperty
{
public:
    Qorv::Property* Clone() override
    {
        BankReferenceProperty* clone = new BankReferenceProperty();
        if (clone)
            _copyBindingTo(clone);
        return clone;
    }
    bool Read(void* object, Qorv::SerialData* data) override
    {
        uint64_t id = 0;
        if (!Qorv::PropertyStream::ReadU64(data, id))
            return false;
        // Cleared before linking, so an id of 0 or one that is refused leaves null. Neither fails
        // the read; _onLink is where a sprite without any bank is turned down.
        void** field = static_cast<void**>(_fieldAddress(object));
        *field = nullptr;
        if (id != 0 && !Qorv::InstancePropertyLinker::RegisterForLink(object, id, field))
            Qorv::Log::Warning("CHudSprite", "sprite bank 0x%016llx cannot be linked",
                               static_cast<unsigned long long>(id));
        return true;
    }
    bool Write(const void*, Qorv::SerialData* data) override { return Qorv::PropertyStream::WriteU64(data, 0); }
};

// Gives the share of flash colour 1 for f, the position within a period from 0 up to 1. The ramp
// climbs from 0 and drops back at the period's end. The sine starts at 0.5, peaks at f = 0.25 and
// reaches 0 at f = 0.75. With a threshold of 0.3 the square wave shows colour 2 for the first 30%
// of the period, then colour 1.
float flashWeight(int type, float f, float threshold)
{
    switch (type)
    {
        case CHudSprite::kFlashRamp:
            return f;
        case CHudSprite::kFlashSine:
            return 0.5f * (1.0f + std::sin(2.0f * 3.14159265f * f));
        case CHudSprite::kFlashSquare:
            return f > threshold ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudSprite::InitPropertyList()
{
    using namespace Qorv;
    using Game::AssetProperty;
    using Game::InstanceProperty;
    PropertyList& l = sPropertyList;
    if (auto* bank = new BankReferenceProperty())
    {
        bank->SetName("Sprite Bank");
        bank->SetOffset(offsetof(CHudSprite, mpBankRef));
        // The list owns the property only once it has accepted it; a refused one is still ours to
        // free.
        if (!l.AddProperty(bank))
            delete bank;
    }
    l.AddNewProperty(IntProperty::kTypeId, "Sprite Index", offsetof(CHudSprite, miIndex));
    l.AddNewProperty(InstanceProperty::kTypeId, "Attach To Element", offsetof(CHudSprite, mpElementRef));
    l.AddNewProperty(IntProperty::kTypeId, "Layer (Default = 4)", offsetof(CHudSprite, miLayer));
    l.AddNewProperty(ColorProperty::kTypeId, "Color", offsetof(CHudSprite, mColor));
    l.AddNewProperty(BoolProperty::kTypeId, "Start Visible", offsetof(CHudSprite, mbVisible));
    l.AddNewProperty(FloatProperty::kTypeId, "X Position", offsetof(CHudSprite, mfX));
    l.AddNewProperty(FloatProperty::kTypeId, "Y Position", offsetof(CHudSprite, mfY));
    l.AddNewEnumProperty("X Alignment", offsetof(CHudSprite, miXAlignment), Qorv::PropertyValues::Range(0, 2));
    l.AddNewEnumProperty("Y Alignment", offsetof(CHudSprite, miYAlignment), Qorv::PropertyValues::Range(0, 2));
    l.AddNewProperty(BoolProperty::kTypeId, "Override Default Size", offsetof(CHudSprite, mbOverrideSize));
    l.AddNewProperty(FloatProperty::kTypeId, "Width", offsetof(CHudSprite, mfWidth));
    l.AddNewProperty(FloatProperty::kTypeId, "Height", offsetof(CHudSprite, mfHeight));
    l.AddNewProperty(FloatProperty::kTypeId, "Rotation (Degrees)", offsetof(CHudSprite, mfRotation));
    l.AddNewProperty(FloatProperty::kTypeId, "Rotation Center X", offsetof(CHudSprite, mfCentreX));
    l.AddNewProperty(FloatProperty::kTypeId, "Rotation Center Y", offsetof(CHudSprite, mfCentreY));
    l.AddNewProperty(BoolProperty::kTypeId, "Flip Horizontally ", offsetof(CHudSprite, mbFlipH));
    l.AddNewProperty(BoolProperty::kTypeId, "Flip Vertically", offsetof(CHudSprite, mbFlipV));
    // Bound to a fixed address instead of an offset: the flag is one static shared by all sprites,
    // not a field of each.
    l.AddNewPropertyAt(BoolProperty::kTypeId, "Flash at Start", &sbFlashAtStart);
    // 0 ramp, 1 sine, 2 square.
    // Another flash type blends by a weight of 0.
    l.AddNewEnumProperty("Flash Type", offsetof(CHudSprite, meFlashType), Qorv::PropertyValues::Range(0, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(ColorProperty::kTypeId, "Flash Color #1", offsetof(CHudSprite, mFlashColor1));
    l.AddNewProperty(ColorProperty::kTypeId, "Flash Color #2", offsetof(CHudSprite, mFlashColor2));
    l.AddNewProperty(FloatProperty::kTypeId, "Flashing Duration (secs)", offsetof(CHudSprite, mfFlashDuration));
    l.AddNewProperty(FloatProperty::kTypeId, "Flash Period", offsetof(CHudSprite, mfFlashPeriod));
    l.AddNewProperty(BoolProperty::kTypeId, "Disable when Done", offsetof(CHudSprite, mbDisableWhenDone));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Attach To Element", "CHudElement"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CHudSprite", takes);
}
#pragma GCC diagnostic pop

CHudSprite::CHudSprite()
{
    // Clears what the previous record left in the shared flag. A sprite must therefore be
    // constructed, read and post-processed before the next one is constructed, or _onPostStuff
    // would see the wrong sprite's value.
    sbFlashAtStart = false;
}

CHudSprite::~CHudSprite()
{
    // The update manager and the HUD element are given pointers to this object and to its atom, so
    // both must let go before the memory does.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (Qorv::HudElement* element = mAtom.GetElement())
        element->RemoveSprite(&mAtom);
}

uint32_t CHudSprite::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    float scaleX, scaleY;
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    // Scales in place, so this step must run only once per sprite: at a scale of 1.5 an X of 100
    // becomes 150, and a second pass would make it 225.
    mfX *= scaleX;
    mfY *= scaleY;
    mfWidth *= scaleX;
    mfHeight *= scaleY;
    if (sbFlashAtStart)
        StartFlashing(static_cast<EFlashType>(meFlashType));
    // Checked whether or not the sprite flashes. The field starts at 0, which fails, so a sprite
    // that passes through here needs a period even if it never flashes.
    if (mfFlashPeriod > 0.0f)
        return 0;
    Qorv::Log::Warning("CHudSprite", "\"%s\": flash period %g is not above 0", GetName(),
                       static_cast<double>(mfFlashPeriod));
    return static_cast<uint32_t>(-1);
}

uint32_t CHudSprite::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    mElement.SetFromLoaded(mpElementRef);
    // Skipped when the data named no bank, so an object given earlier through SetBank is kept. The
    // element has no such test: a null reference clears it.
    if (mpBankRef)
        mBankObject.SetFromLoaded(mpBankRef);
    // A bank given through SetSpriteBank also satisfies this, since GetBank falls back to it.
    if (GetBank() && mElement.Get())
        return 0;
    Qorv::Log::Warning("CHudSprite", "\"%s\": needs a sprite bank and an element", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CHudSprite::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    // An attached atom is already built and in use, so it is left alone.
    if (result != 0 || mbAttached)
        return result;
    mAtom.SetSpriteBank(GetBank());
    // SetLayer and SetAlignment only store their values, so changes made through them reach the
    // atom only when this method runs.
    mAtom.SetLayer(static_cast<unsigned short>(miLayer));
    mAtom.SetIndex(GetIndex());
    mAtom.SetXAlignment(static_cast<Qorv::Sprite::SpriteXAlignment>(miXAlignment));
    mAtom.SetYAlignment(static_cast<Qorv::Sprite::SpriteYAlignment>(miYAlignment));
    mAtom.SetRotationOrigin(mfCentreX, mfCentreY);
    mAtom.SetPosition(mfX, mfY);
    // Virtual, so a CHudMeter already gets its squeezed fill and its caps placed here.
    _handleSize();
    mAtom.SetRotation(mfRotation * kRadiansPerDegree);
    mAtom.SetColor(mColor);
    mAtom.SetVisible(mbVisible);
    mAtom.SetHFlip(mbFlipH);
    mAtom.SetVFlip(mbFlipV);
    return 0;
}

void CHudSprite::_onEnable()
{
    CNamedObject::_onEnable();
    CHudElement* element = GetHudElement();
    // If the element has gone or has no engine element yet, the sprite stays unattached and the
    // next enable tries again.
    if (!mbAttached && element && element->GetHudElement())
        mbAttached = element->GetHudElement()->AddSprite(&mAtom);
    mAtom.SetVisible(mbVisible);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CHudSprite::_onDisable()
{
    CNamedObject::_onDisable();
    // Hides the atom without touching mbVisible, so the next enable brings back the visibility the
    // sprite had.
    mAtom.SetVisible(false);
    if (Qorv::HudElement* element = mAtom.GetElement())
        element->RemoveSprite(&mAtom);
    mbAttached = false;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CHudSprite::PerFrameUpdate(float dt)
{
    _updateFlashing(dt);
    // Done on every update because SetIndex, SetBank and SetScale do not resize the atom
    // themselves.
    _handleSize();
}

void CHudSprite::SetBank(CSpriteBank* bank)
{
    mBankObject.Set(bank);
}

const Qorv::SpriteBank* CHudSprite::GetBank() const
{
    // A living bank object decides the result even when its own bank is null; mpBank is used only
    // when no object is set or it has been destroyed.
    if (const CSpriteBank* object = mBankObject.Get())
        return object->GetBank();
    return mpBank;
}

void CHudSprite::SetHudElement(CHudElement* element)
{
    mElement.Set(element);
}

CHudElement* CHudSprite::GetHudElement() const
{
    return mElement.Get();
}

void CHudSprite::SetVisible(bool visible)
{
    // Stored even when detached, since _onEnable applies it after attaching.
    mbVisible = visible;
    if (mbAttached)
        mAtom.SetVisible(visible);
}

void CHudSprite::SetIndex(unsigned index)
{
    miIndex = static_cast<int>(index);
    if (mbAttached)
        mAtom.SetIndex(index);
}

void CHudSprite::SetAlignment(int x, int y)
{
    miXAlignment = x;
    miYAlignment = y;
}

void CHudSprite::SetColor(const Qorv::Color& color)
{
    mColor = color;
    mAtom.SetColor(color);
}

void CHudSprite::SetPosition(float x, float y)
{
    mfX = x;
    mfY = y;
    mAtom.SetPosition(x, y);
}

void CHudSprite::TeleportHome()
{
    // Undoes a move made directly on the atom through GetAtom; SetPosition changes the stored
    // position as well, so it moves home too.
    mAtom.SetPosition(mfX, mfY);
}

void CHudSprite::SetRotationAngle(float degrees)
{
    mfRotation = degrees;
    mAtom.SetRotation(degrees * kRadiansPerDegree);
}

void CHudSprite::SetScale(float scale)
{
    // With the override off, _computeSize measures the bank definition again, so scales do not
    // build up: a 64 wide image scaled by 2 is 128, and then by 0.5 is 32, not 64. Without a
    // definition the stored size is returned and repeated scales do multiply.
    mbOverrideSize = false;
    float width, height;
    _computeSize(width, height);
    // Without the override the next _computeSize would replace the scaled size with the bank's.
    // The atom takes the new size at the next _handleSize.
    mbOverrideSize = true;
    mfWidth = width * scale;
    mfHeight = height * scale;
}

void CHudSprite::SetFlashParams(float duration, float period, float phaseOffset, float threshold)
{
    mfFlashDuration = duration;
    mfFlashPeriod = period;
    mfFlashPhaseOffset = phaseOffset;
    mfFlashThreshold = threshold;
}

void CHudSprite::SetFlashColors(const Qorv::Color& color1, const Qorv::Color& color2)
{
    mFlashColor1 = color1;
    mFlashColor2 = color2;
}

void CHudSprite::StartFlashing(EFlashType type)
{
    if (mbFlashing)
        return;
    mbFlashing = true;
    meFlashType = type;
    mfFlashClock = 0.0f;
    _onStartFlashing();
}

void CHudSprite::StopFlashing()
{
    if (!mbFlashing)
        return;
    // The hook runs while IsFlashing is still true.
    _onStopFlashing();
    mbFlashing = false;
    mfFlashClock = 0.0f;
    // mColor is not touched by the flash, so a SetColor made meanwhile is what shows from here on.
    mAtom.SetColor(mColor);
}

void CHudSprite::_computeSize(float& width, float& height)
{
    const Qorv::SpriteBank* bank = GetBank();
    const Qorv::SpriteDefinition* definition = bank ? bank->GetSpriteDefinition(GetIndex()) : nullptr;
    // Overwrites the stored width and height with the bank's on each call. With the override set,
    // or with no definition for the index, the stored size stands.
    if (!mbOverrideSize && definition)
    {
        float scaleX, scaleY;
        RenderSys::GetLogicalPixelScale(scaleX, scaleY);
        // The rectangle is inclusive; its size is taken one texel short.
        mfWidth = std::trunc(0.5f + static_cast<float>(definition->miRight - definition->miLeft) * scaleX);
        // Adding 0.5 before truncating rounds to whole pixels: edges 0 and 63 at a scale of 1.5
        // give 94.5 + 0.5, so 95.
        mfHeight = std::trunc(0.5f + static_cast<float>(definition->miBottom - definition->miTop) * scaleY);
    }
    width = mfWidth;
    height = mfHeight;
}

void CHudSprite::_handleSize()
{
    float width, height;
    _computeSize(width, height);
    mAtom.SetWidth(width);
    mAtom.SetHeight(height);
}

void CHudSprite::_updateFlashing(float dt)
{
    if (!mbFlashing)
        return;
    mfFlashClock += dt;
    // A negative duration flashes until StopFlashing is called; a duration of 0 ends at the first
    // update.
    if (mfFlashDuration >= 0.0f && mfFlashClock >= mfFlashDuration)
    {
        if (mbDisableWhenDone)
            Disable();
        // Still needed after Disable: it clears the flag, restores the colour and tells derived
        // classes through the hook.
        StopFlashing();
        return;
    }
    // Wrapping keeps the clock of an endless flash small, so that adding dt does not lose
    // precision. It drops whole periods only, which leaves the wave unchanged. A timed flash is
    // not wrapped because its clock is compared with the duration.
    if (mfFlashDuration < 0.0f && mfFlashClock > mfFlashPeriod)
        mfFlashClock = std::fmod(mfFlashClock, mfFlashPeriod);
    // A period that code set to 0 or less would divide by zero: hold the first colour.
    const float phase = mfFlashPhaseOffset + (mfFlashPeriod > 0.0f ? mfFlashClock / mfFlashPeriod : 0.0f);
    // Subtracting the floor keeps the part within one period, also for a negative offset: clock
    // 2.5, period 2 and offset 0.25 give phase 1.5 and f = 0.5, while a phase of -0.25 gives 0.75.
    const float w = flashWeight(meFlashType, phase - std::floor(phase), mfFlashThreshold);
    mAtom.SetColor(Qorv::Color(blend(w, mFlashColor1.r, mFlashColor2.r), blend(w, mFlashColor1.g, mFlashColor2.g),
                               blend(w, mFlashColor1.b, mFlashColor2.b), blend(w, mFlashColor1.a, mFlashColor2.a)));
}
