#pragma once
// Queued and running conversations, timed in simulated milliseconds.

class ConversationManager {
public:
    static void Init(const char* directory, const char* language, unsigned int skipLineButton,
                     unsigned int skipConversationButton);
    static void Update(float runTime);
    static void Flush();
};
