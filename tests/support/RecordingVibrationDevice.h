#pragma once
// Stands in for a player's vibration device: it records every request (a
// sequence is copied up to its terminating entry) and plays back the status
// and priority a test sets, so priority rules can be checked without the
// rumble thread.
#include "game/state/ProtoControls.h"

#include <string>
#include <vector>

namespace QorvTest {

class RecordingVibrationDevice : public CRumbleOutput
{
public:
    struct Call
    {
        std::string mKind; // "Vibrate", "OneShot", "Sequence", "Clear", "Enable"
        float mfLevel = 0.0f;
        unsigned muPriority = 0;
        Qorv::Controls::ADSR mEnvelope;
        std::vector<Entry> mEntries; // up to (not with) the entry that ends the sequence
        const Entry* mpFirst = nullptr;
        bool mbOn = false;
    };

    // Installs itself as the player's output; the destructor puts the device back.
    explicit RecordingVibrationDevice(int player) : miPlayer(player) { ProtoControls::SetRumbleOutput(player, this); }
    ~RecordingVibrationDevice() override { ProtoControls::SetRumbleOutput(miPlayer, nullptr); }
    RecordingVibrationDevice(const RecordingVibrationDevice&) = delete;
    RecordingVibrationDevice& operator=(const RecordingVibrationDevice&) = delete;

    // What the device reports: playing (status 4) at a priority, or idle.
    void SetPlaying(unsigned priority)
    {
        miStatus = Qorv::Controls::VibrationDevice::kVibrating;
        muPriority = priority;
    }
    void SetIdle() { miStatus = Qorv::Controls::VibrationDevice::kIdle; }

    int GetStatus() const override { return miStatus; }
    unsigned GetPriority() const override { return muPriority; }
    void Vibrate(float level, unsigned priority) override
    {
        Call call;
        call.mKind = "Vibrate";
        call.mfLevel = level;
        call.muPriority = priority;
        mCalls.push_back(call);
    }
    void OneShot(float level, const Qorv::Controls::ADSR& envelope, unsigned priority) override
    {
        Call call;
        call.mKind = "OneShot";
        call.mfLevel = level;
        call.muPriority = priority;
        call.mEnvelope = envelope;
        mCalls.push_back(call);
    }
    void ADSRSequence(const Entry* entries) override
    {
        Call call;
        call.mKind = "Sequence";
        call.mpFirst = entries;
        for (const Entry* e = entries; e && e->miRepeatCount > 0; ++e)
            call.mEntries.push_back(*e);
        mCalls.push_back(call);
    }
    void Clear() override
    {
        Call call;
        call.mKind = "Clear";
        mCalls.push_back(call);
    }
    void Enable(bool on) override
    {
        Call call;
        call.mKind = "Enable";
        call.mbOn = on;
        mCalls.push_back(call);
    }

    // The kinds of the calls so far, space-separated.
    std::string Kinds() const
    {
        std::string out;
        for (const Call& call : mCalls)
            out += (out.empty() ? "" : " ") + call.mKind;
        return out;
    }

    std::vector<Call> mCalls;

private:
    int miPlayer;
    int miStatus = Qorv::Controls::VibrationDevice::kIdle;
    unsigned muPriority = 0;
};

} // namespace QorvTest
