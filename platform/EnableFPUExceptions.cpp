/*
 * The empty body ignores its argument and changes no state.
 */
#include "platform/EnableFPUExceptions.h"

void EnableFPUExceptions(bool)
{}
