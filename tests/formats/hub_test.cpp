// The file hub: file-type table, construction and deletion, file choice,
// recent files and settings, the read pipeline and the write dispatch.
#include "formats/hub_fixture.h"

#include <QDir>
#include <QSettings>
#include "model/runtimefiles.h"

namespace {

// A prompt that also answers labelled questions from a script.
struct Answers : RecordingPrompt, prompt::LabelledHandler {
    std::deque<int> labelled;
    int choice(const QString& title, const QString& text, const QStringList&, int reject) override
    {
        asked.push_back({"choice", title, text});
        if (labelled.empty())
            return reject;
        const int v = labelled.front();
        labelled.pop_front();
        return v;
    }
};

// Settings of the tests live in their own folder.
struct SettingsHere {
    QTemporaryDir dir;
    SettingsHere()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).clear();
    }
};

const char* kWater =
    "3\nwater\nO 0.117 0.000 0.000\nH -0.467 0.757 0.000\nH -0.467 -0.757 0.000\n";

}  // namespace

TEST(HubTable, FilterAndTypeTranslations)
{
    struct Case {
        const char* filter;
        int type;
    };
    for (const Case& c : {Case{"ADF Output (*.out)", 38}, Case{"Gaussian Output (*.out *.log)", 15},
                          Case{"Conf Search Input Files (*.ctkf)", 41}, Case{"Log File (*.out)", 99},
                          Case{"Lammps Dump File (dump*", 28}, Case{"Zintary (*.znt)", 1},
                          Case{"sdf (*.sdf *.mol)", 999}, Case{"", 999}})
        EXPECT_EQ(Finfo::filter_to_ftype(c.filter), c.type) << c.filter;
    for (int t : {41, 99, 9, 999, 0})
        EXPECT_TRUE(Finfo::ftype_to_filter(t).isEmpty()) << t;
    EXPECT_EQ(Finfo::ftype_to_filter(38), "ADF Output (*.out)");
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 25, 28, 29, 30,
                  33, 34, 35, 36, 37, 38, 39, 40, 43, 44})
        EXPECT_EQ(Finfo::filter_to_ftype(Finfo::ftype_to_filter(t)), t) << t;

    struct Ext {
        int type;
        const char* result;
    };
    for (const Ext& e : {Ext{1, "mol.znt"}, Ext{2, "mol.sdf"}, Ext{5, "mol.mol2"}, Ext{43, "mol.nw"},
                         Ext{41, "mol.ctkf"}, Ext{25, "mol"}, Ext{15, "mol"}, Ext{999, "mol"}})
        EXPECT_EQ(Finfo::set_extension("mol", e.type), e.result) << e.type;
}

TEST(HubLife, StartsEmptyRegistersAndRemovesItsTemporaryFiles)
{
    Hub h;
    EXPECT_EQ(h.compute.get_file_info(), h.hub.get());
    EXPECT_EQ(h.ctkf.finfo, h.hub.get());
    EXPECT_EQ(h.hub->get_numstr(), 0);
    EXPECT_EQ(h.hub->get_selectedstr(), -1);
    EXPECT_FALSE(h.hub->get_append());
    EXPECT_EQ(h.hub->get_input_file_type(), 1);
    EXPECT_TRUE(h.hub->get_full_read_name().isEmpty());
    EXPECT_TRUE(h.hub->get_input_file().isEmpty());
    EXPECT_EQ(h.hub->get_num_recent_files(), 0);
    EXPECT_EQ(h.hub->Mult, 1);
    EXPECT_DOUBLE_EQ(h.hub->dielc, 1.0);

    const std::string log = h.out("zinta.out"), bak = h.out("zinta.bak");
    Hub::spit(log, "log\n");
    Hub::spit(bak, "bak\n");
    h.hub->set_zntOutname(log);
    h.hub->set_zntBakname(bak);
    EXPECT_EQ(h.hub->get_zntOutname(), log);
    h.hub.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bak)));
}

TEST(HubLife, RuntimeFilesLiveInThePrivateFolder)
{
    QTemporaryDir tmp;
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    {
        Hub h;
        ASSERT_TRUE(h.hub->use_private_runtime_files());
        EXPECT_EQ(QString::fromStdString(h.hub->get_zntOutname()), runtimefiles::logName());
        EXPECT_EQ(QString::fromStdString(h.hub->get_zntBakname()), runtimefiles::backupName());
    }
    qputenv("TMPDIR", old);
}

