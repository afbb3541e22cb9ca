/*
 * Draws an arc meter by turning the source corners of a second sprite, the bar, while the bar
 * itself keeps its place. _onInit attaches the bar to the meter's element; if that fails,
 * mbBarAttached stays false and the other methods leave the bar alone. SetMeterPercent stores a
 * fill between 0 and 1, and PerFrameUpdate then calls _updateBarSprite, which recomputes the
 * corners only when the fill differs from the one last drawn.
 */
#include "game/hud/CHudTargetMeter.h"

#include <cmath>
#include <cstddef>

#include "engine/2d/HudElement.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteDefinition.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "framework/hud/CHudElement.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"

QORV_REGISTER_PLACEABLE(CHudTargetMeter, CHudSprite)
QORV_REGISTER_PROPERTY_LIST(CHudTargetMeter)

namespace {

constexpr float kTargetMeterRadiansPerDegree = 0.01745329f;
// Single precision on purpose: the arc's empty end is this turn short of full.
constexpr float kTargetMeterQuarterTurn = 1.57079637f;

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudTargetMeter::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewProperty(BoolProperty::kTypeId, "Always Show (for Debug use)", offsetof(CHudTargetMeter, mbAlwaysShow));
    l.AddNewProperty(IntProperty::kTypeId, "Bar Sprite Index", offsetof(CHudTargetMeter, miBarSpriteIndex));
    l.AddNewProperty(FloatProperty::kTypeId, "Bar Rotation Base (Degrees)",
                     offsetof(CHudTargetMeter, mfBarRotationBase));
    l.AddNewProperty(BoolProperty::kTypeId, "Flip Bar Horizontally ", offsetof(CHudTargetMeter, mbFlipBar));
    l.AddNewProperty(ColorProperty::kTypeId, "Bar Color", offsetof(CHudTargetMeter, mBarColor));
    l.AddNewProperty(BoolProperty::kTypeId, "Inverse Fill (full is empty)", offsetof(CHudTargetMeter, mbInverseFill));
}
#pragma GCC diagnostic pop

CHudTargetMeter::CHudTargetMeter()
{
    // Starts full, which differs from the 0 in mfLastDrawnFill, so the first update draws the arc.
    mFill.Snap(1.0f);
}

CHudTargetMeter::~CHudTargetMeter()
{
    // The element refers to mBar, which dies with this object, so it must be taken off first.
    if (Qorv::HudElement* element = mBar.GetElement())
        element->RemoveSprite(&mBar);
}

void CHudTargetMeter::SetMeterPercent(float fraction)
{
    // Tested before the inversion, so a raw 0 shows full in either fill direction.
    if (mbAlwaysShow && fraction == 0.0f)
    {
        mFill.Snap(1.0f);
        return;
    }
    // The arc turns its texture by the fill: beyond a quarter turn either way it would show
    // the bank's other images (a target healed past its maximum, as a zombie is), so the fill
    // stays between empty and full.
    float fill = mbInverseFill ? 1.0f - fraction : fraction;
    // Written as a negation so that NaN also ends at 0. With inverse fill, a fraction of 1.25
    // gives -0.25 and so 0.
    if (!(fill > 0.0f))
        fill = 0.0f;
    else if (fill > 1.0f)
        fill = 1.0f;
    mFill.Snap(fill);
}

void CHudTargetMeter::SetVisible(bool visible)
{
    if (mbAlwaysShow)
        visible = true;
    // Compared while mbVisible holds the former state. Clearing the last drawn fill makes a
    // non-zero fill count as changed at the next update.
    if (visible != mbVisible)
        mfLastDrawnFill = 0.0f;
    CHudSprite::SetVisible(visible);
    if (mbBarAttached)
        mBar.SetVisible(visible);
}

uint32_t CHudTargetMeter::_onInit()
{
    const uint32_t result = CHudSprite::_onInit();
    if (result != 0)
        return result;
    // Must precede _initBarSprite, which hands this angle to the bar.
    mfBarRotation = mfBarRotationBase * kTargetMeterRadiansPerDegree;
    _initBarSprite();
    return 0;
}

void CHudTargetMeter::_onEnable()
{
    CHudSprite::_onEnable();
    // Passes on the wanted state, not plain true, so a meter hidden by SetVisible keeps its bar
    // hidden when enabled.
    if (mbBarAttached)
        mBar.SetVisible(mbVisible);
}

