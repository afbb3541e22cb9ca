#pragma once
// Per-level default duck ratios of sound categories 0-4, used where a
// conversation leaves its own ratio negative. The first object of a level
// becomes the conversation manager's parameters.
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

class CConversationManagerParams : public CGameObject
{
public:
    static constexpr unsigned int kCategoryCount = 5;

    CConversationManagerParams();
    ~CConversationManagerParams() override;

    QORV_PLACEABLE_CLASS(CConversationManagerParams)

    float GetRatio(unsigned int category) const { return category < kCategoryCount ? mafRatio[category] : 1.0f; }
    void SetRatio(unsigned int category, float ratio);

    static void InitPropertyList();

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;

private:
    float mafRatio[kCategoryCount];
};