TEST(HubRecent, AFileReadAgainMovesToTheHeadAndSixFilesKeepTheLastFive)
{
    Hub h;
    Finfo& f = *h.hub;
    for (int i = 1; i <= 3; ++i)
        f.set_recent_file(QString("f%1").arg(i), QString("/d/f%1").arg(i), i);
    f.set_recent_file("f1", "/d/f1", 7);
    EXPECT_EQ(f.get_num_recent_files(), 3);
    auto paths = [&f] {
        QStringList l;
        for (int i = 0; i < f.get_num_recent_files(); ++i) {
            QString name, path;
            int type = 0;
            f.get_recent_file(i, name, path, type);
            l << path;
        }
        return l;
    };
    EXPECT_EQ(paths(), QStringList({"/d/f1", "/d/f3", "/d/f2"}));
    EXPECT_EQ(f.get_recent_type("/d/f1"), 7);
    EXPECT_EQ(f.get_recent_type("/d/none"), -1);

    for (int i = 4; i <= 6; ++i)
        f.set_recent_file(QString("f%1").arg(i), QString("/d/f%1").arg(i), i);
    EXPECT_EQ(f.get_num_recent_files(), 5);
    EXPECT_EQ(paths(), QStringList({"/d/f6", "/d/f5", "/d/f4", "/d/f1", "/d/f3"}));
    EXPECT_EQ(f.get_recent_type("/d/f2"), -1);
    EXPECT_EQ(f.get_recent_type("/d/f1"), 7);
}

TEST(HubRecent, SettingsRoundTripTakesFiveAndNamesFromPaths)
{
    SettingsHere here;
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    s.setValue("recentFiles", QStringList{"/a/one.sdf", "/a/two.pdb", "/a/3", "/a/4", "/a/5",
                                          "/a/6", "/a/7"});
    s.setValue("recentFileTypes", QStringList{"2", "x4", "1"});
    Hub h;
    h.hub->readSettings(s);
    EXPECT_EQ(h.hub->get_num_recent_files(), 5);
    QString name, path;
    int type = 0;
    h.hub->get_recent_file(0, name, path, type);
    EXPECT_EQ(name, "one.sdf");
    EXPECT_EQ(type, 2);
    h.hub->get_recent_file(1, name, path, type);
    EXPECT_EQ(type, 0) << "a type that is no number";
    h.hub->get_recent_file(4, name, path, type);
    EXPECT_EQ(name, "5");

    h.hub->writeSettings(s);
    Hub again;
    again.hub->readSettings(s);
    EXPECT_EQ(again.hub->get_num_recent_files(), 5);
    again.hub->get_recent_file(2, name, path, type);
    EXPECT_EQ(path, "/a/3");
    EXPECT_EQ(type, 1);
}

TEST(HubChoice, SaveNameGetsItsExtensionAndTheOverwriteAnswerHoldsForOneSave)
{
    SettingsHere here;
    Answers p;
    Hub h;
    QDir(h.tmp.path()).mkpath("with.dot");
    const QString plain = h.tmp.path() + "/mol";
    const QString dotted = h.tmp.path() + "/with.dot/mol";
    const QStringList filters{Finfo::ftype_to_filter(2)};

    int type = 0;
    p.files.push_back({true, plain, filters[0]});
    EXPECT_EQ(h.hub->get_writefileName("Save", filters, &type), plain + ".sdf");
    EXPECT_EQ(type, 2);
    p.files.push_back({true, dotted, filters[0]});
    EXPECT_EQ(h.hub->get_writefileName("Save", filters, &type), dotted + ".sdf")
        << "only the file's own name decides";

    // An existing file: Append for this save, then a new file truncates.
    Hub::spit((plain + ".sdf").toStdString(), "old\n");
    p.files.push_back({true, plain, filters[0]});
    p.labelled.push_back(2);
    EXPECT_EQ(h.hub->get_writefileName("Save", filters, &type), plain + ".sdf");
    EXPECT_TRUE(h.hub->get_append());
    EXPECT_EQ(p.asked.back().text, "The file exists. Do you want to overwrite or append?");
    p.files.push_back({true, h.tmp.path() + "/new", filters[0]});
    h.hub->get_writefileName("Save", filters, &type);
    EXPECT_FALSE(h.hub->get_append());

    p.files.push_back({true, plain, filters[0]});
    p.labelled.push_back(1);
    EXPECT_EQ(h.hub->get_writefileName("Save", filters, &type), plain + ".sdf");
    EXPECT_FALSE(h.hub->get_append());

    p.files.push_back({true, plain, filters[0]});
    p.labelled.push_back(0);
    EXPECT_TRUE(h.hub->get_writefileName("Save", filters, &type).isEmpty());
    EXPECT_EQ(type, -1);

    EXPECT_TRUE(h.hub->get_writefileName("Save", filters, &type).isEmpty()) << "cancelled dialog";
    EXPECT_EQ(type, -1);
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    EXPECT_EQ(s.value("Save Molecule Filter").toString(), filters[0]);
    EXPECT_EQ(s.value("Save Molecule Path").toString(), h.tmp.path());
}

