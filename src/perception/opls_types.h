#pragma once
// OPLS types the typing gives atoms that the other rules of their element
// leave untyped (tools/prmconv/tables/oplsaa_types.tsv, oplsua_types.tsv).

constexpr int OPLSAA_CYCLOPROPANE_C = 28;
constexpr int OPLSAA_NITRILE_N = 70;
constexpr int OPLSAA_SULFONAMIDE_N = 71;
// The sp carbons of alkynes (the nitrile carbon is 24): HC#, R-C#CH by the
// hydrogens of R (three or two, one, none or aromatic), RC#CR; the hydrogens
// of an sp3 carbon next to one.
constexpr int OPLSAA_ALKYNE_CH = 72;
constexpr int OPLSAA_ALKYNE_C_R2H = 73;
constexpr int OPLSAA_ALKYNE_C_R1H = 74;
constexpr int OPLSAA_ALKYNE_C_R0H = 75;
constexpr int OPLSAA_ALKYNE_C_INNER = 76;
constexpr int OPLSAA_H_NEXT_TO_ALKYNE = 81;
// Sulfoxide and sulfone (sulfonyl) sulfur and their terminal oxygens.
constexpr int OPLSAA_SULFOXIDE_S = 77;
constexpr int OPLSAA_SULFONE_S = 78;
constexpr int OPLSAA_SULFOXIDE_O = 79;
constexpr int OPLSAA_SULFONE_O = 80;
// The nitrogen and oxygens of a nitro group (TKF: the MM2 nitro rows).
constexpr int TKF_NITRO_O = 43;
constexpr int TKF_NITRO_N = 45;
constexpr int OPLSAA_NITRO_N = 93;
constexpr int OPLSAA_NITRO_O = 94;
// The ring carbons of a cyclopentadienyl on a metal (MM3: ferrocene's).
constexpr int MM3_FERROCENE_CH = 113;
constexpr int MM3_FERROCENE_C = 114;
// MMFF94's vinylic carbon, the type of each carbon of a metal's
// cyclopentadienyl ring.
constexpr int MMFF_CYCLOPENTADIENYL_C = 2;
// The halogens and the halide ions.
constexpr int OPLSAA_FLUORINE = 62;
constexpr int OPLSAA_CHLORINE = 63;
constexpr int OPLSAA_BROMINE = 64;
constexpr int OPLSAA_IODINE = 65;
constexpr int OPLSAA_CHLORIDE_ION = 90;
constexpr int OPLSAA_BROMIDE_ION = 91;
constexpr int OPLSAA_IODIDE_ION = 92;
constexpr int OPLSUA_FLUORINE = 24;
constexpr int OPLSUA_CHLORINE = 25;
constexpr int OPLSUA_BROMINE = 26;
constexpr int OPLSUA_IODINE = 27;
constexpr int OPLSUA_CHLORIDE_ION = 31;
constexpr int OPLSUA_BROMIDE_ION = 32;
constexpr int OPLSUA_IODIDE_ION = 33;
constexpr int OPLSUA_WATER_O = 16;
constexpr int OPLSUA_ETHER_O = 34;  // two bonds, no hydrogen (ethers, esters)
constexpr int OPLSUA_SP_C = 28;
constexpr int OPLSUA_NITRILE_N = 29;
constexpr int OPLSUA_PHOSPHORUS = 30;

// The metal types (the TKF numbers) that the OPLS-UA file has ions for: the
// alkali and alkaline-earth metals.
constexpr bool oplsua_metal_ion(int t)
{
    switch (t) {
    case 301: case 303: case 304: case 305: case 306: case 320: case 321: case 336: case 337:
        return true;
    default:
        return false;
    }
}
