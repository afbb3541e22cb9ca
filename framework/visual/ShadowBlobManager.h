#pragma once
// Least body of the blob-shadow manager: the level's blob texture and the
// once-per-view draw point. No blobs are drawn yet.
namespace Qorv {
class Texture;
}

class ShadowBlobManager
{
public:
    static void Init() { sbInitialised = true; }
    static void Shutdown()
    {
        sbInitialised = false;
        spTexture = nullptr;
    }
    static void SetTexture(Qorv::Texture* texture) { spTexture = texture; }
    static Qorv::Texture* GetTexture() { return spTexture; }
    static bool IsInitialised() { return sbInitialised; }
    static void Render() {}

private:
    static bool sbInitialised;
    static Qorv::Texture* spTexture;
};
