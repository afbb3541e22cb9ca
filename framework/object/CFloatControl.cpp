/*
 * Defines the runtime type record that identifies CFloatControl by name.
 */
#include "framework/object/CFloatControl.h"

#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CFloatControl::s_ClassInfo("CFloatControl");
