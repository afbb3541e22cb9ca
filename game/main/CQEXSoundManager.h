#pragma once
// The game's sound manager: a singleton that lives as long as the main game
// mode, which makes and destroys it. It holds one word of state for now.
class CQEXSoundManager
{
public:
    // Makes the singleton unless it exists.
    static void Create();
    static CQEXSoundManager* Instance() { return spInstance; }
    static void Destroy();

    virtual ~CQEXSoundManager();

    unsigned int GetWord() const { return mpWords ? mpWords[0] : 0; }

private:
    CQEXSoundManager();

    unsigned int* mpWords; // one word, from the heap
    static CQEXSoundManager* spInstance;
};
