// The external application page and its registration dialog: enabling by choice, the probe
// files and the associated programs (through the fake and through GIO itself), registering a
// program, and the dialog's OK, Cancel and file browser.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "dialogs/apl_page.h"
#include "dialogs/apl_regist_dlg.h"
#include "dialogs/main_sheet.h"
#include "platform/qt/services.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// Index of this page in the main sheet. Activate switches to it and Leave switches back to page 0,
// and that round trip makes the page store its controls into work and probe again.
constexpr int kPage = 6;

// Records what the probe files looked like when the shell was asked about them.
class ProbingShell : public platform::fake::FakeShell {
public:
    // The existence flag is read at the moment of the query. That lets a test show the probe file
    // was on disk while the shell looked at it, even though the file is gone afterwards.
    std::vector<std::pair<std::string, bool>> asked;  // path, existed then
    // The question goes on to the fake unchanged, so the answers still come from associations.
    bool associatedApp(const std::string& file, platform::AssociatedApp& app) override {
        asked.emplace_back(file, QFile::exists(QString::fromStdString(file)));
        return FakeShell::associatedApp(file, app);
    }
};

class AplPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        ASSERT_TRUE(temp.isValid());
        // files.temp is joined to the probe names as it stands, hence the trailing slash; pointing
        // it into temp lets the tests check that the probes are removed.
        fakes.files.temp = temp.path().toStdString() + "/";
        // Only BMP has a program at first; JPEG has none until a test adds one.
        shell.associations[".bmp"] = {"EOG", "image-x-generic"};
        // The two strings are the stored BMP and JPEG program paths: the tests read gimp back as
        // the BMP path, and eog is the JPEG path handed to the registrar.
        live.launch = {1, 0, 0, 1, "/usr/bin/gimp", "/usr/bin/eog"};
        services = fakes.services();
        // Set after services() is taken, so the page asks the recording shell instead of the
        // fake's own.
        services.shell = &shell;
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, services);
        page = sheet->aplPage();
        // Stands in for the registration dialog. The path comes in as the edit's text and is
        // replaced only when an answer is set; returning false acts as Cancel.
        page->SetRegistrar([this](std::string& path) {
            registrarAsked.push_back(path);
            if (!registrarAnswer) return false;
            path = *registrarAnswer;
            return true;
        });
        sheet->show();
    }
    bool Activate() { return sheet->SetActivePage(kPage); }
    bool Leave() { return sheet->SetActivePage(0); }
    bool Enabled(int id) { return Find(page, id)->isEnabled(); }
    QString Text(int id) { return Find<QLineEdit>(page, id)->text(); }

    QTemporaryDir temp;
    test::FakeServices fakes;
    ProbingShell shell;
    SheetServices services;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CAplPage* page = nullptr;
    std::vector<std::string> registrarAsked;
    std::optional<std::string> registrarAnswer;
};

TEST_F(AplPageTest, ChoiceEnablesTheNameOrThePathAndRegisterButton) {
    ASSERT_TRUE(Activate());
    struct Case {
        int radio, name, path, reg;
        bool associated;
    };
    // Each row is one radio with the name edit, path edit and register button of its type: the
    // first two rows are BMP, the last two JPEG. In each pair one radio enables the name edit and
    // the other enables the path edit and button.
    const Case cases[] = {{1053, 1058, 1055, 1056, false}, {1052, 1058, 1055, 1056, true},
                          {1054, 1059, 1049, 1025, true},  {1003, 1059, 1049, 1025, false}};
    for (const Case& c : cases) {
        Find<QRadioButton>(page, c.radio)->click();
        EXPECT_EQ(Enabled(c.name), c.associated) << c.radio;
        EXPECT_EQ(Enabled(c.path), !c.associated) << c.radio;
        EXPECT_EQ(Enabled(c.reg), !c.associated) << c.radio;
    }
    // The icon labels stay enabled whatever the choice.
    EXPECT_TRUE(Enabled(1060));
    EXPECT_TRUE(Enabled(1061));
    ASSERT_TRUE(Leave());
    // The last radio clicked for each type decides: 1052 enabled the name edit and is stored as 0,
    // 1003 enabled the path and is stored as 1.
    EXPECT_EQ(page->work.bmpAppChoice, 0);
    EXPECT_EQ(page->work.jpegAppChoice, 1);
}

