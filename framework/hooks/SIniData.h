#pragma once
// The game's system ini data, defined by the game. It holds its defaults until
// a script reads an ini file, so at start-up main sees an empty stream name and seed 0.
#include <cstdint>

struct SIniData
{
    char mszStreamFile[64];              // "streamfile"
    char mszStandardShellStreamFile[64]; // "standardshellstreamfile"
    char mszWideShellStreamFile[64];     // "wideshellstreamfile"
    bool mbSrand;                        // "srand": seed the generators from muSrandNum
    bool mbCreate;                       // "create"; nothing reads it
    uint32_t muSrandNum;                 // "srandnum"
    bool mbAllowOnePlayerMP;             // "allowoneplayerMP": a network game may start with one player
    uint32_t muNumLocalPlayers;          // "numlocalplayers": 1 or 2

    // The shared generators' seed: "srandnum" when "srand" asks for it.
    uint32_t RandomSeed() const { return mbSrand ? muSrandNum : 0xFFFFFFFFu; }
};

extern SIniData g_IniData;
