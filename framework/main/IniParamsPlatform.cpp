/*
 * Registers the platform's ini keys and, after the parse, turns the mode texts into numbers. The
 * two name tables serve both directions: _nameOf makes default texts from the current values, and
 * _storeMatch makes values from the parsed texts. Initialize must therefore run before the section
 * is parsed, and PostProcess after it while the section still lives.
 */
#include "framework/main/IniParamsPlatform.h"

#include "framework/main/ParamSection.h"

#include <strings.h>

int g_iVideoMode = 0;
int giDitherMode = 0;
bool gbDitherDebug = false;

namespace {

struct SModeName
{
    const char* name;
    int value;
};

const SModeName saVideoModes[] = {{"16_1555", 0}, {"16_4444", 1}, {"16_565", 2}, {"32_8888", 3}};
const SModeName saDitherModes[] = {{"off", 0}, {"on", 1}, {"dynamic", -1}};

const char* const kDefaultDitherMatrix = "-4 0 -3 1 2 -2 3 -1 -3 1 -4 0 3 -1 2 -2";

// The fallback covers a value outside the table; a dither mode of -1 gives "dynamic".
template <unsigned int N>
const char* _nameOf(const SModeName (&table)[N], int value, const char* fallback)
{
    for (const SModeName& mode : table)
    {
        if (mode.value == value)
            return mode.name;
    }
    return fallback;
}

template <unsigned int N>
void _storeMatch(const SModeName (&table)[N], const char* text, int& target)
{
    if (!text)
        return;
    for (const SModeName& mode : table)
    {
        if (strcasecmp(mode.name, text) == 0)
        {
            target = mode.value;
            return;
        }
    }
}

} // namespace

void IniParamsPlatform_Initialize(ParamSection* section, SPlatformInitData* data)
{
    if (!data || !section)
        return;
    section->addStringParam("videomode", &data->mpszVideoMode, _nameOf(saVideoModes, g_iVideoMode, "16_1555"));
    section->addStringParam("dithermode", &data->mpszDitherMode, _nameOf(saDitherModes, giDitherMode, "off"));
    section->addStringParam("dithermat", &data->mpszDitherMat, kDefaultDitherMatrix);
    // Bound directly to the global, so PostProcess has nothing to convert for this key.
    section->addBoolParam("ditherstartdebug", &gbDitherDebug, false);
}

void IniParamsPlatform_PostProcess(SPlatformInitData* data)
{
    if (!data)
        return;
    _storeMatch(saDitherModes, data->mpszDitherMode, giDitherMode);
    _storeMatch(saVideoModes, data->mpszVideoMode, g_iVideoMode);
}
