// Every builder's structures through the close-contact check: no pair of
// atoms neither bonded nor sharing a neighbour closer than 2.0 A (heavy
// atoms) or 1.7 A (a hydrogen in the pair). A build that would hold one is
// refused with a message naming the residue, and leaves nothing behind.

#include "builder/nucleic.h"
#include "builder/polymer.h"
#include "builder/read_templates.h"
#include "build_fixtures.h"
#include "monomer_fixture.h"

#include "model/atom.h"
#include "model/contacts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Amino codes and sugar codes are separate numberings: 9 is kGly when read_amino_data gets it, but
// one of the sugars when read_sugar_data does. Likewise 11 is kGlucose as a sugar and alpha as an
// anomer.
constexpr int kAcetyl = 25, kNMethyl = 27, kAla = 1, kGly = 9, kPro = 16, kGlucose = 11;

// What a path built: the messages it gave (empty when it said nothing).
using Path = std::function<std::vector<std::string>(Atom&)>;

// Grows one chain in the store by a read_amino_data call per residue, in list order, with both
// caps last. A refusal does not stop the loop: later residues are still tried, and every message
// is kept for check().
std::vector<std::string> capped_peptide(Atom& a, const std::vector<int>& residues, int code)
{
    std::vector<std::string> said;
    // The refusal string is new on each call, so one residue's message cannot be recorded again
    // for the next. The caps go through the same path and their refusals are recorded too.
    auto join = [&](int r) {
        QString refusal;
        // The call reports in two ways, by returned numbers and by refusal text. The numbers are
        // worded as "residue N" so that they meet the wording check() asks for.
        for (int k : read_amino_data(r, &a, 1, code, &refusal))
            said.push_back("residue " + std::to_string(k));
        if (!refusal.isEmpty())
            said.push_back(refusal.toStdString());
    };
    for (int r : residues)
        join(r);
    join(kAcetyl);
    join(kNMethyl);
    return said;
}

// The position counts from 1 and must lie in 1..n, as the index is not checked. with_at(10, 1, 16,
// 5) gives ten 1s with a 16 at index 4.
std::vector<int> with_at(int n, int fill, int special, int position)
{
    std::vector<int> v(static_cast<size_t>(n), fill);
    v[static_cast<size_t>(position - 1)] = special;
    return v;
}

// The build is stored rather than run, so that check() can run it on a store made for that case
// alone; the text becomes the trace shown with a failure.
struct Case {
    std::string what;
    Path build;
};

// Nine chains for each of the four forms, 36 in all: one of mixed residues, five with a proline
// and three with a glycine among alanines.
std::vector<Case> peptide_cases()
{
    std::vector<Case> out;
    std::vector<int> kinds;
    // Codes 1 to 21 without 6 make the twenty kinds of the case name.
    for (int r = 1; r <= 21; ++r)
        if (r != 6)
            kinds.push_back(r);
    const char* names[] = {"helix", "sheet", "turn 1", "turn 2"};
    // The code both picks the name and is passed to the builder, so the names must stay in the
    // order of the codes.
    for (int code = 0; code < 4; ++code) {
        const std::string form = names[code];
        // The lambda runs after this function has returned, so it captures by value; references to
        // kinds or code would dangle.
        out.push_back({form + ", twenty kinds",
                       [=](Atom& a) { return capped_peptide(a, kinds, code); }});
        // Positions 1 and 10 are the chain's ends, 2 and 9 their neighbours, and 5 lies inside.
        for (int p : {1, 2, 5, 9, 10})
            out.push_back({form + ", Pro at " + std::to_string(p), [=](Atom& a) {
                               return capped_peptide(a, with_at(10, kAla, kPro, p), code);
                           }});
        for (int p : {1, 5, 10})
            out.push_back({form + ", Gly at " + std::to_string(p), [=](Atom& a) {
                               return capped_peptide(a, with_at(10, kAla, kGly, p), code);
                           }});
    }
    return out;
}

std::vector<Case> sugar_cases()
{
    std::vector<Case> out;
    // Eight sugars, two anomers, four linkages and three lengths give 192 chains.
    for (int sugar : {kGlucose, 9, 10, 12, 13, 14, 15, 16})
    for (int anomer : {11, 12})
        for (int link : {2, 3, 4, 6})
            for (int units : {2, 4, 6})
                out.push_back({std::string(anomer == 11 ? "alpha" : "beta") + " 1->" +
                                   std::to_string(link) + " sugar " + std::to_string(sugar) +
                                   " x" + std::to_string(units),
                               [=](Atom& a) {
                                   std::vector<std::string> said;
                                   for (int u = 0; u < units; ++u) {
                                       // Declared inside the loop so that each unit's refusal is
                                       // recorded once; after a refusal the remaining units are
                                       // still tried.
                                       QString refusal;
                                       read_sugar_data(sugar, &a, 1, anomer, link, &refusal);
                                       if (!refusal.isEmpty())
                                           said.push_back(refusal.toStdString());
                                   }
                                   return said;
                               }});
    return out;
}

