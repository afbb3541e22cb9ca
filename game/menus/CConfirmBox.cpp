/*
 * Keeps one lazily made confirm box. Callers give it a message tag, a text and a callback, and
 * Answer closes it and hands the yes or no to that callback.
 */
#include "game/menus/CConfirmBox.h"

#include <cstdio>

CConfirmBox* CConfirmBox::spInstance = nullptr;

CConfirmBox* CConfirmBox::CreateInstance()
{
    if (!spInstance)
        spInstance = new CConfirmBox();
    return spInstance;
}

void CConfirmBox::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

void CConfirmBox::SetMessageStringTextTag(const char* tag)
{
    std::snprintf(macMessageTag, sizeof macMessageTag, "%s", tag ? tag : "");
}

void CConfirmBox::SetConfirmCallback(ConfirmCallback callback, void* context)
{
    mpCallback = callback;
    mpContext = context;
}

void CConfirmBox::Answer(bool confirmed)
{
    // Cleared before the callback runs, so a callback that makes the box active again is not
    // undone afterwards.
    mbActive = false;
    if (mpCallback)
        mpCallback(mpContext, confirmed);
}

void CConfirmBox::SetConfirmText(const char16_t* text)
{
    unsigned int i = 0;
    for (; text && text[i] && i + 1 < kTextSize; ++i)
        macConfirmText[i] = text[i];
    macConfirmText[i] = u'\0';
}
