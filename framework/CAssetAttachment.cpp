#include "framework/CAssetAttachment.h"

void* CAssetAttachment::spAttachedAsset = nullptr;
