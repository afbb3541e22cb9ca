/*
 * Turns a plain struct of level values into the object record that a test then feeds to the record
 * reader. A test edits the fields it cares about and passes the struct on. The builder function
 * spells out each property name from a fixed prefix plus a set, row or level suffix and pairs it
 * with the array element at the same index. Struct arrays and suffix tables therefore have to keep
 * the same order, or a value lands under another property's name.
 */
#pragma once
// A "CHeatManager" level record with every property that has no default
// written, as level data always has them. The values are Level2's; tests
// change the fields they need before writing.
#include <string>

#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

namespace QorvTest {

struct SHeatManagerValues
{
    // Radius sets, in the order on foot ("Zeth"), mech ("Gorbo"), saucer, cutscene ("IGC").
    float outer[4] = {30, 60, 90, 120};
    // The car radii are separate properties, not derived from the ones for bipeds. Lengths here
    // are unsquared; the manager squares them on loading, so 40 is read back as 1600.
    float outerCars[4] = {40, 70, 100, 130};
    float inner[4] = {6, 12, 18, 24};
    float innerCars[4] = {10, 16, 22, 28};
    float innerToDespawn[4] = {8, 14, 20, 26};
    float despawnDelay = 600;
    float decayRate = 0;
    // Caps by row: on foot, mech ("Gorbo"), saucer ("UFO").
    int totalBipeds[3] = {12, 12, 12};
    int totalVehicles[3] = {4, 4, 4};
    int enemyBipeds[3] = {4, 4, 4};
    int enemyVehicles[3] = {2, 2, 2};
    int turrets[3] = {1, 1, 1};
    float multiplayerCapMultiplier = 1;
    int bipedKillsForBreak = 0;
    int vehicleKillsForBreak = 0;
    float timeBetweenBipedKills = 1;
    float bipedBreakTime = 1;
    // Levels 1 to 4, then the cap.
    float onFoot[5] = {6, 14, 26, 38, 48};
    float saucer[5] = {12, 28, 52, 76, 96};
    // Element k belongs to the step between levels k and k + 1 in both arrays, so
    // decreaseSounds[2] is the sound for dropping from 3 to 2.
    uint64_t increaseSounds[4] = {};
    uint64_t decreaseSounds[4] = {};
    bool orientDonutTowardMovement = false;
};

inline Qorv::Tools::SObjectRecord HeatManagerRecord(uint64_t id, const SHeatManagerValues& v)
{
    static const char* const kSets[4] = {"Zeth", "Gorbo", "Saucer", "IGC"};
    // The suffixes carry their own leading space, so row 0 gives "Total Bipeds" and row 1 "Total
    // Bipeds Gorbo".
    static const char* const kRows[3] = {"", " Gorbo", " UFO"};
    Qorv::Tools::PropertyListBuilder list;
    for (int set = 0; set < 4; ++set)
    {
        const std::string s = std::string(" (") + kSets[set] + ")";
        list.Float("Outer Radius" + s, v.outer[set])
            .Float("Outer Radius for Cars" + s, v.outerCars[set])
            .Float("Inner Radius" + s, v.inner[set])
            .Float("Inner Radius for Cars" + s, v.innerCars[set])
            .Float("Inner Radius to Despawn" + s, v.innerToDespawn[set]);
    }
    list.Float("Despawn Delay", v.despawnDelay).Float("Decay Rate", v.decayRate);
    for (int row = 0; row < 3; ++row)
    {
        const std::string r = kRows[row];
        list.Int("Total Bipeds" + r, v.totalBipeds[row])
            .Int("Total Vehicles" + r, v.totalVehicles[row])
            .Int("Bipeds Enemies" + r, v.enemyBipeds[row])
            .Int("Vehicles Enemies" + r, v.enemyVehicles[row])
            .Int(row == 0 ? std::string("Turret Cap") : "Turret Cap" + r, v.turrets[row]);
    }
    list.Float("Multiplayer Cap Multiplier", v.multiplayerCapMultiplier)
        .Float("Time between Enemy Biped Kills", v.timeBetweenBipedKills)
        .Int("Number of Enemy Biped Kills", v.bipedKillsForBreak)
        .Int("Number of Enemy Veh. Kills", v.vehicleKillsForBreak)
        .Float("Biped Enemy Break Time", v.bipedBreakTime);
    // Names count from 1 while the array counts from 0: onFoot[0] is written as "Heat Level 1
    // (Zeth)", and onFoot[4] goes out separately as the cap.
    for (int k = 0; k < 4; ++k)
        list.Float("Heat Level " + std::to_string(k + 1) + " (Zeth)", v.onFoot[k]);
    list.Float("Heat Level Cap (Zeth)", v.onFoot[4]);
    for (int k = 0; k < 4; ++k)
        list.Float("Heat Level " + std::to_string(k + 1) + " (UFO)", v.saucer[k]);
    list.Float("Heat Level Cap (UFO)", v.saucer[4]);
    // Every reference is written, 0 for none.
    for (int k = 0; k < 4; ++k)
        list.Instance("Heat Increase " + std::to_string(k) + " to " + std::to_string(k + 1) + " Sound Ref",
                      v.increaseSounds[k]);
    // The name runs downward although k runs upward: k = 2 writes "Heat Decrease 3 to 2 Sound
    // Ref".
    for (int k = 0; k < 4; ++k)
        list.Instance("Heat Decrease " + std::to_string(k + 1) + " to " + std::to_string(k) + " Sound Ref",
                      v.decreaseSounds[k]);
    list.Bool("Orient Spawn Donut Toward Movement", v.orientDonutTowardMovement ? 1u : 0u);
    // The record starts with no lists. The base class's properties and the manager's own then go
    // in as two lists, each under its class name.
    Qorv::Tools::SObjectRecord record{id, "CHeatManager", "HeatManager", {}};
    record.List("CNamedObject", Qorv::Tools::PropertyListBuilder().Bool("Start Enabled", 1));
    record.List("CHeatManager", list);
    return record;
}

} // namespace QorvTest
