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
constexpr int OPLSUA_WATER_O = 16;
constexpr int OPLSUA_SP_C = 28;
constexpr int OPLSUA_NITRILE_N = 29;
constexpr int OPLSUA_PHOSPHORUS = 30;
