/*
 * Registers two kinds of rumble data as placeable classes, ties their fields to labelled
 * properties and refuses unusable blocks after they are read. Each InitPropertyList() pairs a
 * label with a byte offset in the object, and _onPostStuff() then judges the values found there.
 * Both classes share kEnvelopeFields for the envelope's labels and audible() for the lower limit.
 * A sequence applies that limit phase by phase in IsValid(), which needs no stream.
 */
#include "game/state/CVibration.h"

#include <cstddef>
#include <string>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

using Qorv::Controls::ADSR;

QORV_REGISTER_PLACEABLE(CVibration, CNamedObject)
QORV_SHARED_DEFINITION(CVibration)
QORV_REGISTER_PROPERTY_LIST(CVibration)
QORV_REGISTER_PLACEABLE(CVibrationSequence, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CVibrationSequence)

CVibration::~CVibration() = default;
CVibrationSequence::~CVibrationSequence() = default;

// Adds four durations and one level, so the result is a rough measure and not a length of time. An
// envelope with a sustain level of 0.5 and no durations sums to 0.5 and passes the 0.01 limit.
float CVibration::EnvelopeSum(const ADSR& envelope)
{
    return envelope.mfAttack + envelope.mfDecay + envelope.mfSustainLevel + envelope.mfSustainTime + envelope.mfRelease;
}

namespace {

// A sum that is NaN fails too: the comparison is written to refuse it.
bool audible(const ADSR& envelope)
{
    return CVibration::EnvelopeSum(envelope) >= CVibration::kLeastEnvelopeSum;
}

struct SEnvelopeField
{
    const char* mpLabel;
    size_t muOffset;
};

// CVibrationSequence::InitPropertyList() walks these rows by index, 0 to 4, so a row added or
// removed here means changing its loops and label slots as well.
const SEnvelopeField kEnvelopeFields[] = {
    {"Attack Duration", offsetof(ADSR, mfAttack)},     {"Decay Duration", offsetof(ADSR, mfDecay)},
    {"Sustain Level", offsetof(ADSR, mfSustainLevel)}, {"Sustain Duration", offsetof(ADSR, mfSustainTime)},
    {"Release Duration", offsetof(ADSR, mfRelease)},
};

} // namespace

uint32_t CVibration::_onPostStuff()
{
    // The base class goes first, and its non-zero result is passed on before the envelope is
    // looked at.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    if (!audible(mEnvelope))
    {
        Qorv::Log::Warning("CVibration", "%s: the envelope sums below %.2f; not loaded", GetName(),
                           double(kLeastEnvelopeSum));
        return 1;
    }
    return 0;
}

bool CVibrationSequence::IsValid() const
{
    const SPhase& leading = maPhases[kLeading];
    const SPhase& sustained = maPhases[kSustained];
    const SPhase& trailing = maPhases[kTrailing];
    // A loop count of 0 or less means the phase is not played, so its envelope may be empty. The
    // same holds for the trailing phase.
    if (leading.miLoopCount > 0 && !audible(leading.mEnvelope))
        return false;
    // The sustained phase is required. A default-constructed sequence has all loop counts at 0 and
    // is therefore invalid.
    if (sustained.miLoopCount <= 0 || !audible(sustained.mEnvelope))
        return false;
    if (trailing.miLoopCount > 0 && !audible(trailing.mEnvelope))
        return false;
    return true;
}

uint32_t CVibrationSequence::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    if (!IsValid())
    {
        Qorv::Log::Warning("CVibrationSequence",
                           "%s: no sustained phase, or a phase that plays sums below %.2f; not loaded", GetName(),
                           double(CVibration::kLeastEnvelopeSum));
        return 1;
    }
    return 0;
}

// The classes have virtual functions but no virtual base: their field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CVibration::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Priority", offsetof(CVibration, miPriority));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Level", offsetof(CVibration, mfLevel));
    // The envelope is a nested struct, so each offset is that of mEnvelope plus that of the field
    // inside ADSR.
    for (const SEnvelopeField& field : kEnvelopeFields)
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, field.mpLabel,
                                     static_cast<unsigned int>(offsetof(CVibration, mEnvelope) + field.muOffset));
}

void CVibrationSequence::InitPropertyList()
{
    // The labels must outlive the list: it keeps the pointers.
    static std::string sLabels[kPhaseCount][8];
    static const char* const kPhaseNames[kPhaseCount] = {"Leading", "Sustained", "Trailing"};
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Priority", offsetof(CVibrationSequence, miPriority));
    for (int p = 0; p < kPhaseCount; ++p)
    {
        // Start of phase p within the object: for Trailing, p is 2 and two whole SPhase sizes are
        // added to the start of maPhases.
        const size_t phase = offsetof(CVibrationSequence, maPhases) + sizeof(SPhase) * static_cast<size_t>(p);
        // The prefix keeps the names apart, since the phases share their field labels: "Leading
        // Attack Duration" against "Trailing Attack Duration".
        const std::string prefix = std::string(kPhaseNames[p]) + " ";
        std::string* labels = sLabels[p];
        // Slot 0 is the loop count, 1 the level, 2 to 6 the envelope and 7 the delay, which makes
        // the 8 strings of a row.
        labels[0] = prefix + "Loop Count";
        labels[1] = prefix + "Level";
        for (int f = 0; f < 5; ++f)
            labels[2 + f] = prefix + kEnvelopeFields[f].mpLabel;
        labels[7] = prefix + "Delay";
        // The phase's strings are all filled in before the first c_str() is handed over. Assigning
        // to one afterwards could move its characters and leave the list with a dangling pointer.
        sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, labels[0].c_str(),
                                     static_cast<unsigned int>(phase + offsetof(SPhase, miLoopCount)));
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, labels[1].c_str(),
                                     static_cast<unsigned int>(phase + offsetof(SPhase, mfLevel)));
        for (int f = 0; f < 5; ++f)
            sPropertyList.AddNewProperty(
                Qorv::FloatProperty::kTypeId, labels[2 + f].c_str(),
                static_cast<unsigned int>(phase + offsetof(SPhase, mEnvelope) + kEnvelopeFields[f].muOffset));
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, labels[7].c_str(),
                                     static_cast<unsigned int>(phase + offsetof(SPhase, mfDelay)));
    }
    // The single calls are not checked, so this one test covers them all. A failure only warns,
    // and the class carries on with the properties that were added.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CVibrationSequence", "a property type is not registered or a name repeats; not all "
                                                 "properties are read");
}
#pragma GCC diagnostic pop
