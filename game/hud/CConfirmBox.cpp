#include "game/hud/CConfirmBox.h"

#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "framework/script/Lua.h"
#include "platform/Log.h"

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

void CConfirmBox::SetConfirmStringTextTag(const char* tag)
{
    std::snprintf(macConfirmTag, sizeof macConfirmTag, "%s", tag ? tag : "");
}

void CConfirmBox::SetConfirmLuaCallback(const char* text)
{
    std::snprintf(macLuaCallback, sizeof macLuaCallback, "%s", text ? text : "");
}

void CConfirmBox::Open()
{
    Qorv::Log::Debug("CConfirmBox", "open: kind %d, tag \"%s\", controller %d", miKind,
                     miKind == kMessagePage ? macMessageTag : macConfirmTag, miController);
    miResult = -1;
    mbActive = true;
}

void CConfirmBox::Answer(bool confirmed)
{
    mbActive = false;
    miResult = confirmed ? 1 : 0;
    if (mpCallback)
        mpCallback(mpContext, confirmed);
    if (!confirmed || !macLuaCallback[0])
        return;
    // Taken first: the text may open the box again with a callback of its own.
    char text[kLuaCallbackSize];
    std::snprintf(text, sizeof text, "%s", macLuaCallback);
    macLuaCallback[0] = '\0';
    Qorv::Shell::Chunk* previous = Qorv::Shell::ShellState::GetCurrentChunk();
    if (mpCallbackChunk)
        Qorv::Shell::ShellState::SetCurrentChunk(static_cast<Qorv::Shell::Chunk*>(mpCallbackChunk));
    Lua::DirectCall(text);
    Lua::CollectGarbage();
    Qorv::Shell::ShellState::SetCurrentChunk(previous);
}

void CConfirmBox::SetConfirmText(const char16_t* text)
{
    unsigned int i = 0;
    for (; text && text[i] && i + 1 < kTextSize; ++i)
        macConfirmText[i] = text[i];
    macConfirmText[i] = u'\0';
}
