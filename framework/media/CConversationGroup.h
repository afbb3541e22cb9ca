#pragma once
// A level-stream record that names a conversation file to load after the
// stream; it creates no object.
class CConversationGroup
{
public:
    static constexpr unsigned int kNameSize = 32;

    static void InitPropertyList();
    // Queues the named group; false for an empty name or a full load queue.
    static bool PostStuff(void* object);

    static char sacGroupName[kNameSize];
};
