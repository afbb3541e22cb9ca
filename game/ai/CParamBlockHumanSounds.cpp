/*
 * Binds an AI human's voice records to named properties and fills in the melee record when it has
 * no sound. A label table in voice order is walked by InitPropertyList, which ties each label to a
 * byte offset inside maVoices, so values read for a property land straight in the right record.
 * Once those values are in, _onLink links the base class and then settles the melee fallback. The
 * table and the EVoice enum share one index, so a change to one must be made to the other at the
 * same position.
 */
#include "game/ai/CParamBlockHumanSounds.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

QORV_REGISTER_PLACEABLE(CParamBlockAISounds, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockAISounds)
QORV_REGISTER_PLACEABLE(CParamBlockHumanSounds, CParamBlockAISounds)
QORV_REGISTER_PROPERTY_LIST(CParamBlockHumanSounds)

CParamBlockAISounds::~CParamBlockAISounds() = default;

namespace {

// Each row holds the property names of one SVoiceSoundData record. SetObjectClass finds a property
// again by its label, so a label must not occur twice in the list.
struct SVoiceLabels
{
    const char* mpSound;
    const char* mpStream;
    const char* mpChance;
    const char* mpMinDelay; // null: the delays are not listed
    // Read only after mpMinDelay has been found non-null, so a row gives both delays or neither.
    const char* mpMaxDelay;
};

// In voice order; the brain-battle loss row is labelled irregularly.
constexpr SVoiceLabels kVoiceLabels[CParamBlockHumanSounds::kVoiceCount] = {
    {"Zapped Sound Arch", "Zapped Sound Random Stream", "Zapped Voice Chance", nullptr, nullptr},
    {"Run Scream Sound Arch", "Run Scream Random Stream", "Run Scream Chance", "Run Scream Min Delay",
     "Run Scream Max Delay"},
    {"Aggro Yell Sound Arch", "Aggro Yell Random Stream", "Aggro Yell Chance", nullptr, nullptr},
    {"Deep Probed Sound Arch", "Deep Probed Random Stream", "Deep Probed Chance", nullptr, nullptr},
    {"Body Snatched Sound Arch", "Body Snatched Random Stream", "Body Snatched Chance", nullptr, nullptr},
    {"Body Snatch Release Sound Arch", "Body Snatch Release Random Stream", "Body Snatch Release Chance", nullptr,
     nullptr},
    {"Investigate Sound Arch", "Investigate Random Stream", "Investigate Chance", "Investigate Min Delay",
     "Investigate Max Delay"},
    {"Surprised Sound Arch", "Surprised Random Stream", "Surprised Chance", nullptr, nullptr},
    {"PK Held Sound Arch", "PK Held Random Stream", "PK Held Chance", "PK Held Min Delay", "PK Held Max Delay"},
    {"PK Toss Sound Arch", "PK Toss Random Stream", "PK Toss Chance", nullptr, nullptr},
    {"PK Push Sound Arch", "PK Push Random Stream", "PK Push Chance", nullptr, nullptr},
    {"Brain Battle Sound Arch", "Brain Battle Random Stream", "Brain Battle Chance", nullptr, nullptr},
    {"Brain Battle Zeth Lost", "Brain Battle Zeth Lost Stream", "Brain Battle Zeth Lost Chance", nullptr, nullptr},
    {"Distraction Sound Arch", "Distraction Random Stream", "Distraction Chance", "Distraction Min Delay",
     "Distraction Max Delay"},
    {"Distracted Sound Arch", "Distracted Random Stream", "Distracted Chance", nullptr, nullptr},
    {"Wandering Sound Arch", "Wandering Random Stream", "Wandering Chance", "Wandering Min Delay",
     "Wandering Max Delay"},
    {"Attacking Sound Arch", "Attacking Random Stream", "Attacking Chance", "Attacking Min Delay",
     "Attacking Max Delay"},
    {"Running Sound Arch", "Running Random Stream", "Running Chance", "Running Min Delay", "Running Max Delay"},
    {"Shrink Sound Arch", "Shrink Random Stream", "Shrink Chance", nullptr, nullptr},
    {"Taunt Sound Arch", "Taunt Random Stream", "Taunt Chance", nullptr, nullptr},
    {"Melee Sound Arch", "Melee Random Stream", "Melee Chance", nullptr, nullptr},
};

} // namespace

CParamBlockHumanSounds::CParamBlockHumanSounds() = default;

CParamBlockHumanSounds::~CParamBlockHumanSounds() = default;

// A base failure is passed on unchanged and leaves the voices as they were read.
uint32_t CParamBlockHumanSounds::_onLink()
{
    const uint32_t result = CParamBlockAISounds::_onLink();
    if (result != 0)
        return result;
    // Only the sound is tested, and the whole record is then replaced. With no melee sound, a
    // Melee Chance of 80 and an Attacking Chance of 30, melee ends up at 30, and a melee stream
    // set on its own is lost. The copy also brings the attacking delays, which the melee row does
    // not list. It is a copy by value, so later changes to the attacking record do not reach
    // melee.
    if (!maVoices[kMelee].mpSoundArch)
        maVoices[kMelee] = maVoices[kAttacking];
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Adds three properties per voice and two more for the voices with delays: 21 times 3 plus 7 times
// 2 makes 77.
void CParamBlockHumanSounds::InitPropertyList()
{
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    for (int voice = 0; voice < kVoiceCount; ++voice)
    {
        // Offsets are counted from the start of the object. With 8-byte pointers and 4-byte floats
        // a record takes 32 bytes, so kInvestigate, index 6, starts 192 bytes into maVoices and
        // its mfChance lies at 208.
        const size_t at = offsetof(CParamBlockHumanSounds, maVoices) + voice * sizeof(SVoiceSoundData);
        // A row left out of the table would still compile and give null labels here, because the
        // array size is fixed by kVoiceCount.
        const SVoiceLabels& labels = kVoiceLabels[voice];
        l.AddNewProperty(InstanceProperty::kTypeId, labels.mpSound,
                         static_cast<unsigned int>(at + offsetof(SVoiceSoundData, mpSoundArch)));
        l.AddNewProperty(InstanceProperty::kTypeId, labels.mpStream,
                         static_cast<unsigned int>(at + offsetof(SVoiceSoundData, mpRandomStream)));
        // The actor plays them as these classes: the linker drops an object of another.
        InstanceProperty::SetObjectClass(l, labels.mpSound, "CSoundArchetype");
        InstanceProperty::SetObjectClass(l, labels.mpStream, "CAudioRandomStream");
        l.AddNewProperty(Qorv::FloatProperty::kTypeId, labels.mpChance,
                         static_cast<unsigned int>(at + offsetof(SVoiceSoundData, mfChance)));
        // Voices without delay labels get no delay properties and keep the defaults of 0 and 10
        // seconds from SVoiceSoundData.
        if (!labels.mpMinDelay)
            continue;
        l.AddNewProperty(Qorv::FloatProperty::kTypeId, labels.mpMinDelay,
                         static_cast<unsigned int>(at + offsetof(SVoiceSoundData, mfMinDelay)));
        l.AddNewProperty(Qorv::FloatProperty::kTypeId, labels.mpMaxDelay,
                         static_cast<unsigned int>(at + offsetof(SVoiceSoundData, mfMaxDelay)));
    }
}
#pragma GCC diagnostic pop
