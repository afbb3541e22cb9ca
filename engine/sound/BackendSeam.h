#pragma once
// The install-or-default accessors of the sound engine's seams (banks, voices,
// streams, the mixer): Get() answers the backend a test installed, else the
// default one. Install(nullptr) returns to the default. In the seam's .cpp:
//
//     QORV_SOUND_BACKEND_SEAM(VoiceBackend, PoolBackend)

#define QORV_SOUND_BACKEND_SEAM(Seam, Default)                                                                         \
    namespace {                                                                                                        \
    Seam* spInstalled##Seam = nullptr;                                                                                 \
    }                                                                                                                  \
    void Seam::Install(Seam* backend)                                                                                  \
    {                                                                                                                  \
        spInstalled##Seam = backend;                                                                                   \
    }                                                                                                                  \
    Seam& Seam::Get()                                                                                                  \
    {                                                                                                                  \
        static Default sDefault;                                                                                       \
        return spInstalled##Seam ? *spInstalled##Seam : sDefault;                                                      \
    }
