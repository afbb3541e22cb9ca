/*
 * Walks the linked list of class infos that PropertyObjectFactory holds when the test runs and
 * compares it with a fixed list of names. The walk copies each name into a multiset, which keeps
 * repeats, and both later checks are counts in that multiset: one over what was found, to catch
 * doubles, and one over what was expected, to catch gaps. A class found but not expected passes as
 * long as its name is short enough and unique, so kPlaceableClasses is a lower bound and not the
 * full registry.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/property/PropertyObjectFactory.h"

using namespace Qorv;

namespace {

// Every framework class that level data may name. The framework library is
// linked whole, so each of these registers itself before main even though
// nothing refers to it; add a class here when it becomes placeable.
const std::vector<std::string> kPlaceableClasses = {"CStringTable",
                                                    "CGameObject",
                                                    "CLocator",
                                                    "CGameModeNull",
                                                    "CObGroup",
                                                    "CLuaScript",
                                                    "CLuaScriptModule",
                                                    "CLobbyView",
                                                    "CScriptMenu",
                                                    "CConversation",
                                                    "CConversationGroup",
                                                    "CConversationPicker",
                                                    "CConversationManagerParams",
                                                    "CTextWindow",
                                                    "CSplineFollow",
                                                    "CLocatableBundle",
                                                    "CLocatableBundleArchetype",
                                                    "CVisualObject",
                                                    "CMeshArchetype",
                                                    "CAnimObjectArchetype",
                                                    "CCutscene",
                                                    "COrientedBox",
                                                    "CAssetAttachment",
                                                    "CPhysicsParams",
                                                    "CTriggerZone",
                                                    "CTriggerZoneArchetype",
                                                    "CDecoration",
                                                    "CDecorationAnimated",
                                                    "CDecorationArchetype",
                                                    "CBasePickup",
                                                    "CBasePickupArchetype",
                                                    "CPadSimple",
                                                    "CCameraShake",
                                                    "CParamBlockCameraBoom",
                                                    "CDSPEffectParams",
                                                    "CHudElement",
                                                    "CHudFlashingParams",
                                                    "CHudSprite",
                                                    "CHudText",
                                                    "CHudMeter",
                                                    "CHudTimer",
                                                    "CHudTimedisplay",
                                                    "CHudSwitch",
                                                    "CHudMultiSwitch",
                                                    "CSimpleEffectArchetype",
                                                    "CSimpleParticleArchetype"};

TEST(PlaceableClassesTest, EveryPlaceableClassIsRegisteredOnceUnderAFileSizedName)
{
    // A plain set would swallow a second registration of the same name. Here a class registered
    // twice leaves two entries, so count() gives 2 and the check for 1 fails.
    std::multiset<std::string> registered;
    for (auto* info = PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
    {
        // 31 characters is the longest name that passes, which leaves room for the terminating
        // zero in 32 bytes. CConversationManagerParams, the longest in the list above, has 26.
        // EXPECT lets the walk go on after a long name, so one run reports them all.
        EXPECT_LT(std::strlen(info->GetName()), 32u) << info->GetName();
        registered.insert(info->GetName());
        std::printf("registered class: %s\n", info->GetName());
    }
    // A doubled name is visited once per entry, so two registrations report two failures.
    for (const std::string& name : registered)
        EXPECT_EQ(registered.count(name), 1u) << name;
    // A missing class counts 0. A doubled one counts 2 and fails here as well, after the loop
    // above has reported it by name.
    for (const std::string& name : kPlaceableClasses)
        EXPECT_EQ(registered.count(name), 1u) << name << " is not registered";
}

} // namespace
