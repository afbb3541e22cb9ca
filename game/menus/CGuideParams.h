#pragma once
// The pause menu's guide: the name tags of its hints, in hint order. A least
// body: none exists unless one is made (the guide's data will make it).
class CGuideParams
{
public:
    static constexpr unsigned int kHintCount = 54;
    static CGuideParams* GetInstance() { return spInstance; }
    static CGuideParams* CreateInstance();
    static void DestroyInstance();
    // Names hint n; a null tag unnames it. Hints from kHintCount on are refused.
    void SetHintNameTag(unsigned int n, const char* tag);
    // The hint of that tag (case ignored), or kHintCount when none has it.
    unsigned int GetHintFromNameTag(const char* tag) const;

private:
    CGuideParams() = default;
    static constexpr unsigned int kTagSize = 32;
    char macTags[kHintCount][kTagSize] = {};
    static CGuideParams* spInstance;
};