TEST(HubChoice, AHandlerWithoutLabelledButtonsOffersTheAnswersAsAList)
{
    SettingsHere here;
    RecordingPrompt p;
    Hub h;
    const QString name = h.tmp.path() + "/old.xyz";
    Hub::spit(name.toStdString(), "x\n");
    p.files.push_back({true, name, Finfo::ftype_to_filter(3)});
    p.items.push_back(2);
    int type = 0;
    EXPECT_EQ(h.hub->get_writefileName("Save", {Finfo::ftype_to_filter(3)}, &type), name);
    EXPECT_TRUE(h.hub->get_append());
    EXPECT_EQ(p.asked.back().kind, "choose");
}

TEST(HubChoice, OpenRecordsTheFileAndTheRecentListOnlyAfterARead)
{
    SettingsHere here;
    Answers p;
    Hub h;
    const std::string gamess = h.out("run.log");
    Hub::spit(gamess, "  ***** GAMESS VERSION 2021 *****\n");
    p.files.push_back({true, QString::fromStdString(gamess), Finfo::ftype_to_filter(15)});
    ASSERT_TRUE(h.hub->get_readfile_single());
    EXPECT_EQ(p.asked[0].title, "Read Structure File");
    EXPECT_EQ(h.hub->get_input_file_type(), 20) << "re-typed by its content";
    EXPECT_EQ(h.hub->get_input_file(), "run.log");
    EXPECT_EQ(h.hub->get_num_recent_files(), 0) << "not read yet";

    const std::string water = h.out("water.xyz");
    Hub::spit(water, kWater);
    p.files.push_back({true, QString::fromStdString(water), Finfo::ftype_to_filter(3)});
    ASSERT_TRUE(h.hub->get_readfile_single());
    int signals_ = 0;
    QObject::connect(h.hub.get(), &Finfo::updateReadFile, [&] { ++signals_; });
    EXPECT_TRUE(h.hub->get_readfile_name(0));
    EXPECT_EQ(signals_, 0);
    EXPECT_EQ(h.atom->get_natom(), 0);
    EXPECT_TRUE(h.hub->get_readfile_name(1));
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(h.atom->get_natom(), 3);
    EXPECT_EQ(h.hub->get_recent_type(QString::fromStdString(water)), 3);

    // A file that fails to read stays out of the recent list.
    const std::string bad = h.out("bad.xyz");
    Hub::spit(bad, "two\n");
    p.files.push_back({true, QString::fromStdString(bad), Finfo::ftype_to_filter(3)});
    ASSERT_TRUE(h.hub->get_readfile_single());
    EXPECT_FALSE(h.hub->get_readfile_name(1));
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(h.hub->get_recent_type(QString::fromStdString(bad)), -1);

    EXPECT_FALSE(h.hub->get_readfile_single()) << "cancelled";
}

TEST(HubChoice, SeveralStructuresAreOfferedAndTheChosenOneIsRead)
{
    Answers p;
    Hub h;
    const std::string two = h.out("two.xyz");
    Hub::spit(two, std::string(kWater) + "\n2\nhydrogen\nH 0 0 0\nH 0 0 0.74\n");
    h.hub->set_read_file("two.xyz", QString::fromStdString(two), 3);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 2);
    p.items.push_back(-1);
    EXPECT_FALSE(h.hub->get_readfile_name(1));
    EXPECT_EQ(h.atom->get_natom(), 0);
    EXPECT_EQ(p.asked.back().title, "Select Structure");
    p.items.push_back(1);
    EXPECT_TRUE(h.hub->get_readfile_name(1));
    EXPECT_EQ(h.hub->get_selectedstr(), 2);
    EXPECT_EQ(h.atom->get_natom(), 2);
    EXPECT_EQ(h.atom->get_struct_title(), "hydrogen");
}

