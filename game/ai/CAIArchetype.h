#pragma once
// The kind of an AI human or humanoid boss placed in level data: a prop
// archetype (its prop block, figure and designer type, such as
// "Type_Civilian") that also names the actor's AI block, its voice lines and
// the blocks of its default, initial and combat behaviours. The AI block's
// class picks the actor's class; the bosses, above this room, register the
// makers of theirs.
#include "framework/object/PlaceableClass.h"
#include "game/props/CPropArchetype.h"

class CGameOidAI;
class CParamBlockAI_Base;
class CParamBlockAISounds;
class CParamBlockBehavior;
class CParamBlockBehavior_Wander;
class CRuntimeTypeInfo;

class CAIArchetype : public CPropArchetype
{
public:
    static constexpr uint32_t kAnimObjectFlagAI = 0x10;

    QORV_PLACEABLE_CLASS(CAIArchetype)
    QORV_CLASS_PROPERTY_LIST(CAIArchetype)
    ~CAIArchetype() override;

    // The block whose behaviour is the default of archetypes that name none;
    // one for the whole run, made on first use.
    static CParamBlockBehavior_Wander* GetDefaultBehaviorParams();

    // Makes the actor for AI blocks of a class (and its subclasses); the
    // earliest registered that fits wins. False when the table is full.
    using Maker = CGameOidAI* (*)();
    static constexpr unsigned int kMaxMakers = 8;
    static bool RegisterMaker(const CRuntimeTypeInfo& blockClass, Maker maker);

    CParamBlockAI_Base* mpAIParams = nullptr;              // "Param Block AI Name"; required
    CParamBlockAISounds* mpAISounds = nullptr;             // "Param Block AI Sounds"
    CParamBlockBehavior* mpBehaviorParams = nullptr;       // "Behavior Param Block" (slot 0)
    CParamBlockBehavior* mpInitialBehavior = nullptr;      // "Initial Behavior" (slot 6)
    CParamBlockBehavior* mpCombatBehavior = nullptr;       // "Combat Behavior" (slot 2)
    CParamBlockBehavior* mpGorboCombatBehavior = nullptr;  // "Gorbo Combat Behavior" (slot 3)
    CParamBlockBehavior* mpSaucerCombatBehavior = nullptr; // "Saucer Combat Behavior" (slot 4)

protected:
    // Fails (-1) without an AI block, or when a reference names an object of
    // the wrong class (logged with both names).
    uint32_t _onLink() override;
    // A boss mech, the rock star or an AI human by the AI block's class, set
    // up; null when memory ran out or the archetype has no AI block.
    CGameOidProp* _makeProp() override;
    void _initProp(CGameOidAI* actor);
    void _initBehaviors(CGameOidAI* actor);

private:
    struct SMaker
    {
        const CRuntimeTypeInfo* mpBlockClass;
        Maker mpMake;
    };
    // The maker registered for the block's class; null: none.
    static Maker _findMaker(CParamBlockAI_Base* block);

    static SMaker saMakers[kMaxMakers];
    static unsigned int suMakers;
};
