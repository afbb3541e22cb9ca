#pragma once
// Floating-point exceptions stay masked on the host: the call has no effect.
void EnableFPUExceptions(bool enable);
