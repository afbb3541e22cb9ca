/*
 * Shows one picture over the whole frame and moves its texture coordinates until the wipe time has
 * passed. SetArchetype has to come before _onInit, which builds a hidden sprite and its texture.
 * Enabling puts the sprite on the archetype's HUD element and starts the updates; each
 * PreCollideUpdate then adds to the elapsed time and has _computeCoords turn that time into
 * coordinates. The tick that reaches the wipe time also sends the end event, disables the object
 * and marks it for death. The elapsed time is the one piece of progress kept, so a pause loses
 * nothing.
 */
#include "framework/visual/CScreenWipe.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/HudTextureSprite.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/hud/CHudElement.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "framework/script/Lua.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CScreenWipeArchetype.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

QORV_DEFINE_RUNTIME_CLASS(CScreenWipe)
QORV_DEFINE_GETAS(CScreenWipe, CNamedObject)
EventDefinition CScreenWipe::sWipeEndEvent("WipeEnd", CScreenWipe::s_ClassInfo);

CScreenWipe::CScreenWipe() = default;

CScreenWipe::~CScreenWipe()
{
    // A wipe destroyed while still active must leave the update manager first, or the manager
    // would go on calling a dead object.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    // The sprite goes before the wipe gives up its reference to the texture that the sprite was
    // set to draw.
    mpSprite.reset();
    if (mpTexture)
        mpTexture->RemoveRef();
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sWipeEndEvent));
}

void CScreenWipe::SetArchetype(CObjectArchetype& archetype)
{
    mpArchetype = static_cast<CScreenWipeArchetype*>(archetype.GetAs(&CScreenWipeArchetype::s_ClassInfo));
}

uint32_t CScreenWipe::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // A wrong class passed to SetArchetype ends up here too, because it leaves the pointer null.
    if (!mpArchetype)
    {
        Qorv::Log::Warning("CScreenWipe", "\"%s\": made without a screen-wipe archetype", GetName());
        return static_cast<uint32_t>(-1);
    }
    mpTexture = Qorv::Texture::Create();
    mpSprite.reset(new Qorv::HudTextureSprite());
    if (!mpTexture || !mpSprite)
    {
        Qorv::Log::Error("CScreenWipe", "\"%s\": no memory for the picture", GetName());
        return static_cast<uint32_t>(-1);
    }
    mpTexture->SetRaster(mpArchetype->mpRaster);
    mpSprite->SetTexture(mpTexture);
    // The mask drops the high half: 0x10002 becomes layer 2.
    mpSprite->SetLayer(static_cast<unsigned short>(mpArchetype->muLayer & 0xFFFFu));
    mpSprite->SetXAlignment(Qorv::Sprite::kAlignCentreX);
    mpSprite->SetYAlignment(Qorv::Sprite::kAlignCentreY);
    mpSprite->SetRotationOrigin(0.0f, 0.0f);
    mpSprite->SetRotation(0.0f);
    mpSprite->SetPosition(0.0f, 0.0f);
    unsigned int width = 0, height = 0;
    // The size is read once, here; a later change of frame buffer size does not reach the sprite.
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    mpSprite->SetWidth(static_cast<float>(width));
    mpSprite->SetHeight(static_cast<float>(height));
    mpSprite->SetColor(Qorv::Color(255, 255, 255, 255));
    mpSprite->SetVisible(false);
    static const float kBase[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    std::copy(kBase, kBase + 8, mafBase);
    // Done last, so that a failed initialisation above returns before the object is handed over.
    CGameObject::ManageObject(this);
    return 0;
}

void CScreenWipe::_onEnable()
{
    CNamedObject::_onEnable();
    CHudElement* element = mpArchetype ? mpArchetype->GetElement() : nullptr;
    // Without an element the sprite is not attached, but the clock below still runs and the wipe
    // still ends.
    if (mpSprite && element && element->GetHudElement())
        element->GetHudElement()->AddSprite(mpSprite.get());
    if (mpSprite)
        mpSprite->SetVisible(true);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    // Sets the coordinates for the time elapsed so far, so the picture does not show stale ones
    // before the first tick.
    _computeCoords();
}

