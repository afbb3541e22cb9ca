#pragma once
// The kind of an AI human placed in level data: a prop archetype (its prop
// block, figure and designer type, such as "Type_Civilian") that makes AI
// humans. The AI, voice and behaviour blocks it will name come with the AI.
#include "framework/object/PlaceableClass.h"
#include "game/props/CPropArchetype.h"

class CAIArchetype : public CPropArchetype
{
public:
    QORV_PLACEABLE_CLASS(CAIArchetype)
    ~CAIArchetype() override;

protected:
    // An AI human, set up as the prop archetype sets up its props; null when memory ran out.
    CGameOidProp* _makeProp() override;
};