void CHudTargetMeter::_onDisable()
{
    CHudSprite::_onDisable();
    if (mbBarAttached)
        mBar.SetVisible(false);
}

void CHudTargetMeter::PerFrameUpdate(float dt)
{
    CHudSprite::PerFrameUpdate(dt);
    if (mFill.GetValue() != mFill.GetTarget())
        mFill.Update(dt);
    if (mBar.IsVisible())
        _updateBarSprite();
}

void CHudTargetMeter::_initBarSprite()
{
    CHudElement* element = GetHudElement();
    Qorv::HudElement* anchor = element ? element->GetHudElement() : nullptr;
    // The mbBarAttached test keeps a repeated call from adding the same sprite to the element
    // twice.
    if (mbBarAttached || !anchor || !anchor->AddSprite(&mBar))
        return;
    mbBarAttached = true;
    mBar.SetSpriteBank(GetBank());
    mBar.SetLayer(static_cast<unsigned short>(miLayer));
    mBar.SetIndex(static_cast<unsigned>(miBarSpriteIndex));
    mBar.SetXAlignment(static_cast<Qorv::Sprite::SpriteXAlignment>(miXAlignment));
    mBar.SetYAlignment(static_cast<Qorv::Sprite::SpriteYAlignment>(miYAlignment));
    mBar.SetRotationOrigin(0.0f, 0.0f);
    mBar.SetPosition(mfX, mfY);
    float width = 0.0f;
    float height = 0.0f;
    _getBarDefaultSize(width, height);
    mBar.SetWidth(width);
    mBar.SetHeight(height);
    mBar.SetRotation(mfBarRotation);
    mBar.SetColor(mBarColor);
    mBar.SetVisible(mbVisible);
    mBar.SetHFlip(mbFlipBar);
}

void CHudTargetMeter::_getBarDefaultSize(float& width, float& height) const
{
    width = 0.0f;
    height = 0.0f;
    const Qorv::SpriteBank* bank = GetBank();
    const Qorv::SpriteDefinition* image =
        bank ? bank->GetSpriteDefinition(static_cast<unsigned>(miBarSpriteIndex)) : nullptr;
    if (!image)
        return;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    // Adding 0.5 and truncating rounds a positive size to the nearest whole number: a width of 33
    // at scale 1.5 gives 49.5 + 0.5 and so 50.
    width = std::trunc(0.5f + scaleX * static_cast<float>(image->miRight - image->miLeft));
    height = std::trunc(0.5f + scaleY * static_cast<float>(image->miBottom - image->miTop));
}

void CHudTargetMeter::_updateBarSprite()
{
    if (!mbBarAttached)
        return;
    Qorv::Sprite& bar = *mBar.GetSprite();
    if (!mbCornersCaptured)
    {
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        bar.GetSourceTopLeft(x0, y0);
        bar.GetSourceBottomRight(x1, y1);
        // The order is top left, top right, bottom left, bottom right, as turnU and turnV index
        // them. The corners are kept from the first update so that each turn starts from the
        // unturned source instead of adding to the previous turn.
        const float corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        for (int i = 0; i < 8; ++i)
            mafCorners[i] = corners[i];
        mfSourceHeight = y1 - y0;
        mbCornersCaptured = true;
    }
    const float fill = mFill.GetValue();
    if (fill == mfLastDrawnFill)
        return;
    mfLastDrawnFill = fill;
    // Full is no turn and empty is a quarter turn back: a fill of 0.5 gives about -0.785 radians.
    const float angle = fill * kTargetMeterQuarterTurn - kTargetMeterQuarterTurn;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float h = mfSourceHeight;
    // Rotates a corner about the point (0, h). For a source from (0, 0) to (1, 1) at fill 0, c is
    // 0 and s is -1, so the top left goes to (-1, 1) and the bottom right to (0, 0).
    const auto turnU = [&](int corner) { return mafCorners[2 * corner] * c - (mafCorners[2 * corner + 1] - h) * s; };
    const auto turnV = [&](int corner) {
        return h + mafCorners[2 * corner] * s + (mafCorners[2 * corner + 1] - h) * c;
    };
    bar.SetSourceBottomLeftVertex(mafCorners[4], mafCorners[5]);
    bar.SetSourceTopLeftVertex(turnU(0), turnV(0));
    bar.SetSourceTopRightVertex(turnU(1), turnV(1));
    bar.SetSourceBottomRightVertex(turnU(3), turnV(3));
}
