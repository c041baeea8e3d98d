// Every template record against what it must hold, checked by RDKit: line
// layouts, atoms, bonds and tags, formulas, configurations, ring forms, bond
// lengths, contacts and the fragments' geometry.

#include "builder/read_templates.h"
#include "build_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

const char* const kNames[4][33] = {
    {"C5_dat", "C6_dat", "C6b_dat", "C7_dat", "C8_dat", "C9_dat", "C10_dat", "C11_dat", "C12_dat",
     "C13_dat", "C14_dat", "C16_dat", "Ph_dat", "Naph_dat", "Anthra_dat", "Phen_dat", "Corr_dat",
     "C60_dat", "B210_dat", "B310_dat", "B220_dat", "B221_dat", "B222_dat", "B320_dat", "B420_dat",
     "cDec_dat", "tDec_dat", "Steroid_dat", "cSteroid_dat", "Indole_dat", "Adam_dat", "Twist_dat"},
    {"Ala_dat", "Arg_dat", "Asn_dat", "Asp_dat", "Cysh_dat", "Cys_dat", "Gln_dat", "Glu_dat",
     "Gly_dat", "His_dat", "Ile_dat", "Leu_dat", "Lys_dat", "Met_dat", "Phe_dat", "Pro_dat",
     "Ser_dat", "Thr_dat", "Trp_dat", "Tyr_dat", "Val_dat", "bAla_dat", "Gaba_dat", "Hpro_dat",
     "Acet_dat", "Form_dat", "Nme_dat", "Nh2_dat"},
    {"sGly_dat", "sEry_dat", "sThr_dat", "sTar_dat", "sAra_dat", "sLyx_dat", "sRib_dat",
     "sXyl_dat", "bdAlo_dat", "adAlo_dat", "bdAlt_dat", "adAlt_dat", "bdGlu_dat", "adGlu_dat",
     "bdMan_dat", "adMan_dat", "bdGul_dat", "adGul_dat", "bdIdo_dat", "adIdo_dat", "bdGal_dat",
     "adGal_dat", "bdTal_dat", "adTal_dat", "adFru_dat", "adPsi_dat", "adSor_dat", "adTag_dat",
     "adFruF_dat", "adPsiF_dat", "adSorF_dat", "adTagF_dat", "bdGlcF_dat"},
    {"f1_dat", "f2_dat", "f3_dat", "f4_dat", "f5_dat", "f6_dat", "f7_dat", "f8_dat", "f9_dat",
     "f10_dat", "f11_dat", "f12_dat", "f13_dat", "f14_dat", "f15_dat", "f16_dat"},
};

}  // namespace

TEST(TemplateRecords, EveryRecordHoldsItsChemistry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < template_record_count(f); ++k) {
            int n = 0;
            const char* const* lines = template_record(f, k, &n);
            ASSERT_NE(lines, nullptr);
            std::ofstream out(dir.path().toStdString() + "/" + kNames[f][k] + ".txt");
            for (int i = 0; i < n; ++i)
                out << lines[i] << (i + 1 < n ? "\n" : "");
        }
    const std::string out = run_rdkit(
        "check_templates.py",
        {QString(ZIN_TEST_DATA) + "/builder/templates_expected.json", dir.path()});
    EXPECT_EQ(out, "checked 109\n");
}