void CScreenWipe::_onDisable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (mpSprite)
    {
        mpSprite->SetVisible(false);
        // The sprite is asked for its element, not the archetype, so it is detached even when the
        // archetype's reference is gone.
        if (Qorv::HudElement* element = mpSprite->GetElement())
            element->RemoveSprite(mpSprite.get());
    }
    CNamedObject::_onDisable();
}

void CScreenWipe::PreCollideUpdate(float dt)
{
    if (!mpArchetype)
        return;
    mfElapsed += dt;
    // Comes before the time test, so the last tick still sets the end state at t = 1.
    _computeCoords();
    if (mfElapsed < mpArchetype->mfWipeTime)
        return;
    Qorv::Event event;
    event.mpSender = static_cast<CGameObject*>(this);
    const char* callback = nullptr;
    Qorv::SendEvent(MakeEventID(sWipeEndEvent), event, &callback);
    if (callback)
        Lua::CallFunction(callback, true);
    // Disabling takes the object out of the update manager, so the end event is not sent again
    // before the object dies.
    Disable();
    CGameObject::MarkObjectForDeath(this);
}

void CScreenWipe::_computeCoords()
{
    if (!mpArchetype || !mpSprite)
        return;
    const CScreenWipeArchetype& a = *mpArchetype;
    // A wipe time of 0 or less is over at once: without this guard 0/0 gives NaN coordinates.
    const float t = a.mfWipeTime > 0.0f ? std::clamp(mfElapsed / a.mfWipeTime, 0.0f, 1.0f) : 1.0f;
    float s = 1.0f, ox = 0.0f, oy = 0.0f;
    switch (a.meWipeType)
    {
        case CScreenWipeArchetype::kWipeZoomLinear:
            s = a.mfScaleBegin + t * (a.mfScaleEnd - a.mfScaleBegin);
            break;
        case CScreenWipeArchetype::kWipeZoomEaseIn:
            // Starts slowly: from scale 1 to 0 with exponent 2, t = 0.5 gives 1 + 0.25 * -1 =
            // 0.75.
            s = a.mfScaleBegin + std::pow(t, a.mfExponent) * (a.mfScaleEnd - a.mfScaleBegin);
            break;
        case CScreenWipeArchetype::kWipeZoomEaseOut:
            // Starts fast: the same numbers give 0 + 0.25 * 1 = 0.25 at t = 0.5.
            s = a.mfScaleEnd + std::pow(1.0f - t, a.mfExponent) * (a.mfScaleBegin - a.mfScaleEnd);
            break;
        case CScreenWipeArchetype::kWipePan:
            ox = a.mfOffsetStartX + t * (a.mfOffsetEndX - a.mfOffsetStartX);
            oy = a.mfOffsetStartY + t * (a.mfOffsetEndY - a.mfOffsetStartY);
            break;
        default:
            return; // an unknown type leaves the sprite's coordinates as they are
    }
    // Each pair is one corner, scaled about the centre 0.5 and then shifted. A scale of 0.5 turns
    // 0 and 1 into 0.25 and 0.75, so the middle half of the picture fills the sprite and looks
    // twice as large. Pans keep s at 1, and zooms keep the offsets at 0.
    for (unsigned i = 0; i < 8; i += 2)
    {
        mafCurrent[i] = 0.5f + s * (mafBase[i] - 0.5f) + ox;
        mafCurrent[i + 1] = 0.5f + s * (mafBase[i + 1] - 0.5f) + oy;
    }
    mpSprite->SetTextureCoords(mafCurrent[0], mafCurrent[1], mafCurrent[2], mafCurrent[3], mafCurrent[4], mafCurrent[5],
                               mafCurrent[6], mafCurrent[7]);
}
