#pragma once
// Asset handler of type "SHELLDATA". Records of the type are not read yet.

class ShellDataHandler {
public:
    static void Init(); // registers the handler
};
