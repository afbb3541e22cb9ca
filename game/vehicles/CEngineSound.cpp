/*
 * Drives a vehicle's engine noise from two inputs read from its owner, speed and load. The
 * property list fills the archetype's tuning values; initialisation then creates a blender, an
 * emitter and one event per sample in use, and copies bands, envelope and noise settings into the
 * blender. Each update normalises and smooths the speed, turns the load into a volume, moves the
 * emitter to the owner and hands the result to the blender. The archetype must be set before
 * initialisation, and updates do nothing until an owner is set and the sound is playing.
 */
#include "game/vehicles/CEngineSound.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/SoundMgr.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CSoundBlender1D.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "game/vehicles/CEngineSoundOwner.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CEngineSoundArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CEngineSoundArchetype)
QORV_DEFINE_RUNTIME_CLASS(CEngineSound)
QORV_DEFINE_GETAS(CEngineSound, CNamedObject)

namespace {

// The unsigned form of -1; callers of the init chain treat any value other than 0 as failure.
constexpr uint32_t kInitFailed = 0xFFFFFFFFu;

// The editor's labels, which the property list keeps by address.
const char* const kSampleLabels[CEngineSoundArchetype::kNumSamples][7] = {
    {"01- Sound", "01- Off Low RPM", "01- Full On Low RPM", "01- Full On High RPM", "01- Off High RPM",
     "01- Sample Volume", "01- Sample Pitch"},
    {"02- Sound", "02- Off Low RPM", "02- Full On Low RPM", "02- Full On High RPM", "02- Off High RPM",
     "02- Sample Volume", "02- Sample Pitch"},
    {"03- Sound", "03- Off Low RPM", "03- Full On Low RPM", "03- Full On High RPM", "03- Off High RPM",
     "03- Sample Volume", "03- Sample Pitch"},
    {"04- Sound", "04- Off Low RPM", "04- Full On Low RPM", "04- Full On High RPM", "04- Off High RPM",
     "04- Sample Volume", "04- Sample Pitch"},
};
// One row per envelope point, in the order speed, volume, pitch; InitPropertyList picks the
// columns by index, so the order must match there.
const char* const kEnvelopeLabels[CEngineSoundArchetype::kNumEnvelopePoints][3] = {
    {"01- Envelope RPM", "01- Envelope Volume", "01- Envelope Pitch"},
    {"02- Envelope RPM", "02- Envelope Volume", "02- Envelope Pitch"},
    {"03- Envelope RPM", "03- Envelope Volume", "03- Envelope Pitch"},
    {"04- Envelope RPM", "04- Envelope Volume", "04- Envelope Pitch"},
};

} // namespace

// ---- archetype ----

// An empty range draws nothing: a sound that asks for no wobble leaves the
// local generator, which the AI shares, where it was.
float CEngineSoundArchetype::GetMasterPitch() const
{
    // Written as a negated comparison so that a NaN range also takes this branch, as do zero and
    // negative ones.
    if (!(mfMasterPitchRandomRange > 0.0f))
        return mfMasterPitch;
    return mfMasterPitch + gLclRandom.frand(mfMasterPitchRandomRange);
}

