// The top level's show and hide transitions: one clock that runs forward
// while showing and back while hiding, and per kind the drawn rectangle, the
// background alpha and the child's fade factor at the clock's time.
#include "engine/gui/TopLevelWidget.h"

#include <cmath>

namespace Qorv {

namespace {

using Transition = TopLevelWidget::TopLevelTransition;

enum EKind
{
    kKindPop,
    kKindFade,
    kKindSlideExpand,
    kKindSlide,
    kKindExpand,
    kKindNone,
};

EKind kindOf(int type)
{
    if (type == TopLevelWidget::kTransitionPop)
        return kKindPop;
    if (type == TopLevelWidget::kTransitionFade)
        return kKindFade;
    if (type >= TopLevelWidget::kTransitionSlideExpandFirst && type <= TopLevelWidget::kTransitionSlideExpandLast)
        return kKindSlideExpand;
    if (type >= TopLevelWidget::kTransitionSlideRight && type <= TopLevelWidget::kTransitionSlideTop)
        return kKindSlide;
    if (type >= TopLevelWidget::kTransitionExpandTop && type <= TopLevelWidget::kTransitionExpandBoth)
        return kKindExpand;
    return kKindNone;
}

// The params each kind uses: the last is the duration.
unsigned paramsOf(EKind kind)
{
    switch (kind)
    {
        case kKindFade:
        case kKindSlide:
            return 2;
        case kKindExpand:
            return 3;
        case kKindSlideExpand:
            return 4;
        default:
            return 0;
    }
}

// 0 before a, 1 from b on, linear between. A phase of no length (or a
// reversed one) is a step at a, so it never divides by zero.
float ramp(float t, float a, float b)
{
    if (t < a)
        return 0.0f;
    if (t >= b)
        return 1.0f;
    return (t - a) / (b - a);
}

enum ESide
{
    kFromRight,
    kFromLeft,
    kFromBottom,
    kFromTop,
};

// The rectangle slid in from a side by s (0 off screen, 1 in place).
void slide(ESide side, float s, float screenWidth, float screenHeight, float& x, float& y, float w, float h)
{
    switch (side)
    {
        case kFromRight:
            x = x * s + (1.0f - s) * (screenWidth + w);
            break;
        case kFromLeft:
            x = x * s - (1.0f - s) * w;
            break;
        case kFromBottom:
            y = y * s + (1.0f - s) * (screenHeight + h);
            break;
        case kFromTop:
            y = y * s - (1.0f - s) * h;
            break;
    }
}

enum EFixed
{
    kFixedStart, // top or left edge
    kFixedCentre,
    kFixedEnd, // bottom or right edge
};

// One axis grown to `grown` around its fixed edge.
void expandAxis(EFixed fixed, float& position, float& size, float grown)
{
    if (fixed == kFixedCentre)
        position = position + size * 0.5f - grown * 0.5f;
    else if (fixed == kFixedEnd)
        position = position + size - grown;
    size = grown;
}

} // namespace

void Transition::SetParams(TransitionType type, const float* params)
{
    meType = type;
    const unsigned used = paramsOf(kindOf(type));
    for (unsigned i = 0; i < used; ++i)
        mafParams[i] = params ? params[i] : 0.0f;
    mfDuration = used ? mafParams[used - 1] : 0.0f;
}

float Transition::Update(TopLevelWidget* top, float dt)
{
    switch (kindOf(meType))
    {
        case kKindPop:
            return UpdatePop(top);
        case kKindFade:
            _advanceClock(dt);
            return UpdateFade(top);
        case kKindSlide:
            _advanceClock(dt);
            return UpdateSlide(top);
        case kKindExpand:
            _advanceClock(dt);
            return UpdateExpand(top);
        case kKindSlideExpand:
            _advanceClock(dt);
            return UpdateSlideAndExpand(top);
        case kKindNone:
            break;
    }
    return 0.0f; // the drawn rectangle and alpha stay as they are
}

void Transition::_advanceClock(float dt)
{
    // A transition of no length is complete at once in either direction.
    if (meState == kTransitionIn)
    {
        mfElapsed += dt;
        if (mfElapsed > mfDuration || mfDuration <= 0.0f)
        {
            mfElapsed = mfDuration > 0.0f ? mfDuration : 0.0f;
            meState = kTransitionShown;
        }
    }
    else if (meState == kTransitionOut)
    {
        mfElapsed -= dt;
        if (mfElapsed < 0.0f || mfDuration <= 0.0f)
        {
            mfElapsed = 0.0f;
            meState = kTransitionHidden;
        }
    }
}

float Transition::UpdatePop(TopLevelWidget* top)
{
    if (meState == kTransitionIn)
        meState = kTransitionShown;
    else if (meState == kTransitionOut)
        meState = kTransitionHidden;
    float x, y, w, h;
    top->GetPlacement(x, y, w, h);
    top->_setDrawn(x, y, w, h, 255);
    return 1.0f;
}

float Transition::UpdateFade(TopLevelWidget* top)
{
    const float f = ramp(mfElapsed, 0.0f, mfDuration);
    float x, y, w, h;
    top->GetPlacement(x, y, w, h);
    top->_setDrawn(x, y, w, h, static_cast<uint8_t>(255.0f * f));
    return f;
}

float Transition::UpdateSlide(TopLevelWidget* top)
{
    float x, y, w, h;
    top->GetPlacement(x, y, w, h);
    if (meState != kTransitionIn && meState != kTransitionOut)
    {
        top->_setDrawn(x, y, w, h, 255);
        return 1.0f;
    }
    float screenWidth = 0.0f, screenHeight = 0.0f;
    TopLevelWidget::GetScreenSize(screenWidth, screenHeight);
    const float s = ramp(mfElapsed, mafParams[0], mafParams[1]);
    slide(ESide(meType - kTransitionSlideRight), s, screenWidth, screenHeight, x, y, w, h);
    top->_setDrawn(x, y, w, h, 255);
    return mfElapsed < mafParams[0] ? 0.0f : 1.0f;
}

float Transition::UpdateExpand(TopLevelWidget* top)
{
    float x, y, w, h;
    top->GetPlacement(x, y, w, h);
    if (meState != kTransitionIn && meState != kTransitionOut)
    {
        top->_setDrawn(x, y, w, h, 255);
        return 1.0f;
    }
    const float e = ramp(mfElapsed, mafParams[0], mafParams[1]);
    switch (meType)
    {
        case kTransitionExpandTop:
        case kTransitionExpandVertical:
        case kTransitionExpandBottom:
            expandAxis(EFixed(meType - kTransitionExpandTop), y, h, h * e);
            break;
        case kTransitionExpandRight:
        case kTransitionExpandHorizontal:
        case kTransitionExpandLeft:
            // Right edge fixed first: the order runs from the end edge to the start.
            expandAxis(EFixed(kFixedEnd - (meType - kTransitionExpandRight)), x, w, w * e);
            break;
        default: // both ways, centred
            expandAxis(kFixedCentre, x, w, w * e);
            expandAxis(kFixedCentre, y, h, h * e);
            break;
    }
    top->_setDrawn(x, y, w, h, 255);
    return ramp(mfElapsed, mafParams[1], mafParams[2]);
}

float Transition::UpdateSlideAndExpand(TopLevelWidget* top)
{
    float x, y, w, h;
    top->GetPlacement(x, y, w, h);
    if (meState != kTransitionIn && meState != kTransitionOut)
    {
        top->_setDrawn(x, y, w, h, 255);
        return 1.0f;
    }
    float screenWidth = 0.0f, screenHeight = 0.0f;
    TopLevelWidget::GetScreenSize(screenWidth, screenHeight);
    const int kind = meType - kTransitionSlideExpandFirst; // 0-11: three per side
    const float s = ramp(mfElapsed, mafParams[0], mafParams[1]);
    const float e = ramp(mfElapsed, mafParams[1], mafParams[2]);
    slide(ESide(kind / 3), s, screenWidth, screenHeight, x, y, w, h);
    // From the right or left the window then grows downwards; from the bottom
    // or top it grows sideways. Either starts from the border alone.
    if (kind < 6)
        expandAxis(EFixed(kind % 3), y, h, h * e + 2.0f * top->mfBorderHeight * (1.0f - e));
    else
        expandAxis(EFixed(kFixedEnd - kind % 3), x, w, w * e + 2.0f * top->mfBorderWidth * (1.0f - e));
    top->_setDrawn(x, y, w, h, 255);
    return ramp(mfElapsed, mafParams[2], mafParams[3]);
}

} // namespace Qorv