TEST_F(AplPageTest, ActivationProbesBothTypesInTheTemporaryFolderAndRemovesTheProbes) {
    const QString bmp = temp.path() + QStringLiteral("/VMTEMP.bmp");
    const QString jpeg = temp.path() + QStringLiteral("/VMTEMP.jpeg");
    // A probe left behind must neither stop the query nor survive it.
    QFile old(bmp);  // left over from before: used as it is, then removed
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(Activate());
    // Both entries are true: the BMP probe existed because the old file was reused, the JPEG one
    // because the page made it.
    const std::vector<std::pair<std::string, bool>> expected = {{bmp.toStdString(), true},
                                                                {jpeg.toStdString(), true}};
    EXPECT_EQ(shell.asked, expected);
    EXPECT_FALSE(QFile::exists(bmp));
    EXPECT_FALSE(QFile::exists(jpeg));
    EXPECT_EQ(Text(1058), QStringLiteral("EOG"));
    EXPECT_EQ(Text(1059), QString());  // no program for JPEG
    // BMP's program has an icon name and gets a pixmap; JPEG has no program and so no picture.
    EXPECT_FALSE(Find<QLabel>(page, 1060)->pixmap().isNull());
    EXPECT_TRUE(Find<QLabel>(page, 1061)->pixmap().isNull());
    // Every activation asks again.
    shell.associations[".jpeg"] = {"RISTRETTO", ""};
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(Activate());
    // Two queries per activation, so the second activation brings the count to four.
    EXPECT_EQ(shell.asked.size(), 4u);
    EXPECT_EQ(Text(1059), QStringLiteral("RISTRETTO"));
    // Probing changes only what the page shows, never the stored paths.
    EXPECT_EQ(page->work.bmpAppPath, "/usr/bin/gimp");  // the record is untouched by probing
}

TEST_F(AplPageTest, RegisteringShowsThePathAtOnceAndCancelKeepsTheOldOne) {
    ASSERT_TRUE(Activate());
    // Non-ASCII text and a space must come back unchanged.
    registrarAnswer = "/opt/ツール/view er";
    Find<QPushButton>(page, 1025)->click();
    // The registrar starts from what the JPEG path edit shows, here eog.
    EXPECT_EQ(registrarAsked, std::vector<std::string>{"/usr/bin/eog"});
    EXPECT_EQ(Text(1049), QStringLiteral("/opt/ツール/view er"));
    registrarAnswer.reset();
    Find<QRadioButton>(page, 1053)->click();
    // registrarAnswer is empty now, so this register click acts as Cancel.
    Find<QPushButton>(page, 1056)->click();
    EXPECT_EQ(Text(1055), QStringLiteral("/usr/bin/gimp"));
    Find<QPushButton>(&*sheet, CMainSheet::kOkId)->click();
    ASSERT_EQ(sheet->result(), QDialog::Accepted);
    // GetSettings takes live as its base and lays the page's work over it.
    const LaunchSettings back = sheet->GetSettings(live).launch;
    EXPECT_EQ(back.jpegAppPath, "/opt/ツール/view er");
    EXPECT_EQ(back.bmpAppPath, "/usr/bin/gimp");
    EXPECT_EQ(back.bmpAppChoice, 1);
    // Fields set in SetUp and not edited here come back as they were.
    EXPECT_EQ(back.afterAutoCapture, 1);
    EXPECT_EQ(back.afterManualCapture, 0);
}

TEST(AplRegistDlg, OkTakesTheEditAsTypedAndCancelEndsWithoutIt) {
    test::JapaneseApp();
    // Each pass builds its own fake dialogs and dialog, so the OK and Cancel runs share no state.
    for (bool ok : {true, false}) {
        platform::fake::FakeDialogs dialogs;
        CAplRegistDlg dlg(&dialogs);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("アプリケーションの登録"));
        dlg.setPath("/usr/bin/gimp");
        dlg.show();
        auto* edit = Find<QLineEdit>(&dlg, CAplRegistDlg::kPathId);
        EXPECT_EQ(edit->text(), QStringLiteral("/usr/bin/gimp"));
        // OK makes no check on the text, so any text becomes the path.
        edit->setText("not checked at all");
        Find<QPushButton>(&dlg, ok ? CAplRegistDlg::kOkId : CAplRegistDlg::kCancelId)->click();
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        // path() keeps the setPath value until OK copies the edit into it.
        EXPECT_EQ(dlg.path(), ok ? "not checked at all" : "/usr/bin/gimp");
        EXPECT_TRUE(Find<QPushButton>(&dlg, CAplRegistDlg::kOkId)->isDefault());
    }
}

