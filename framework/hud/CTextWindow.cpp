/*
 * Keeps a private copy of one text, set directly or looked up by tag, with a shown flag and a
 * display time.
 */
#include "framework/hud/CTextWindow.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CTextWindow, CNamedObject)

CTextWindow::CTextWindow()
{
    maText[0] = 0;
}

void CTextWindow::SetText(const unsigned short* text)
{
    unsigned int n = 0;
    // The bound reserves the last element, index 511, for the terminator; longer text is cut.
    for (; text && text[n] && n + 1 < kTextCapacity; ++n)
        maText[n] = text[n];
    maText[n] = 0;
}

void CTextWindow::SetTextFromStringTable(const char* tag)
{
    Qorv::StringTableManager* tables =
        Qorv::StringTableManager::IsInitialised() ? Qorv::StringTableManager::Instance() : nullptr;
    SetText(tables ? tables->Lookup(tag) : nullptr);
}

void CTextWindow::Show(float seconds)
{
    mfDisplayTime = seconds;
    // The window must be enabled to be shown; one already enabled is not enabled again.
    if (!IsEnabled())
        Enable();
    mbShown = true;
}
