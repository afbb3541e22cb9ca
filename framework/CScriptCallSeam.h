#pragma once
// The framework's calls into level scripts by global function name, through
// one replaceable caller: the script layer installs its own at start-up;
// until then (and in tests) calls go to whatever caller is set, or nowhere.
// Returns the caller's status: 0 success, kStatusNotFound when nothing
// answered. Main thread only.
class CGameObject;

class CScriptCallSeam
{
public:
    enum : int
    {
        kStatusOk = 0,
        kStatusNotFound = -2,
    };

    struct SArg
    {
        enum EType : unsigned char
        {
            kString,
            kNumber,
            kObject,
        };
        EType meType;
        const char* mpString;
        float mfNumber;
        CGameObject* mpObject;

        static SArg String(const char* text) { return {kString, text, 0.0f, nullptr}; }
        static SArg Number(float value) { return {kNumber, nullptr, value, nullptr}; }
        static SArg Object(CGameObject* object) { return {kObject, nullptr, 0.0f, object}; }
    };

    using Caller = int (*)(const char* name, const SArg* args, int count);

    // Null removes the caller.
    static void SetCaller(Caller caller) { spCaller = caller; }
    static int Call(const char* name, const SArg* args, int count);

private:
    static Caller spCaller;
};
