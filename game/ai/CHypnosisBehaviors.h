#pragma once
// The behaviours that hypnosis gives an AI human, one block per hypnosis
// level. The table last created answers for the level; destroying a table
// clears the answer only when it is the one answering, so an older table's
// end never leaves the newer one unreachable.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockBehavior;

class CHypnosisBehaviors : public CNamedObject
{
public:
    static constexpr unsigned int kLevelCount = 4;

    CHypnosisBehaviors();
    QORV_PLACEABLE_CLASS(CHypnosisBehaviors)
    QORV_CLASS_PROPERTY_LIST(CHypnosisBehaviors)
    ~CHypnosisBehaviors() override;

    // The block of the level (the kind is not consulted); null without a
    // table, for a level above 3 (logged) or for an unset level.
    static CParamBlockBehavior* GetHypnosisBehaviorParams(unsigned int kind, unsigned int level);

    static CHypnosisBehaviors* spInstance;

    CParamBlockBehavior* mapLevels[kLevelCount] = {}; // "Level 0" .. "Level 3"

protected:
    // A level naming anything but a behaviour block counts as unset (logged).
    uint32_t _onLink() override;
};
