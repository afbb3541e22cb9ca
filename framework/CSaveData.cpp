/*
 * Holds the autosave flag, false at start-up; both methods are empty.
 */
#include "framework/CSaveData.h"

bool CSaveData::sbAutosaving = false;

void CSaveData::Init()
{
}

void CSaveData::Update()
{
}
