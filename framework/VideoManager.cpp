/*
 * Stores the skip button number, -1 until Init runs, and answers that a video may be interrupted.
 */
#include "framework/VideoManager.h"

int VideoManager::siSkipButton = -1;

void VideoManager::Init(int skipButton)
{
    siSkipButton = skipButton;
}

void VideoManager::Update(float)
{
}

void VideoManager::Render()
{
}

void VideoManager::Pause()
{
}

void VideoManager::Resume()
{
}

bool VideoManager::IsInterruptible(bool)
{
    return true;
}

void VideoManager::Flush()
{
}
