#pragma once
// The typer's smallest store facts, inline: the rules ask them several
// times for every atom of every structure typed.

#include "model/atom.h"
#include "perception/atomType.h"

inline int AtomTyper::z(int ia) const { return ia < 0 ? 0 : atom->get_atomnum(ia); }
inline int AtomTyper::nb(int ia, int s) const { return atom->get_iat(ia, slot(ia, s)); }
inline int AtomTyper::bo(int ia, int s) const { return atom->get_bo(ia, slot(ia, s)); }
inline bool AtomTyper::is_metal(int ia) const { return ia >= 0 && atom->get_tkf_type(ia) > 299; }
inline bool AtomTyper::is_lp(int ia) const { return ia >= 0 && atom->get_tkf_type(ia) == 20; }
inline int AtomTyper::att(int ia) const { return atom->count_attachments(ia); }
inline int AtomTyper::attn(int ia) const { return atom->count_attachments_nolp(ia); }
inline int AtomTyper::bos(int ia) const { return atom->count_bond_order(ia); }
