#include "framework/hud/CTextWindow.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CTextWindow::s_ClassInfo("CTextWindow");
Qorv::PropertyObjectFactory::ClassInfo CTextWindow_ClassInfo("CTextWindow", &CTextWindow::CreateOb,
                                                             &CTextWindow::StaticPostStuff);

CTextWindow::CTextWindow()
{
    maText[0] = 0;
}

const CRuntimeTypeInfo* CTextWindow::GetClassID() const
{
    return &s_ClassInfo;
}

void* CTextWindow::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

void* CTextWindow::CreateOb()
{
    return CreateObOf<CTextWindow>();
}

bool CTextWindow::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CTextWindow>(object);
}

void CTextWindow::SetText(const unsigned short* text)
{
    unsigned int n = 0;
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
    if (!IsEnabled())
        Enable();
    mbShown = true;
}