TEST(HubPipeline, NewMoleculeIsPlacedBesideTheOthersAndFailuresChangeNothing)
{
    Hub h;
    const std::string water = h.out("water.xyz");
    Hub::spit(water, kWater);
    ASSERT_TRUE(h.read(water, 3));
    EXPECT_EQ(h.atom->get_natom(), 3);
    const int first = h.atom->get_molecule(0);
    ASSERT_TRUE(h.read(water, 3));
    ASSERT_EQ(h.atom->get_natom(), 6);
    EXPECT_NE(h.atom->get_molecule(3), first) << "a molecule number of its own";
    EXPECT_EQ(h.atom->get_molecule(3), h.atom->get_molecule(5));
    double oldMax = -1e9, newMin = 1e9;
    for (int i = 0; i < 3; ++i)
        oldMax = std::max(oldMax, h.atom->get_x(i));
    for (int i = 3; i < 6; ++i)
        newMin = std::min(newMin, h.atom->get_x(i));
    EXPECT_GE(newMin, oldMax - 1e-9) << "placed to the right of the first";
    EXPECT_EQ(h.count_bonds(), 4);

    // A reader that adds nothing leaves every coordinate where it was.
    std::vector<double> x;
    for (int i = 0; i < 6; ++i)
        x.push_back(h.atom->get_x(i));
    const std::string bad = h.out("bad.sdf");
    Hub::spit(bad, "title\n\n\n  2  1  0  0  0  0              1 V2000\n");
    EXPECT_FALSE(h.read(bad, 2));
    ASSERT_EQ(h.atom->get_natom(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(h.atom->get_x(i), x[i]);
    EXPECT_TRUE(h.consistent());
}

TEST(HubPipeline, TypesWithoutAWriterOrReaderSaySo)
{
    RecordingPrompt p;
    Hub h;
    h.atom->make_atom("C", 0, 0, 0);
    for (int t : {11, 14, 29, 999}) {
        EXPECT_FALSE(h.write(h.out("x"), t)) << t;
        ASSERT_FALSE(p.asked.empty());
        EXPECT_EQ(p.asked.back().title, "Write Error");
    }
    h.clear();
    const std::string f = h.out("x.gjf");
    Hub::spit(f, "# hf\n");
    EXPECT_FALSE(h.read(f, 14));
    EXPECT_EQ(h.atom->get_natom(), 0);
}

TEST(HubPipeline, AFileThatCannotBeReadIsToldWhyAndChangesNothing)
{
    RecordingPrompt p;
    Hub h;
    const std::string water = h.out("water.xyz");
    Hub::spit(water, kWater);
    ASSERT_TRUE(h.read(water, 3));
    QDir(QString::fromStdString(h.out(""))).mkdir(QStringLiteral("folder.xyz"));
    struct Case {
        std::string path;
        const char* why;
    } const cases[] = {
        {h.out("gone.xyz"), "the file does not exist"},
        {h.out("folder.xyz"), "this is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        p.asked.clear();
        EXPECT_FALSE(h.read(c.path, 3));
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_EQ(p.asked[0].title, "Read Error");
        EXPECT_TRUE(p.asked[0].text.endsWith(QString::fromLatin1(c.why))) << p.asked[0].text.toStdString();
        EXPECT_EQ(h.atom->get_natom(), 3);
    }
}

TEST(HubChoice, OpenWithoutTypeTakesAFileOfAnyKind)
{
    SettingsHere here;
    RecordingPrompt p;
    Hub h;
    // Filters of the caller's own, which name no file type of the hub.
    const QStringList filters{"Gauss Control File (*.gctrl)", "VCD_JOB file (*.vcd_job)"};
    const QString name = h.tmp.path() + "/job.vcd_job";
    p.files.push_back({true, name, filters[1]});
    EXPECT_EQ(h.hub->get_readfileName("Read", filters, nullptr), name);
    ASSERT_EQ(p.asked.size(), 1u) << "no warning";
    EXPECT_EQ(p.asked[0].kind, "open");

    // A caller that asks for the type still hears that it cannot be told.
    int type = 0;
    p.files.push_back({true, name, filters[1]});
    EXPECT_TRUE(h.hub->get_readfileName("Read", filters, &type).isEmpty());
    EXPECT_EQ(type, -1);
    EXPECT_EQ(p.asked.back().kind, "message");
}
