#pragma once
// What the widget toolkit's tests share: a leaf widget that follows the
// drawing kinds' pattern with one sprite and counts how often it placed it, a
// recorder of widget events, and the screen manager reset around each test.
#include "engine/gui/ScreenManager.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/Widget.h"
#include "engine/gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace QorvTest {

// A leaf that asks for its requested size (pads included), draws one level
// above its layer and places its sprite only when its state's mask says so.
class TestLeaf : public Qorv::Widget
{
public:
    explicit TestLeaf(const char* name) : Widget(kTypeLabel, name) {}
    static Widget* Create(const char* name) { return new TestLeaf(name); }

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeLabel; }
    void GetRequiredSpace(float& width, float& height) override
    {
        width = GetWidth() + 2.0f * GetXPad();
        height = GetHeight() + 2.0f * GetYPad();
    }
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override
    {
        _placeAndGrow(x, y, width, height, layer, static_cast<uint16_t>(layer + 1));
    }
    void UpdateTransition(float fade) override { mSprite.SetFadeAlpha(static_cast<uint8_t>(255.0f * fade)); }
    void UpdateResources() override
    {
        if (!IsMapped())
        {
            mSprite.Hide();
            return;
        }
        mSprite.Show();
        if (!GetChangeMask(GetState()))
            return;
        float x, y, w, h;
        GetPlacement(x, y, w, h);
        mSprite.SetPosition(x + GetXPad(), y + GetYPad());
        mSprite.SetWidth(w - 2.0f * GetXPad());
        mSprite.SetHeight(h - 2.0f * GetYPad());
        if (_hasChanged(kChangeLayer))
            mSprite.SetLayer(static_cast<uint16_t>(GetLayer() + 1));
        _clearChangeMask();
        ++muPlacements;
    }
    void AddResourcesToRenderer(Qorv::ResourceRenderer* renderer) override
    {
        if (mSprite.IsValid())
            mSprite.AddToRenderer(renderer);
    }
    void RemoveResourcesFromRenderer(Qorv::ResourceRenderer* renderer) override
    {
        mSprite.RemoveFromRenderer(renderer);
    }

    Qorv::SpriteResource mSprite;
    unsigned muPlacements = 0;
};

// Every event a widget raises, in order, with the select slot's record.
struct EventLog
{
    struct SEntry
    {
        Qorv::Widget* mpWidget;
        Qorv::Widget::WidgetEvent meEvent;
        Qorv::Widget::WidgetLinkDirection meDirection;
        Qorv::Widget* mpFrom;
    };
    std::vector<SEntry> mEntries;

    void Watch(Qorv::Widget& widget)
    {
        for (int e = 0; e < Qorv::Widget::kEventCount; ++e)
            widget.SetCallback(static_cast<Qorv::Widget::WidgetEvent>(e), &Record, this);
    }
    std::vector<Qorv::Widget::WidgetEvent> Events() const
    {
        std::vector<Qorv::Widget::WidgetEvent> out;
        for (const SEntry& entry : mEntries)
            out.push_back(entry.meEvent);
        return out;
    }
    static void Record(Qorv::Widget& widget, Qorv::Widget::WidgetEvent event,
                       const Qorv::Widget::CallbackRecord& record)
    {
        static_cast<EventLog*>(record.mpUserData)
            ->mEntries.push_back({&widget, event, record.meDirection, record.mpFrom});
    }
};

// A fresh screen manager (no windows, a new renderer) and the test leaf
// registered as the label kind, both undone afterwards.
class ScreenManagerReset
{
public:
    ScreenManagerReset()
    {
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        mpLabelCreator = Qorv::WidgetFactory::Instance().GetCreator(Qorv::Widget::kTypeLabel);
        Qorv::WidgetFactory::Instance().RegisterCreator(Qorv::Widget::kTypeLabel, &TestLeaf::Create);
    }
    ~ScreenManagerReset()
    {
        Qorv::ScreenManager::Shutdown();
        Qorv::WidgetFactory::Instance().RegisterCreator(Qorv::Widget::kTypeLabel, mpLabelCreator);
    }

private:
    Qorv::WidgetFactory::Creator mpLabelCreator = nullptr;
};

} // namespace QorvTest
