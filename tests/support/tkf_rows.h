#pragma once
// Test helper: a handful of TKF atom-type, bond and angle rows (natural
// lengths and angles of the common organic types), put into the live tables
// and the TKF snapshot; and a small stand-in typer that gives the atoms of
// simple organic molecules those TKF types (current type too), for tests that
// need types before full typing exists.

class Atom;
class Parameters;

void load_tkf_rows(Parameters& p);
void assign_simple_tkf_types(Atom& a);
