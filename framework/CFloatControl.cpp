/*
 * Defines the runtime type record that identifies CFloatControl.
 */
#include "framework/CFloatControl.h"

#include "framework/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CFloatControl::s_ClassInfo("CFloatControl");
