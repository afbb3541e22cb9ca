#pragma once
// The framework's calls into level scripts by global function name, through
// one replaceable caller: a test's own caller when one is installed, else the
// default caller (the level's script state installs itself). Returns the
// caller's status: 0 success, kStatusNotFound when nothing answered. Main
// thread only.

class CGameObject;

// One value handed to a script function.
struct SScriptArg
{
    enum EType : unsigned char
    {
        kString,
        kNumber,
        kObject,
        kBool,
    };
    EType meType;
    const char* mpString;
    float mfNumber;
    CGameObject* mpObject;

    static SScriptArg String(const char* text) { return {kString, text, 0.0f, nullptr}; }
    static SScriptArg Number(float value) { return {kNumber, nullptr, value, nullptr}; }
    static SScriptArg Object(CGameObject* object) { return {kObject, nullptr, 0.0f, object}; }
    static SScriptArg Bool(bool value) { return {kBool, nullptr, value ? 1.0f : 0.0f, nullptr}; }
};

class CScriptCallSeam
{
public:
    enum : int
    {
        kStatusOk = 0,
        kStatusNotFound = -2,
    };

    using SArg = SScriptArg;

    using Caller = int (*)(const char* name, const SArg* args, int count);

    // A test's caller; null restores the default.
    static void SetCaller(Caller caller) { spCaller = caller; }
    // The level's script state, installed once by the script room.
    static void SetDefaultCaller(Caller caller) { spDefaultCaller = caller; }
    static int Call(const char* name, const SArg* args, int count);

private:
    static Caller spCaller;
    static Caller spDefaultCaller;
};
