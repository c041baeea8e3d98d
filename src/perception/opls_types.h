#pragma once
// OPLS types the typing gives atoms that the other rules of their element
// leave untyped (tools/prmconv/tables/oplsaa_types.tsv, oplsua_types.tsv).

constexpr int OPLSAA_CYCLOPROPANE_C = 28;
constexpr int OPLSAA_NITRILE_N = 70;
constexpr int OPLSAA_SULFONAMIDE_N = 71;
constexpr int OPLSUA_WATER_O = 16;
constexpr int OPLSUA_SP_C = 28;
constexpr int OPLSUA_NITRILE_N = 29;
constexpr int OPLSUA_PHOSPHORUS = 30;
