// Files that give atoms by their force-field type: every atom comes back as
// the element it was, and a file that has no type for an atom is not
// written at all. With the shipped parameter files.
#include "formats/hub_fixture.h"

#include "params/field.h"
#include "params/startup.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

struct TypedHub : Hub {
    TypedHub() { load_startup_parameters(ff.get(), params.get(), "."); }
};

// The native file writes the types of the field in use: for every field and
// for elements some field has no type of its own for, each atom is read
// back as its element.
TEST(WrittenTypes, TheNativeFileKeepsEveryElementInEveryField)
{
    const char* molecules[] = {"C[Te]C", "C[Pb](C)(C)C", "CC(=O)Nc1ccc(O)cc1", "C[Se]C", "ClC(Br)I"};
    for (const int field : {1, 3, 7, 8, 9}) {
        for (const char* smiles : molecules) {
            RecordingPrompt prompts;
            TypedHub h;
            const std::string in = h.out("in.smi");
            Hub::spit(in, std::string(smiles) + "\n");
            ASSERT_TRUE(h.read(in, ftype::SMILES)) << smiles;
            const std::string formula = h.formula();
            h.ff->set_field_type(field);
            const std::string out = h.out("out.znt");
            ASSERT_TRUE(h.write(out, ftype::ZNT)) << smiles << " field " << field;
            h.clear();
            ASSERT_TRUE(h.read(out, ftype::ZNT)) << smiles << " field " << field;
            EXPECT_EQ(h.formula(), formula) << smiles << " field " << field << "\n"
                                            << Hub::slurp(out);
        }
    }
}

TEST(WrittenTypes, AnMm3FileWithoutATypeForAnAtomIsNotWritten)
{
    RecordingPrompt prompts;
    TypedHub h;
    ASSERT_TRUE(h.read(Hub::data("hostile/mm3_save_of_iodomethane_without_hydrogens_writes_type_0.sdf"),
                       ftype::SDF));
    // Typing now gives this iodine its MM3 type; an atom left without one
    // (as typing leaves an atom it has no rule for) is made by hand.
    ASSERT_EQ(h.atom->get_atomnum(1), 53);
    h.atom->set_mm3_type(1, 0);
    const std::string out = h.out("ci.mm3");
    prompts.asked.clear();
    EXPECT_FALSE(h.write(out, ftype::MM3));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
    ASSERT_FALSE(prompts.asked.empty());
    const std::string said = prompts.asked.back().text.toStdString();
    EXPECT_NE(said.find("Atom 2 (I) has no MM3 type"), std::string::npos) << said;

    // A structure every atom of which has its MM3 type is written and read
    // back as it was.
    h.clear();
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
    ASSERT_TRUE(h.write(out, ftype::MM3));
    h.clear();
    ASSERT_TRUE(h.read(out, ftype::MM3));
    EXPECT_EQ(h.formula(), "C8H9NO2");
}

// A save never replaces what is not a plain file in its place.
TEST(WrittenTypes, ASaveOverAFifoOrFolderIsRefusedAndLeavesIt)
{
    for (const char* what : {"fifo", "folder"}) {
        RecordingPrompt prompts;
        Hub h;
        ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
        const std::string path = h.out("target.sdf");
        if (std::string(what) == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
        for (const bool append : {false, true}) {
            h.hub->set_append(append);
            prompts.asked.clear();
            EXPECT_FALSE(h.write(path, ftype::SDF)) << what;
            ASSERT_FALSE(prompts.asked.empty()) << what;
            EXPECT_NE(prompts.asked.back().text.indexOf(QStringLiteral("not")), -1)
                << prompts.asked.back().text.toStdString();
        }
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(std::string(what) == "fifo", S_ISFIFO(st.st_mode) != 0) << what;
        EXPECT_EQ(std::string(what) == "folder", S_ISDIR(st.st_mode) != 0) << what;
    }
}

}  // namespace