CGameObject* CEngineSoundArchetype::_makeObject()
{
    // Callers must accept null as a normal result: in quiet mode no engine sound exists at all.
    if (SoundManager::IsQuiet())
        return nullptr;
    return new CEngineSound();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CEngineSoundArchetype::InitPropertyList()
{
    using Qorv::FloatProperty;
    using T = CEngineSoundArchetype;
    Qorv::PropertyList& l = sPropertyList;
    // The lambda captures nothing and can still reach the list because sPropertyList is a static
    // member.
    auto floatAt = [](const char* name, size_t offset) {
        sPropertyList.AddNewProperty(FloatProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    floatAt("Pitch Damping", offsetof(T, mfPitchDamping));
    floatAt("Min RPM", offsetof(T, mfMinRPM));
    floatAt("Max RPM", offsetof(T, mfMaxRPM));
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Sound Priority", offsetof(T, miSoundPriority));
    // The number of categories is passed along with the property, so it follows the sound
    // manager's own count.
    l.AddNewEnumProperty("Sound Category", offsetof(T, miSoundCategory),
                         Qorv::PropertyValues::Count(SoundManager::kCategoryCount));
    floatAt("Master Volume", offsetof(T, mfMasterVolume));
    floatAt("Master Pitch", offsetof(T, mfMasterPitch));
    floatAt("Master Pitch Random Range", offsetof(T, mfMasterPitchRandomRange));
    floatAt("Falloff Min", offsetof(T, mfFalloffMin));
    floatAt("Falloff Max", offsetof(T, mfFalloffMax));
    floatAt("Noise Volume Rate", offsetof(T, mfNoiseVolumeRate));
    floatAt("Noise Volume Amp", offsetof(T, mfNoiseVolumeAmp));
    floatAt("Noise Pitch Rate", offsetof(T, mfNoisePitchRate));
    floatAt("Noise Pitch Amp", offsetof(T, mfNoisePitchAmp));
    floatAt("01- Contribution", offsetof(T, mfContribution));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "01- Multiply Type", offsetof(T, mbMultiplyType));
    floatAt("01- Min", offsetof(T, mfInputMin));
    floatAt("01- Max", offsetof(T, mfInputMax));
    floatAt("01- Clamp low", offsetof(T, mfClampLow));
    floatAt("01- Clamp high", offsetof(T, mfClampHigh));
    floatAt("01- Bias", offsetof(T, mfBias));
    floatAt("01- Damp 1", offsetof(T, mfDamp1));
    floatAt("01- Damp 2", offsetof(T, mfDamp2));
    floatAt("01- Damp 2 Weight", offsetof(T, mfDamp2Weight));
    floatAt("Effect Contribution", offsetof(T, mfEffectContribution));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Loaded Sound", offsetof(T, mbLoadedSound));
    floatAt("Load Min", offsetof(T, mfLoadMin));
    floatAt("Load Max", offsetof(T, mfLoadMax));
    floatAt("Load Volume Min", offsetof(T, mfLoadVolumeMin));
    floatAt("Load Volume Damping", offsetof(T, mfLoadVolumeDamping));
    floatAt("Attack Time (s)", offsetof(T, mfAttackTime));
    floatAt("Decay Time (s)", offsetof(T, mfDecayTime));
    floatAt("Sustain Time (s)", offsetof(T, mfSustainTime));
    floatAt("Release Time (s)", offsetof(T, mfReleaseTime));
    floatAt("Sustain Level", offsetof(T, mfSustainLevel));
    for (unsigned int i = 0; i < kNumSamples; ++i)
    {
        const char* const* label = kSampleLabels[i];
        // Offset of element i within the whole archetype; adding a member's offset inside the
        // struct gives the final address. Sample 3, for example, has i = 2 and starts two struct
        // sizes past maSamples.
        const size_t base = offsetof(T, maSamples) + i * sizeof(SSampleParams);
        l.AddNewAssetProperty(label[0], static_cast<unsigned int>(base + offsetof(SSampleParams, mpSound)), "SOUNDREF");
        floatAt(label[1], base + offsetof(SSampleParams, mfOffLowRPM));
        floatAt(label[2], base + offsetof(SSampleParams, mfFullOnLowRPM));
        floatAt(label[3], base + offsetof(SSampleParams, mfFullOnHighRPM));
        floatAt(label[4], base + offsetof(SSampleParams, mfOffHighRPM));
        floatAt(label[5], base + offsetof(SSampleParams, mfVolume));
        floatAt(label[6], base + offsetof(SSampleParams, mfPitch));
    }
    for (unsigned int i = 0; i < kNumEnvelopePoints; ++i)
    {
        const size_t base = offsetof(T, maEnvelope) + i * sizeof(SEnvelopePoint);
        floatAt(kEnvelopeLabels[i][0], base + offsetof(SEnvelopePoint, mfRPM));
        floatAt(kEnvelopeLabels[i][1], base + offsetof(SEnvelopePoint, mfVolume));
        floatAt(kEnvelopeLabels[i][2], base + offsetof(SEnvelopePoint, mfPitch));
    }
    if (!l.AllAdded())
        Qorv::Log::Warning("CEngineSoundArchetype", "a property type is not registered or a name repeats; not all "
                                                    "properties are read");
}
#pragma GCC diagnostic pop

// ---- engine sound ----

CEngineSound::~CEngineSound()
{
    // The order matters: Stop works through the blender, and the blender holds plain pointers to
    // the events, so it is stopped, then deleted, and only then are the events freed.
    Stop();
    delete mpBlender;
    mpBlender = nullptr;
    // While the sound manager resets, the engine releases every event itself.
    const bool freeEvents = !SoundManager::IsResetting() && Qorv::Sound::SoundMgr::IsInitialized();
    for (Sample& sample : maSamples)
    {
        if (sample.mpEvent && freeEvents)
            Qorv::Sound::SoundMgr::EventFree(sample.mpEvent);
        sample.mpEvent = nullptr;
    }
    // The emitter goes last because the events were allocated on it. When the engine is resetting
    // or not initialised, neither events nor emitter are touched and only the references are
    // dropped.
    if (Qorv::Sound::Emitter* emitter = GetEmitter(); emitter && freeEvents)
    {
        // An active emitter refuses to go; its events are gone by now.
        emitter->SetStatus(Qorv::Sound::kEmitterAllocated);
        emitter->Destroy();
    }
    muEmitter = Qorv::Sound::kNoEmitter;
}

void CEngineSound::SetArchetype(CObjectArchetype& archetype)
{
    // An archetype of another class leaves null here, which makes _onInit fail and Update return
    // early.
    mpArchetype = static_cast<CEngineSoundArchetype*>(archetype.GetAs(&CEngineSoundArchetype::s_ClassInfo));
}

Qorv::Sound::Emitter* CEngineSound::GetEmitter() const
{
    // The emitter is kept as a handle and looked up on each use, so callers check for null instead
    // of holding on to a pointer.
    return muEmitter == Qorv::Sound::kNoEmitter ? nullptr : Qorv::Sound::Emitter::GetEmitter(muEmitter);
}

uint32_t CEngineSound::_onInit()
{
    // The base class goes first and its error code is passed on unchanged. On a later failure,
    // whatever was already created stays in the members and the destructor releases it.
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    if (!mpArchetype)
        return kInitFailed;
    const CEngineSoundArchetype& a = *mpArchetype;
    // Copied once, so a later change to the archetype's master volume does not reach this sound,
    // whereas the input, load and smoothing values are read from the archetype on every update.
    mfMasterVolume = a.mfMasterVolume;

    // The nothrow form makes an allocation failure come back as null, so it can be reported as a
    // failed init like the others.
    mpBlender = new (std::nothrow) CSoundBlender1D();
    if (!mpBlender)
        return kInitFailed;
    // Must come before the sample loop, since _setupSample attaches each event to this emitter.
    muEmitter = Qorv::Sound::Emitter::EmitterAllocateShared();
    Qorv::Sound::Emitter* emitter = GetEmitter();
    if (!emitter)
    {
        Qorv::Log::Warning("CEngineSound", "%s: no emitter is free", GetName());
        return kInitFailed;
    }
    emitter->SetFalloff(a.mfFalloffMin, a.mfFalloffMax);
    emitter->SetStatus(Qorv::Sound::kEmitterActive);

    for (unsigned int i = 0; i < CEngineSoundArchetype::kNumSamples; ++i)
    {
        const CEngineSoundArchetype::SSampleParams& params = a.maSamples[i];
        // Sample i of the archetype is always entry i in the blender's arrays; closing the gaps
        // would pair bands with the wrong events.
        if (!params.mpSound)
            continue; // the slot keeps its place
        if (!_setupSample(i))
        {
            Qorv::Log::Warning("CEngineSound", "%s: no sample event is free for sample %u", GetName(), i + 1);
            return kInitFailed;
        }
        // The blender only borrows the event; maSamples owns it and the destructor frees it from
        // there.
        mpBlender->mapEvents[i] = maSamples[i].mpEvent;
        // The corners of a trapezoid over engine speed: silent at the outer two, full between the
        // inner two. With 1000, 2000, 4000 and 5000 the sample is at full level from 2000 to 4000
        // and fades out on either side.
        const float points[4] = {params.mfOffLowRPM, params.mfFullOnLowRPM, params.mfFullOnHighRPM,
                                 params.mfOffHighRPM};
        for (int p = 0; p < 4; ++p)
        {
            mpBlender->mafBands[i][p] = points[p];
            mpBlender->ValidateValues(static_cast<int>(i));
        }
        mpBlender->mafVolume[i] = params.mfVolume;
        mpBlender->mafPitch[i] = params.mfPitch;
    }

    mpBlender->mfVolumeNoiseRate = a.mfNoiseVolumeRate;
    mpBlender->mfVolumeNoiseAmplitude = a.mfNoiseVolumeAmp;
    mpBlender->mfPitchNoiseRate = a.mfNoisePitchRate;
    mpBlender->mfPitchNoiseAmplitude = a.mfNoisePitchAmp;
    mpBlender->SetDamping(a.mfPitchDamping);
    for (unsigned int k = 0; k < CEngineSoundArchetype::kNumEnvelopePoints; ++k)
    {
        mpBlender->mafControlKeys[k] = a.maEnvelope[k].mfRPM;
        mpBlender->mafMasterVolume[k] = a.maEnvelope[k].mfVolume;
        mpBlender->mafMasterPitch[k] = a.maEnvelope[k].mfPitch;
    }
    mpBlender->ConfigurationComplete();
    // The random part is drawn once per sound here, so two vehicles sharing an archetype can
    // differ in pitch while each keeps its own for life.
    mpBlender->mfPitchScale = a.GetMasterPitch();
    mpBlender->SetMasterVolume(a.mfMasterVolume);
    return 0;
}

// Needs an archetype, a sound reference in this slot and the emitter already allocated; the first
// two are not checked here.
bool CEngineSound::_setupSample(unsigned int slot)
{
    const CEngineSoundArchetype& a = *mpArchetype;
    const SoundRefHandler::SoundRefInfo* reference = a.maSamples[slot].mpSound;
    Sample& sample = maSamples[slot];
    sample.mpBank = SoundManager::GetBankPointer(reference->muBankSlot);
    sample.muSampleIndex = reference->muSampleIndex;
    Qorv::Sound::Event* event = Qorv::Sound::SoundMgr::EventSFXAllocate(static_cast<uint8_t>(a.miSoundCategory),
                                                                        a.GetEventFlags(), GetEmitter());
    // mpEvent is still null at this point, so the destructor skips the slot.
    if (!event)
        return false;
    sample.mpEvent = static_cast<Qorv::Sound::EventSFX*>(event);
    sample.mpEvent->SetSample(sample.mpBank, sample.muSampleIndex);
    sample.mpEvent->SetADSR(a.mfAttackTime, a.mfDecayTime, a.mfSustainTime, a.mfReleaseTime, a.mfSustainLevel);
    sample.mpEvent->muPriority = static_cast<uint32_t>(a.miSoundPriority);
    return true;
}

void CEngineSound::Play()
{
    // Without a blender the playing flag stays false, which also keeps Update idle.
    if (mbPlaying || !mpBlender)
        return;
    mbPlaying = true;
    mpBlender->Play();
}

void CEngineSound::Stop()
{
    if (!mbPlaying)
        return;
    // The smoothed speed and load values are left alone, so a sound that is played again carries
    // on from where they stood.
    mbPlaying = false;
    if (mpBlender)
        mpBlender->Stop();
}

void CEngineSound::Update(float dt)
{
    if (!SoundManager::IsInitialized() || !mbPlaying || !mpOwner || !mpArchetype || !mpBlender)
        return;
    const CEngineSoundArchetype& a = *mpArchetype;

    const float x = mpOwner->GetEngineSoundRPM();
    // Maps the input range to 0..1: with a minimum of 1000 and a maximum of 5000, an input of 3000
    // gives 0.5. If both limits are equal, an input off that value gives an infinity, which the
    // clamps below bring back to a limit.
    float t = (x - a.mfInputMin) / (a.mfInputMax - a.mfInputMin);
    if (std::isnan(t)) // "01- Min" equal to "01- Max" with the input right on it
        t = 0.0f;
    if (t > a.mfClampHigh)
        t = a.mfClampHigh;
    if (t < a.mfClampLow)
        t = a.mfClampLow;
    // The bias is added after the clamps, so t may leave the clamped range: a high clamp of 1 and
    // a bias of 0.2 allow 1.2.
    t += a.mfBias;
    // Two low-pass filters run side by side on the same input; a damping near 1 reacts slowly.
    // From 0 with t = 1 and a damping of 0.9, the value goes to 0.1, then 0.19. The time step
    // plays no part, so the response depends on the number of updates, not on elapsed time.
    mfSmoothed1 = mfSmoothed1 * a.mfDamp1 + t * (1.0f - a.mfDamp1);
    mfSmoothed2 = mfSmoothed2 * a.mfDamp2 + t * (1.0f - a.mfDamp2);
    // A weight of 0 uses only the first filter, 1 only the second, and 0.25 takes three quarters
    // of the first.
    const float mixed = mfSmoothed1 * (1.0f - a.mfDamp2Weight) + mfSmoothed2 * a.mfDamp2Weight;

    // The one contribution acts on a start of 0, so a multiplying one always gives 0.
    float rpm = 0.0f;
    if (!a.mbMultiplyType)
        rpm += a.mfContribution * mixed;
    // The minimum is applied last, so it wins if the two limits ever cross.
    if (rpm > a.mfMaxRPM)
        rpm = a.mfMaxRPM;
    if (rpm < a.mfMinRPM)
        rpm = a.mfMinRPM;
    mfRPM = rpm;

    float y = mpOwner->GetEngineSoundLoad();
    // For a sound meant for the unloaded engine the load is mirrored: with a load maximum of 1, a
    // load of 0.2 becomes 0.8, so the sound grows as the load drops.
    if (!a.mbLoadedSound)
        y = a.mfLoadMax - y;
    float l = (y - a.mfLoadMin) / (a.mfLoadMax - a.mfLoadMin);
    if (std::isnan(l)) // "Load Min" equal to "Load Max" with the load right on it
        l = 0.0f;
    if (l > 1.0f)
        l = 1.0f;
    if (l < 0.0f)
        l = 0.0f;
    // The next tick damps from this mapped value, not from the raw share.
    mfLoadVolume = a.mfLoadVolumeMin + (1.0f - a.mfLoadVolumeMin) *
                                           (a.mfLoadVolumeDamping * mfLoadVolume + (1.0f - a.mfLoadVolumeDamping) * l);
    // For example, a volume minimum of 0.4, a damping of 0.5, a previous value of 0.4 and l = 1
    // give 0.4 + 0.6 * (0.2 + 0.5) = 0.82, which the master volume then scales.
    mpBlender->mfVolumeScale = mfLoadVolume * mfMasterVolume;
    if (Qorv::Sound::Emitter* emitter = GetEmitter())
        emitter->mPosition = mpOwner->GetEngineSoundPos();
    // Runs last, so the blender works with this tick's volume and emitter position. It is the only
    // step here that uses dt.
    mpBlender->Update(mfRPM, dt);
}
