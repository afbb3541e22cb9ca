/*
 * Checks a fixed list of class names against the linked list of classes that the property object
 * factory holds. For each name the whole list is walked and the matching entries are counted, and
 * the count has to be exactly one. Zero means that the class is not registered in this program,
 * and two or more that its name is taken more than once. The check goes one way: a registered
 * class that is not named here is not noticed. It only reads the shared list and creates no
 * objects, so it depends on no set-up and on no order among the names.
 */
#include "engine/core/property/PropertyObjectFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The game's own placeable classes register beside the framework's, once each.
TEST(GamePlaceableClasses, AreRegisteredOnce)
{
    // The names are compared as text with the registered ones, so the spelling and case have to
    // match exactly, as in "CParamBlockAI_Base". The order of the list has no effect on the
    // result. A class that is renamed has to be renamed here too, or its count drops to 0. Each
    // entry is copied into a std::string, which makes the comparison below one of characters and
    // not of pointers.
    for (const std::string name : {"CGameModeMain",
                                   "CScriptedBody",
                                   "CGameModeNull",
                                   "CParamBlockProp",
                                   "CParamBlockAirDrone",
                                   "CInteractableLocator",
                                   "CEngineSoundArchetype",
                                   "CHoloPlosk",
                                   "CParamBlockCameraPlayer",
                                   "CParamBlockCameraTransition",
                                   "CParamBlockZeth",
                                   "CWiiBrainBattleParams",
                                   "CWiiBrainBattleParamsPerHud",
                                   "CMindBulletArchetype",
                                   "CSimpleProjectileArchetype",
                                   "CParamBlockSimpleProjectileFX",
                                   "CAnimObjectZethArchetype",
                                   "CParamBlockWeaponDisintegrator",
                                   "CAmmoManager",
                                   "CPickupObjectArchetype",
                                   "CPickupBrainArchetype",
                                   "CPickupObject",
                                   "CParamBlockWeaponShrinkRay",
                                   "CParamBlockWeaponGenericGun",
                                   "CParamBlockTurretLauncher",
                                   "CParamBlockLaserSystem",
                                   "CCarArchetype",
                                   "CParamBlockAICar",
                                   "CParamBlockAICarArmed",
                                   "CParamBlockAITank",
                                   "CAIArchetype",
                                   "CParamBlockUfo",
                                   "CParamBlockCameraUfo",
                                   "CAnimObjectUfoArchetype",
                                   "CAnimObjectUfoPilotArchetype",
                                   "CParamBlockGorbo",
                                   "CZethUFOEntryMenu",
                                   "CAnimObjectUfoWeaponArchetype",
                                   "CParamBlockWeaponAbductionRay",
                                   "CParamBlockAI_Base",
                                   "CParamBlockAIHuman",
                                   "CParamBlockAISounds",
                                   "CParamBlockHumanSounds",
                                   "CParamBlockBehavior",
                                   "CParamBlockBehavior_Base",
                                   "CParamBlockBehavior_Random",
                                   "CParamBlockBehavior_Wander",
                                   "CHypnosisBehaviors",
                                   "CParamBlockWeaponFireBeam",
                                   "CParamBlockWeaponHeatBeamEyes",
                                   "CParamBlockWeaponSplitter",
                                   "CParamBlockWeaponElectroCone",
                                   "CWaypoint",
                                   "CJumpWaypoint",
                                   "CNavigationMesh",
                                   "CParamBlockBehavior_Travel",
                                   "CParamBlockBehavior_Follow",
                                   "CParamBlockBehavior_Guard",
                                   "CParamBlockBehavior_Combat",
                                   "CHeatManager",
                                   "CAnimObjectAIArchetype",
                                   "CAnimObjectMechArchetype",
                                   "CParamBlockAIMech",
                                   "CMapID",
                                   "CMissionSpec",
                                   "CStoryMissionSpec",
                                   "CSideMissionSpec",
                                   "CMPMissionSpec",
                                   "CMissionSequence",
                                   "CMissionTrigger",
                                   "CObjectiveManager",
                                   "CMissionReport",
                                   "CFadeBackTextWindow",
                                   "CSpawnPoint",
                                   "CSpawnArea",
                                   "CSpawnNavSnap",
                                   "CSpawnAreaUnion",
                                   "CAISpawnSet",
                                   "CLocatorSpawnAI",
                                   "CAISpawnController",
                                   "CLocatorAI",
                                   "CPlacedAI",
                                   "CSpawnGroup",
                                   "CParamBlockBehavior_Distraction",
                                   "CParamBlockBehavior_Idle",
                                   "CParamBlockBehavior_Null",
                                   "CParamBlockBehavior_Interact",
                                   "CParamBlockBehavior_Zombie"})
    {
        // Starts again at 0 for each name, so one class's entries do not count towards the next.
        int count = 0;
        // The walk goes on to the null at the end of the list instead of stopping at the first
        // match, because a second entry of the same name is one of the faults looked for. Each
        // comparison adds 1 when the names are equal and 0 when not. An empty list runs the body
        // zero times, and the check below then fails for the name.
        for (auto* info = Qorv::PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
            count += name == info->GetName();
        // A non-fatal check, so one run reports all the names that are missing or doubled. The
        // name is printed because the count alone would not tell which class it was.
        EXPECT_EQ(1, count) << name;
    }
}

} // namespace
