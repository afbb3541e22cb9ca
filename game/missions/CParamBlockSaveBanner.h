#pragma once
// The save banner's pictures: the "Banner" texture (192 x 64) and the first
// icon frame "Icon Frame 1" (48 x 48), as raw 2-byte pixels. A least body: the
// one block is made from code with its pixels.
#include <cstdint>

class CParamBlockSaveBanner
{
public:
    enum EImage : unsigned int
    {
        kBanner = 0,
        kIcon = 1,
        kImageCount = 2,
    };
    static constexpr unsigned int kImageSizes[kImageCount] = {24576, 4608};

    static CParamBlockSaveBanner* GetInstance() { return spInstance; }
    static CParamBlockSaveBanner* CreateInstance();
    static void DestroyInstance();

    // Copies at most the image's size; a shorter picture leaves the rest zero.
    void SetPixels(EImage image, const uint8_t* pixels, unsigned int size);
    // Fills exactly size bytes: the picture, then zeros.
    void CopyPixels(EImage image, uint8_t* out, unsigned int size) const;

private:
    CParamBlockSaveBanner() = default;

    uint8_t maBanner[24576] = {};
    uint8_t maIcon[4608] = {};
    static CParamBlockSaveBanner* spInstance;
};
