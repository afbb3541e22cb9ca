/*
 * Provides the entry points for conversations, all with empty bodies.
 */
#include "framework/ConversationManager.h"

void ConversationManager::Init(const char*, const char*, unsigned int, unsigned int)
{
}

void ConversationManager::Update(float)
{
}

void ConversationManager::Flush()
{
}