TEST(AplRegistDlg, BrowseStartsAtTheEditAndTakesProgramsWithoutExtension) {
    test::JapaneseApp();
    platform::fake::FakeDialogs dialogs;
    // Answers are used one per file dialog: the first browse gets a path, and the second gets
    // nullopt, which acts as Cancel.
    dialogs.answers = {std::string("/usr/local/bin/viewer"), std::nullopt};
    CAplRegistDlg dlg(&dialogs);
    dlg.setPath("/usr/bin/gimp");
    dlg.show();
    auto* browse = Find<QPushButton>(&dlg, CAplRegistDlg::kBrowseId);
    browse->click();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "外部アプリケーションの設定");
    EXPECT_EQ(dialogs.asked[0].initial, "/usr/bin/gimp");
    // With no default extension and * as the first filter, a program without an extension can be
    // picked.
    EXPECT_EQ(dialogs.asked[0].defaultExt, "");
    EXPECT_EQ(dialogs.asked[0].filter, "ｱﾌﾟﾘｹｰｼｮﾝ (*)|*|All Files (*)|*||");
    auto* edit = Find<QLineEdit>(&dlg, CAplRegistDlg::kPathId);
    EXPECT_EQ(edit->text(), QStringLiteral("/usr/local/bin/viewer"));
    browse->click();  // cancelled
    EXPECT_EQ(edit->text(), QStringLiteral("/usr/local/bin/viewer"));
    // The second browse starts from the edit's current text, not from the setPath value.
    EXPECT_EQ(dialogs.asked[1].initial, "/usr/local/bin/viewer");
    EXPECT_EQ(dlg.path(), "/usr/bin/gimp");  // only OK takes it
}

// The desktop's own answer: a test program registered as the default for BMP only, in a private
// set of XDG folders with no other program.
TEST(AplPageGio, ShowsTheRegisteredDefaultForBmpAndNothingForJpeg) {
    test::JapaneseApp();
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());
    // Private data and config homes, so GIO sees only the entries written below.
    const QString data = xdg.path() + QStringLiteral("/data");
    const QString config = xdg.path() + QStringLiteral("/config");
    QDir().mkpath(data + QStringLiteral("/applications"));
    QDir().mkpath(config);
    // GIO takes only entries whose program exists.
    const QString program = xdg.path() + QStringLiteral("/vemaris-test-viewer.bin");
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    // Without the owner's execute bit the script would not count as an existing program.
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile entry(data + QStringLiteral("/applications/vemaris-test-viewer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" + program.toUtf8() +
                " %f\nIcon=image-x-generic\nMimeType=image/bmp;\n");
    entry.close();
    QFile defaults(config + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // Makes the test viewer the BMP default; nothing is named for JPEG, so that query finds no
    // program.
    defaults.write("[Default Applications]\nimage/bmp=vemaris-test-viewer.desktop\n");
    defaults.close();
    // The system's type database, but none of the system's programs.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), data + QStringLiteral("/mime")));
    // Before the first use of GIO in this process: it reads these once.
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // Setting the DIRS variables as well keeps the system's application folders out of the search.
    qputenv("XDG_DATA_DIRS", data.toUtf8());
    qputenv("XDG_CONFIG_DIRS", config.toUtf8());

    QTemporaryDir temp;
    test::FakeServices fakes;
    fakes.files.temp = temp.path().toStdString() + "/";
    platform::qt::GioShell gio;
    SheetServices services = fakes.services();
    services.shell = &gio;
    // Built without the sheet; calling Activate directly runs the probing.
    CAplPage page(services);
    page.Activate();
    // The name shown is not the entry's Name value but an upper-cased form of the
    // vemaris-test-viewer base name.
    EXPECT_EQ(Find<QLineEdit>(&page, 1058)->text(), QStringLiteral("VEMARIS-TEST-VIEWER"));
    EXPECT_EQ(Find<QLineEdit>(&page, 1059)->text(), QString());
    // The probes made during activation are removed, so the folder ends empty.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST(AplPageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    fakes.shell.associations[".bmp"] = {"EOG", "image-x-generic"};
    fakes.shell.associations[".jpeg"] = {"GIMP", "applications-graphics"};
    CAplPage page(fakes.services());
    // work is set before Activate, which copies it into the controls; here the BMP path is empty.
    page.work = {1, 1, 0, 1, "", "/usr/bin/ristretto"};
    page.Activate();
    page.show();
    // Compared with the stored apl-page picture at 259 by 229.
    test::ExpectRendering(&page, QStringLiteral("apl-page"), 259, 229);
    CAplRegistDlg dlg(&fakes.dialogs);
    dlg.setPath("/usr/bin/ristretto");
    dlg.show();
    test::ExpectRendering(&dlg, QStringLiteral("apl-regist-dlg"), 250, 52);
}

} // namespace
} // namespace vemaris
