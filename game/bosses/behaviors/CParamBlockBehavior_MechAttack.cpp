/*
 * Holds the boss mech's tuning and the mesh and areas it fights in. Construction sets defaults,
 * the property list lets named rows overwrite them in plain units, and the post step squares the
 * distances for comparison with squared ones. Linking turns the references into objects and fails
 * without a mesh. The attack number is the index throughout: records, label rows and offsets rely
 * on the same order, so a new attack has to fit into all of them.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_MechAttack.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/bosses/CMechBattleArea.h"
#include "game/bosses/behaviors/B_MechAttack.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_MechAttack, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_MechAttack)

SBossActionParams::SBossActionParams(EMechAction action)
{
    // Only what differs from the field defaults is set. The shared score is 0 when the mask lacks
    // the target's bit, so the mask decides whom an attack may be used on.
    switch (action)
    {
        case kMechActionRamAttack:
            mbAllowedVsStunnedTarget = false;
            muTargetMask = kTargetAny;
            break;
        case kMechActionMeleeStandard:
            mbAllowedVsStunnedTarget = false;
            break;
        case kMechActionHeal:
        case kMechActionTaunt:
        case kMechActionEyeBeam:
            muTargetMask = kTargetAny;
            break;
        // A mask of two bits admits either kind: the slam takes big Gorbo or Zeth, the stomp below
        // takes Zeth or other targets.
        case kMechActionEMPSlam:
            muTargetMask = kTargetBigGorbo | kTargetZeth;
            break;
        case kMechActionMeleeStomp:
            muTargetMask = kTargetZeth | kTargetOther;
            break;
        default:
            break;
    }
}

CParamBlockBehavior_MechAttack::CParamBlockBehavior_MechAttack()
{
    // Every record is built for its own number, so record i carries the limits of attack i.
    for (int i = 0; i < kMechActionCount; ++i)
        maActions[i] = SBossActionParams(static_cast<EMechAction>(i));
    // Plain units; the post step turns 42 and 64 into 1764 and 4096.
    for (SMechMovementParams& window : maMovement)
        window = SMechMovementParams{42.0f, 64.0f};
}

CParamBlockBehavior_MechAttack::~CParamBlockBehavior_MechAttack() = default;

B_Base* CParamBlockBehavior_MechAttack::MakeBehavior() const
{
    return new B_MechAttack(this);
}

uint32_t CParamBlockBehavior_MechAttack::_onPostStuff()
{
    // A failed base step leaves early, with the distances still unsquared.
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    if (result != 0)
        return result;
    for (SMechMovementParams& window : maMovement)
    {
        // Squares in place, so it may run only once per load: a second run would turn 1764 into
        // 3111696. The sign of a negative bound is lost.
        window.mfMinDistance *= window.mfMinDistance;
        window.mfMaxDistance *= window.mfMaxDistance;
    }
    for (int i = 0; i < kMechActionCount; ++i)
    {
        // The score hands this number to IsActionEnabled. The cooldown stays in seconds here;
        // CMechAction converts it to milliseconds.
        maActions[i].miAction = i;
        maActions[i].mfMinDistance *= maActions[i].mfMinDistance;
        maActions[i].mfMaxDistance *= maActions[i].mfMaxDistance;
    }
    return 0;
}

uint32_t CParamBlockBehavior_MechAttack::_onLink()
{
    _resolveReference(mpNavigationMesh, "Navigation Mesh");
    static const char* const kAreaLabels[kBattleAreas] = {"Mech Battle Area 1", "Mech Battle Area 2",
                                                          "Mech Battle Area 3", "Mech Battle Area 4"};
    for (unsigned int i = 0; i < kBattleAreas; ++i)
        _resolveReference(mapBattleAreas[i], kAreaLabels[i]);
    // The mesh is the one required reference: without it the link fails with all bits set, after
    // the areas have been resolved. A missing area does not fail the link.
    if (!mpNavigationMesh)
    {
        Qorv::Log::Warning("AI", "\"%s\" has no navigation mesh", GetName());
        return 0xFFFFFFFFu;
    }
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
namespace CParamBlockBehavior_MechAttackDetail {

// Adds up the start of the array, the whole records before this one and the field's place in its
// record: attack 2's cooldown lies two record sizes plus the offset of mfCooldown past maActions.
// The action must be below kMechActionCount.
constexpr size_t actionOffset(int action, size_t field)
{
    return offsetof(CParamBlockBehavior_MechAttack, maActions) + action * sizeof(SBossActionParams) + field;
}

} // namespace CParamBlockBehavior_MechAttackDetail

void CParamBlockBehavior_MechAttack::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_MechAttack;
    using W = SMechMovementParams;
    using CParamBlockBehavior_MechAttackDetail::actionOffset;
    // The windows sit in the order Gorbo, Zeth, Other, so each pair is one SMechMovementParams
    // further on; the battle areas are pointers in a row, hence the steps of sizeof(void*).
    // Reordering either array moves the data under other names.
    const Field head[] = {
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeFloat, "Gorbo Min Desired Distance", offsetof(P, maMovement) + offsetof(W, mfMinDistance)},
        {Qorv::kPropertyTypeFloat, "Gorbo Max Desired Distance", offsetof(P, maMovement) + offsetof(W, mfMaxDistance)},
        {Qorv::kPropertyTypeFloat, "Zeth Min Desired Distance",
         offsetof(P, maMovement) + sizeof(W) + offsetof(W, mfMinDistance)},
        {Qorv::kPropertyTypeFloat, "Zeth Max Desired Distance",
         offsetof(P, maMovement) + sizeof(W) + offsetof(W, mfMaxDistance)},
        {Qorv::kPropertyTypeFloat, "Other Min Desired Distance",
         offsetof(P, maMovement) + 2 * sizeof(W) + offsetof(W, mfMinDistance)},
        {Qorv::kPropertyTypeFloat, "Other Max Desired Distance",
         offsetof(P, maMovement) + 2 * sizeof(W) + offsetof(W, mfMaxDistance)},
        {Qorv::kPropertyTypeInstance, "Mech Battle Area 1", offsetof(P, mapBattleAreas),
         CMechBattleArea::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Mech Battle Area 2", offsetof(P, mapBattleAreas) + sizeof(void*),
         CMechBattleArea::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Mech Battle Area 3", offsetof(P, mapBattleAreas) + 2 * sizeof(void*),
         CMechBattleArea::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Mech Battle Area 4", offsetof(P, mapBattleAreas) + 3 * sizeof(void*),
         CMechBattleArea::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(head);
    // The rows of each attack, in the records' order.
    static const char* const kRows[kMechActionCount][4] = {
        {"Ram- Min Distance", "Ram- Max Distance", "Ram- Cooldown", "Ram- Probability"},
        {"Throw- Min Distance", "Throw- Max Distance", "Throw- Cooldown", "Throw- Probability"},
        {"EMP Slam- Min Distance", "EMP Slam- Max Distance", "EMP Slam- Cooldown", "EMP Slam- Probability"},
        {"StandardMelee- Min Distance", "StandardMelee- Max Distance", "StandardMelee- Cooldown",
         "StandardMelee- Probability"},
        {"Kick- Min Distance", "Kick- Max Distance", "Kick- Cooldown", "Kick- Probability"},
        {"Stomp- Min Distance", "Stomp- Max Distance", "Stomp- Cooldown", "Stomp- Probability"},
        {"Heal- Min Distance", "Heal- Max Distance", "Heal- Cooldown", "Heal- Probability"},
        {"Taunt- Min Distance", "Taunt- Max Distance", "Taunt- Cooldown", "Taunt- Probability"},
        {"EyeBeam- Min Distance", "EyeBeam- Max Distance", "EyeBeam- Cooldown", "EyeBeam- Probability"},
    };
    using A = SBossActionParams;
    for (int action = 0; action < kMechActionCount; ++action)
    {
        // Columns follow the label table: minimum, maximum, cooldown, probability. The rows are
        // rebuilt on each pass, while the labels live in a static table and outlast the loop.
        const Field rows[] = {
            {Qorv::kPropertyTypeFloat, kRows[action][0], actionOffset(action, offsetof(A, mfMinDistance))},
            {Qorv::kPropertyTypeFloat, kRows[action][1], actionOffset(action, offsetof(A, mfMaxDistance))},
            {Qorv::kPropertyTypeFloat, kRows[action][2], actionOffset(action, offsetof(A, mfCooldown))},
            {Qorv::kPropertyTypeFloat, kRows[action][3], actionOffset(action, offsetof(A, mfProbability))},
        };
        sPropertyList.AddNewProperties(rows);
    }
}
#pragma GCC diagnostic pop
