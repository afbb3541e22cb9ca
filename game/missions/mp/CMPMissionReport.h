#pragma once
// The report of a two-player level. A least body: it keeps the tags and the
// competitive completion a two-player mission hands it.
#include <cstdio>

#include "game/missions/CMissionReport.h"

class CMPMissionReport : public CMissionReport
{
public:
    CMPMissionReport() = default;

    CMPMissionReport* AsMPMissionReport() override { return this; }

    void SetSuccessTag(const char* tag) { std::snprintf(macSuccessTag, sizeof macSuccessTag, "%s", tag ? tag : ""); }
    void SetFailedTag(const char* tag) { std::snprintf(macFailedTag, sizeof macFailedTag, "%s", tag ? tag : ""); }
    void ReportCompetitiveMissionComplete() { ++muCompetitiveCompletions; }

    const char* GetSuccessTag() const { return macSuccessTag; }
    const char* GetFailedTag() const { return macFailedTag; }
    unsigned int GetCompetitiveCompletions() const { return muCompetitiveCompletions; }

private:
    char macSuccessTag[32] = {};
    char macFailedTag[32] = {};
    unsigned int muCompetitiveCompletions = 0;
};