// The unit files are written here but read only when the cases run. The caller must therefore keep
// the directory alive until then, since QTemporaryDir deletes its contents when destroyed.
std::vector<Case> polymer_cases(const QTemporaryDir& dir)
{
    const Unit units[] = {{"ethane", 2, 2, 1}, {"dimethyl_ether", 3, 2, 2}, {"butane", 4, 2, 3},
                          {"propane", 2, 2, 1}};
    std::vector<Case> out;
    for (const Unit& u : units) {
        QString path;
        {
            // This store serves only to write the unit file; the path is all that the builds below
            // take from it.
            StoreFixture s;
            path = save_unit(s, u, dir.filePath(QString::fromStdString(u.name) + ".mono"));
        }
        for (double angle : {180.0, 60.0, -60.0})
            out.push_back({"poly " + u.name + " at " + std::to_string(int(angle)),
                           [=](Atom& a) {
                               // The message counts only when the call returns false. The atom
                               // count can be compared with 0 because check() hands over a new
                               // store for each case, with nothing built before.
                               QString msg;
                               std::vector<std::string> said;
                               if (!polymer::add_monomer(a, path.toStdString(), true, 10, angle,
                                                         nullptr, &msg)) {
                                   said.push_back(msg.toStdString());
                                   EXPECT_EQ(a.get_natom(), 0) << "a refused press is left behind";
                               }
                               return said;
                           }});
    }
    return out;
}

std::vector<Case> duplex_cases()
{
    using namespace nucleic;
    struct D {
        const char* seq;
        int sugar, form;
    } const ds[] = {
        {"GATCCGTAAGCT", DNA, BETA},  {"GATCCGTAAGCTTGCA", DNA, BETA},
        {"GATCCGTAAGCT", DNA, ALPHA}, {"GAUCCGUAAGCU", RNA, ALPHA},
        {"GAUCCGUAAGCU", RNA, BETA},  {"CGCGCGCG", DNA, ZED},
        {"CGCGCGCGCGCG", DNA, ZED},   {"GATCCGTAAGCT", DNA, ZED},
    };
    std::vector<Case> out;
    for (const D& d : ds)
        out.push_back({std::string("duplex ") + d.seq + " form " + std::to_string(d.form),
                       [=](Atom& a) {
                           NucBuilder nb(&a);
                           // The note is not passed on: it can accompany a successful build, as
                           // when RNA asked for in the B form is built in the A form, and check()
                           // would treat it as a refusal.
                           QString why, note;
                           std::vector<std::string> said;
                           if (!nb.build_duplex(QString::fromLatin1(d.seq), d.sugar, d.form, &why,
                                                &note)) {
                               said.push_back(why.toStdString());
                               EXPECT_EQ(a.get_natom(), 0) << "a refused duplex is left behind";
                           }
                           return said;
                       }});
    return out;
}

// Single templates rather than chains: 32 rings, 28 amino templates and 25 sugars in both anomers,
// 110 cases.
std::vector<Case> template_cases()
{
    std::vector<Case> out;
    // Adapts a builder call without messages to the Path type by returning an empty list, so these
    // cases are judged on their contacts alone. The inner lambda copies f, which ends with the
    // outer call.
    auto quiet = [](std::function<void(Atom&)> f) {
        return [f](Atom& a) {
            f(a);
            return std::vector<std::string>{};
        };
    };
    for (int b = 1; b <= 32; ++b)
        out.push_back({"ring " + std::to_string(b), quiet([b](Atom& a) { read_ring_data(b, &a); })});
    for (int b = 1; b <= 28; ++b)
        out.push_back({"amino template " + std::to_string(b),
                       quiet([b](Atom& a) { read_amino_data(b, &a, 0, 0); })});
    for (int b = 1; b <= 25; ++b)
        for (int anomer : {11, 12})
            out.push_back({"sugar template " + std::to_string(b) + "/" + std::to_string(anomer),
                           quiet([=](Atom& a) { read_sugar_data(b, &a, 0, anomer, 4); })});
    return out;
}

// A refusal is not a failure in itself: it passes if its text holds "residue" in either case. The
// contact check applies whether or not something was refused, to whatever atoms are then in the
// store.
void check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store per case keeps the atoms of one build from counting as contacts of the next.
        ParamStore s;
        Atom& a = *s.atom;
        const std::vector<std::string> said = c.build(a);
        // The atom count must be read after the build, so that the search covers all it added.
        const std::vector<contacts::Contact> close = contacts::find(a, 0, a.get_natom());
        EXPECT_TRUE(close.empty()) << contacts::describe(a, close).toStdString();
        for (const std::string& m : said)
            EXPECT_NE(QString::fromStdString(m).indexOf(QStringLiteral("residue"), 0,
                                                        Qt::CaseInsensitive),
                      -1)
                << m;
    }
}

}  // namespace

TEST(BuiltContacts, PeptidesOfEveryFormWithProlineAndGlycineAnywhere) { check(peptide_cases()); }

TEST(BuiltContacts, SugarChainsOfEveryLinkage) { check(sugar_cases()); }

TEST(BuiltContacts, PolymersOfTenUnits)
{
    // Declared before the cases and alive until check() returns, as the builds read their unit
    // files from it.
    QTemporaryDir dir;
    check(polymer_cases(dir));
}

TEST(BuiltContacts, DuplexesOfEveryForm) { check(duplex_cases()); }

TEST(BuiltContacts, Templates) { check(template_cases()); }
