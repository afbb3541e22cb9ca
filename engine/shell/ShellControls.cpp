/*
 * Provides the shell control hooks with empty bodies; calls change nothing.
 */
#include "engine/shell/ShellControls.h"

void ShellControls::Init()
{}

void ShellControls::Shutdown()
{}

void ShellControls::PreRenderUpdate(float)
{}
