/*
 * Supplies the fixed button tables and installs them as configurations 0 to 2. The second number
 * of each row is the virtual button that callers ask for, so code reading virtual button 14 gets
 * stick x under either table.
 */
#include "framework/control/CoreControls.h"

#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controls.h"

using Qorv::Controls::ButtonTranslation;

namespace {

constexpr uint8_t kButton = Qorv::Controls::kButtonDigital;
constexpr uint8_t kAxis = Qorv::Controls::kButtonAxis;

// config_init receives only a pointer and no length; the row of zeros closes the table and has to
// stay last.
const ButtonTranslation kRemoteTable[] = {
    {6, 0, kButton},  {7, 1, kButton},   {4, 2, kButton}, {5, 3, kButton},  {18, 4, kButton},
    {19, 5, kButton}, {0, 8, kButton},   {1, 9, kButton}, {3, 10, kButton}, {2, 11, kButton},
    {8, 12, kButton}, {10, 13, kButton}, {20, 14, kAxis}, {21, 15, kAxis},  {0, 0, 0},
};

const ButtonTranslation kPadTable[] = {
    {7, 0, kButton},  {9, 1, kButton},   {8, 2, kButton}, {10, 3, kButton}, {6, 4, kButton},
    {5, 5, kButton},  {0, 8, kButton},   {1, 9, kButton}, {3, 10, kButton}, {2, 11, kButton},
    {4, 12, kButton}, {11, 13, kButton}, {12, 14, kAxis}, {13, 15, kAxis},  {0, 0, 0},
};

} // namespace

void CoreControls::Init()
{
    Qorv::Controls::config_init(0, kRemoteTable);
    Qorv::Controls::config_init(1, kPadTable);
    // Slot 2 shares the pad table, so an edit to kPadTable changes configurations 1 and 2
    // together.
    Qorv::Controls::config_init(2, kPadTable);
}

const ButtonTranslation* CoreControls::RemoteTable()
{
    return kRemoteTable;
}

const ButtonTranslation* CoreControls::PadTable()
{
    return kPadTable;
}
