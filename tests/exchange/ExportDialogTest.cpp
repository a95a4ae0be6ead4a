/*
 * Checks the export dialog from its list boxes down to the bytes of the files it makes. Tests of
 * the dialog's own state build frmExport on the stack and click its buttons without showing it,
 * while tests of a whole export go through the File menu, with a queued callback that works the
 * modal dialog. The path of the finished file is taken from the last recorded request to open a
 * URL, and the file is then unzipped and searched as XML. Three tests near the end leave the
 * dialog out and inspect the sheet plan built from an open window. Table rows are put in before
 * start() throughout.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "ClipboardFixture.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/Export.h"
#include "exchange/frmExport.h"
#include "frame/JobListSupport.h"
#include "print/frmViewPrint.h"
#include "shell/ChildWindow.h"
#include "state/TableDescriptions.h"
#include "tables/frmTableChuv.h"
#include "tables/frmTableVectors.h"
#include "views/ViewCommands.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// Serves both as the expected content of the source list and as the expected order, since tests
// compare whole lists. Positions count too: "Таблица грузов" is looked up at index 3. The tests
// also find entries by these exact texts.
const QStringList kSorted = {"Векторная диаграмма", "Таблица векторов", "Таблица ВЧ", "Таблица грузов",
                             "Таблица коэффициентов корреляции", "Таблица НЧ", "Таблица приращений",
                             "Таблица режимов", "Таблица скоростей", "Таблица чувствительностей"};

QStringList texts(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
    return t;
}

// Runs the external unzip tool, whose -p option writes one part of the archive to standard output.
// If the tool or the part is absent the result is an empty string, so callers see a failed search
// instead of an error here.
QString unzipped(const QString& file, const QString& part) {
    QProcess p;
    p.start("unzip", {"-p", file, part});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The captions a window's grid shows, in order.
QStringList shownCaptions(const QWidget* w) {
    QStringList captions;
    const shell::ChildWindow* child = shell::AsChildWindow(w);
    if (!child || !child->Grid()) return captions;
    for (const exchange::ShownColumn& c : exchange::ShownColumns(*child->Grid()))
        captions << c.caption;
    return captions;
}

// The texts of a sheet's row, in column order, as the workbook stores them.
QStringList sheetRow(const QString& file, int row) {
    // A workbook keeps its texts in one shared list, and a cell marked t="s" holds only an index
    // into it, so the list is read first. One entry may be split into several formatted runs,
    // which are joined back into one text.
    QStringList shared;
    // The dot does not match a line break in these patterns, so they rely on each element being
    // written on one line.
    static const QRegularExpression item(R"(<si>(.*?)</si>)"), text(R"(<t[^>]*>([^<]*)</t>)");
    for (auto si = item.globalMatch(unzipped(file, "xl/sharedStrings.xml")); si.hasNext();) {
        QString whole;
        for (auto t = text.globalMatch(si.next().captured(1)); t.hasNext();)
            whole += t.next().captured(1);
        shared << whole;
    }
    const QString sheet = unzipped(file, "xl/worksheets/sheet1.xml");
    // Row numbers in the sheet's XML start at 1, so the row the sheet plan calls 4 is asked for
    // here as 5.
    const QRegularExpression rowXml(QStringLiteral(R"(<row r="%1"[^>]*>(.*?)</row>)").arg(row));
    // Takes text cells only. Numbers and blanks are passed over, so a position in the result
    // equals the column only when the whole row is text, as in a header row. For example, a cell
    // with <v>7</v> gives the eighth shared text.
    static const QRegularExpression cell(R"(<c r="[A-Z]+\d+"[^>]*t="s"[^>]*><v>(\d+)</v></c>)");
    QStringList texts;
    for (auto c = cell.globalMatch(rowXml.match(sheet).captured(1)); c.hasNext();)
        texts << shared.value(c.next().captured(1).toInt());
    return texts;
}

// The header cells of a document's tables, one list per table.
QList<QStringList> documentHeaders(const QString& file) {
    QList<QStringList> headers;
    // The lazy match stops at the first row of each table, which is the header. A cell without
    // text still adds an empty string, so positions in the list stay equal to columns.
    static const QRegularExpression table(R"(<w:tbl>.*?<w:tr>(.*?)</w:tr>)"),
        cell(R"(<w:tc>(.*?)</w:tc>)"), text(R"(<w:t[^>]*>([^<]*)</w:t>)");
    for (auto t = table.globalMatch(unzipped(file, "word/document.xml")); t.hasNext();) {
        QStringList row;
        for (auto c = cell.globalMatch(t.next().captured(1)); c.hasNext();) {
            QString whole;
            for (auto r = text.globalMatch(c.next().captured(1)); r.hasNext();)
                whole += r.next().captured(1);
            row << whole;
        }
        headers << row;
    }
    return headers;
}

// Adds to the clipboard fixture what an export needs: opening the dialog from the menu, moving
// entries into the target list and finding the file produced.
class ExportDialogTest : public ClipboardFixture {
protected:
    void SetUp() override {
        ClipboardFixture::SetUp();
        installed_.push_back(&shell::Procedures().frmExport.ShowModal);
    }
    void TearDown() override {
        // Removes the exported files so that one test's output is not there for the next.
        QDir(exchange::ExportFolder()).removeRecursively();
        ClipboardFixture::TearDown();
    }

    // For tests that open the dialog from the menu, which blocks in a modal loop. Tests that only
    // construct frmExport call start() alone.
    void startWithModalLoops() {
        allowModalLoops();
        start();
    }

    // Opens File > "Экспорт", lets `drive` work the dialog and returns whether it opened.
    bool exportFromMenu(const std::function<void(frmExport*)>& drive) {
        bool opened = false;
        // Must be queued before the menu action is triggered, because trigger() does not return
        // until the dialog closes; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmExport*>(QApplication::activeModalWidget());
            if (!d) return;
            opened = true;
            drive(d);
            // A callback that leaves the dialog open would block the test for good, so it is
            // cancelled here.
            if (d->isVisible()) d->cmdCancel->click();
        });
        EXPECT_TRUE(main_->mnuFileExport->isEnabled());
        main_->mnuFileExport->trigger();
        // If no dialog came up, the timer is still pending. It has to run now, while the locals it
        // captured by reference exist; it then finds no frmExport and `opened` stays false.
        QApplication::processEvents();
        return opened;
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    static void include(frmExport* d, const QString& entry, bool landscape = false) {
        const auto found = d->lstSource->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        d->lstSource->setCurrentItem(found.front());
        d->cmdAdd->click();
        // A newly included entry goes to the end of the target list, so the last item is the one
        // just added. Its check mark asks for a landscape page.
        if (landscape) d->lstDist->item(d->lstDist->count() - 1)->setCheckState(Qt::Checked);
    }

    QString exportedFile() {
        // Takes the latest request, so after a second export this gives the second file. The
        // request is recorded even when opening is set to fail, which lets that test learn the
        // path as well.
        const auto urls = user_->calls(Kind::OpenUrl);
        if (urls.isEmpty()) return {};
        return QUrl(urls.back().text).toLocalFile();
    }
};

TEST_F(ExportDialogTest, OpensWithTheTenEntriesSortedAndOnlyIncludeEnabled) {
    start();
    {
        // The inner scope ends the dialog's life, so that gExportLoaded can be checked both while
        // it exists and after its destruction.
        frmExport d(main_);
        EXPECT_TRUE(gExportLoaded);
        EXPECT_EQ(d.windowTitle(), "Экспорт");
        EXPECT_EQ(texts(d.lstSource), kSorted);
        ASSERT_EQ(d.lstSource->selectedItems().size(), 1);
        EXPECT_EQ(d.lstSource->selectedItems().front()->text(), "Векторная диаграмма");
        EXPECT_EQ(d.lstDist->count(), 0);
        EXPECT_TRUE(d.cmdAdd->isEnabled());
        EXPECT_TRUE(d.cmdAddAll->isEnabled());
        EXPECT_FALSE(d.cmdDel->isEnabled());
        EXPECT_FALSE(d.cmdDelAll->isEnabled());
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_TRUE(d.optConvert[0]->isChecked());
        EXPECT_TRUE(d.optConvert[0]->font().bold());
        // The dialog is never shown here, so isVisible() would be false for both pictures.
        // isHidden() tells which one was hidden explicitly.
        EXPECT_FALSE(d.pctWord->isHidden());
        EXPECT_TRUE(d.pctExcel->isHidden());
        EXPECT_TRUE(d.cmdOK->isDefault());
    }
    EXPECT_FALSE(gExportLoaded);
}

TEST_F(ExportDialogTest, IncludeTakesTheTopEntryEachTimeAndExcludeNeedsASelection) {
    start();
    frmExport d(main_);
    // Nothing is selected between clicks, so the selection has to move to the new top entry by
    // itself each time. Ten clicks then reproduce the sorted order in the target list.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(d.cmdAdd->isEnabled()) << i;
        d.cmdAdd->click();
    }
    EXPECT_EQ(texts(d.lstDist), kSorted) << "the export order is the order of inclusion";
    EXPECT_FALSE(d.cmdAdd->isEnabled());
    EXPECT_FALSE(d.cmdAddAll->isEnabled());
    EXPECT_TRUE(d.cmdOK->isEnabled());

    // Nothing selected in the target list: "Исключить" stays enabled and does nothing.
    d.lstDist->clearSelection();
    d.cmdDel->click();
    EXPECT_EQ(d.lstDist->count(), 10);
    EXPECT_TRUE(d.cmdDel->isEnabled());

    // An entry marked, excluded and included again comes back unchecked at the end.
    QListWidgetItem* gruz = d.lstDist->item(3);
    ASSERT_EQ(gruz->text(), "Таблица грузов");
    gruz->setCheckState(Qt::Checked);
    d.lstDist->setCurrentItem(gruz);
    d.cmdDel->click();
    EXPECT_EQ(texts(d.lstSource), QStringList{"Таблица грузов"});
    EXPECT_TRUE(d.lstDist->selectedItems().isEmpty());
    EXPECT_TRUE(d.cmdAdd->isEnabled());
    d.lstSource->setCurrentRow(0);
    d.cmdAdd->click();
    // Nine entries remained at indexes 0 to 8, so the returning one lands at 9 and not at its old
    // index 3.
    EXPECT_EQ(d.lstDist->item(9)->text(), "Таблица грузов");
    EXPECT_EQ(d.lstDist->item(9)->checkState(), Qt::Unchecked);

    // Everything back, then everything in again.
    d.cmdDelAll->click();
    // "Таблица грузов" was last in the target list, at index 9, yet returns to index 3 here. The
    // source order therefore does not depend on the order of exclusion.
    EXPECT_EQ(texts(d.lstSource), kSorted) << "each returns to its sorted place";
    EXPECT_FALSE(d.cmdOK->isEnabled());
    EXPECT_FALSE(d.cmdDel->isEnabled());
    EXPECT_TRUE(d.cmdAddAll->isEnabled());
    d.cmdAddAll->click();
    EXPECT_EQ(texts(d.lstDist), kSorted);
    EXPECT_EQ(d.lstSource->count(), 0);
    EXPECT_TRUE(d.cmdDelAll->isEnabled());
}

TEST_F(ExportDialogTest, TheTargetChoiceSwitchesPictureAndBoldCaption) {
    start();
    frmExport d(main_);
    // Index 1 is the workbook and index 0 the document, which is the choice at opening.
    d.optConvert[1]->click();
    EXPECT_TRUE(d.pctWord->isHidden());
    EXPECT_FALSE(d.pctExcel->isHidden());
    EXPECT_TRUE(d.optConvert[1]->font().bold());
    EXPECT_FALSE(d.optConvert[0]->font().bold());
    d.optConvert[0]->click();
    EXPECT_FALSE(d.pctWord->isHidden());
    EXPECT_TRUE(d.optConvert[0]->font().bold());
}

TEST_F(ExportDialogTest, AWorkbookOfTwoTablesOpensTheClosedWindowAndKeepsTheSheetOrder) {
    addRow(kVectors, 1, 1.5);
    addRow(kVectors, 2, 2.5);
    addRow(kGruz, 1, 75);
    startWithModalLoops();
    // Makes sure the window is not there beforehand; otherwise finding it after the export would
    // prove nothing.
    ASSERT_EQ(forms::existing<frmTableVectors>(), nullptr);
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Таблица векторов");
        include(d, "Таблица грузов", true);
        include(d, "Векторная диаграмма");  // nothing in a workbook
        d->optConvert[1]->click();
        d->cmdOK->click();
    }));
    EXPECT_TRUE(messages().isEmpty()) << (messages().isEmpty() ? std::string() : messages().front().text.toStdString());
    EXPECT_NE(forms::existing<frmTableVectors>(), nullptr) << "the closed window was opened and stays";
    EXPECT_FALSE(gExportLoaded);

    const QString file = exportedFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith(".xlsx"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), exchange::ExportFolder());
    // Qt keeps one hex digit of permission bits per class of user. The mask 0x0077 covers the
    // group and all others, and leaves the owner's bits out.
    EXPECT_EQ(QFileInfo(exchange::ExportFolder()).permissions() & 0x0077, 0)
        << "nobody but the user reads the folder";
    const QString workbook = unzipped(file, "xl/workbook.xml");
    // The sheets are expected in the reverse of the order of inclusion: loads, included after
    // vectors, come first, and "Лист1" is last. indexOf gives -1 for a missing name, so the check
    // of the first position followed by the two comparisons also proves that the other two names
    // are present.
    const qsizetype gruz = workbook.indexOf("Таблица грузов"), vectors = workbook.indexOf("Таблица векторов"),
                    own = workbook.indexOf("Лист1");
    ASSERT_GE(gruz, 0) << workbook.toStdString();
    EXPECT_LT(gruz, vectors);
    EXPECT_LT(vectors, own);
    // The first sheet is the one included with the landscape mark, and the second was left
    // unmarked, so the orientation has followed its own table through the reordering.
    EXPECT_TRUE(unzipped(file, "xl/worksheets/sheet1.xml").contains("orientation=\"landscape\""));
    EXPECT_TRUE(unzipped(file, "xl/worksheets/sheet2.xml").contains("orientation=\"portrait\""));
}

TEST_F(ExportDialogTest, ADocumentWithTheDiagramCarriesItsPictureAndEachExportIsANewFile) {
    addRow(kVectors, 1, 40);
    addRow(kVectors, 2, 60);
    startWithModalLoops();
    // Has to be in place before the export starts, since the preview opens from within it and
    // would otherwise wait for a user.
    OnDialog<frmViewPrint> preview([&](frmViewPrint& p) {
        EXPECT_EQ(gPrinted.sheet, state::Sheet::Diagram);
        EXPECT_TRUE(exportedFile().isEmpty()) << "the document waits for the preview to close";
        p.Button("Plus")->trigger();  // the user's zoom does not reach the document
        // Rejecting the preview only closes it. The export goes on and the document still gets its
        // picture.
        p.reject();
    });
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Векторная диаграмма", true);
        include(d, "Таблица векторов");
        d->cmdOK->click();
    }));
    EXPECT_EQ(preview.times(), 1) << "the diagram's page is shown before it goes into the document";
    EXPECT_TRUE(messages().isEmpty());
    const QString first = exportedFile();
    ASSERT_TRUE(first.endsWith(".docx")) << first.toStdString();
    const QString listing = unzipped(first, "word/document.xml");
    EXPECT_TRUE(listing.contains("Таблица векторов"));
    EXPECT_TRUE(listing.contains("w:orient=\"landscape\""));
    EXPECT_TRUE(listing.contains("r:embed=\"rIdImage1\""));
    QProcess zip;
    // The document refers to the picture by an id, so the archive's listing is checked as well to
    // show that the image is really packed in it.
    zip.start("unzip", {"-l", first});
    zip.waitForFinished(30000);
    EXPECT_TRUE(zip.readAllStandardOutput().contains("word/media/image1.png"));

    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Таблица векторов");
        d->cmdOK->click();
    }));
    EXPECT_NE(exportedFile(), first) << "a new file each time";
    EXPECT_TRUE(QFile::exists(first)) << "the earlier one may still be open in the office program";
}

TEST_F(ExportDialogTest, ADiagramWhoseRunListContinuesCarriesBothPages) {
    // The values run from 20 (n = 50) to 69 (n = 49). Each of the 120 runs also gets a named mode,
    // which makes the run list too long for one page.
    for (int n = 1; n <= 120; ++n) {
        addRow(kVectors, n, 20 + n % 50);
        prepare("INSERT INTO Mode (N, Mode, Key) VALUES (?, ?, ?)",
                {n, QStringLiteral("Режим %1").arg(n), key_});
    }
    startWithModalLoops();
    OnDialog<frmViewPrint> preview([&](frmViewPrint& p) { p.reject(); });
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Векторная диаграмма");
        d->cmdOK->click();
    }));
    const QString listing = unzipped(exportedFile(), "word/document.xml");
    EXPECT_TRUE(listing.contains("r:embed=\"rIdImage1\""));
    EXPECT_TRUE(listing.contains("r:embed=\"rIdImage2\"")) << "the run list's second page";
}

TEST_F(ExportDialogTest, AFileThatDoesNotOpenIsToldWithItsPath) {
    addRow(kVectors, 1, 1.5);
    startWithModalLoops();
    user_->answerUrl(false);
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Таблица векторов");
        d->cmdOK->click();
    }));
    const QString file = exportedFile();
    // Exactly one message is expected, so a failure to open is not reported twice.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().text.contains(QDir::toNativeSeparators(file))) << messages().front().text.toStdString();
    EXPECT_EQ(messages().front().title, "Экспорт");
    EXPECT_TRUE(QFile::exists(file)) << "the file stays for the user to open by hand";
}

TEST_F(ExportDialogTest, AFolderThatCannotBeWrittenIsToldWithItsPath) {
    addRow(kVectors, 1, 1.5);
    startWithModalLoops();
    const QString folder = exchange::ExportFolder();
    // Read and execute without write lets the folder be listed and entered, but no file can be
    // created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Root is not bound by permission bits, so the failure cannot be provoked that way.
    if (QFileInfo(folder).isWritable()) GTEST_SKIP() << "the folder stays writable (run as root)";
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Таблица векторов");
        d->cmdOK->click();
    }));
    // Write access is given back before the checks on the message, because a failed ASSERT leaves
    // the test at once and TearDown still has to empty the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().text.contains(QDir::toNativeSeparators(folder)));
    EXPECT_TRUE(user_->calls(Kind::OpenUrl).isEmpty());
}

// The export's folder on a disk that turned read-only: the message names the folder and
// says the disk is read-only.
TEST_F(ExportDialogTest, AFolderOnAReadOnlyDiskIsToldWithItsPath) {
#ifdef Q_OS_LINUX
    addRow(kVectors, 1, 1.5);
    startWithModalLoops();
    const QString folder = exchange::ExportFolder();
    const QByteArray where = QFile::encodeName(folder);
    // The user id is tested first, so a mount is attempted only as root. Unlike permission bits, a
    // read-only mount stops root too.
    if (::geteuid() != 0 || ::mount("tmpfs", where.constData(), "tmpfs",
                                    MS_RDONLY | MS_NOSUID | MS_NODEV, "size=65536") != 0)
        GTEST_SKIP() << "no right to mount a disk";
    // The result is kept and asserted only after the unmount, so a failed assertion cannot leave
    // the disk mounted over the folder. MNT_DETACH detaches it even while something still uses it.
    const bool exported = exportFromMenu([&](frmExport* d) {
        include(d, "Таблица векторов");
        d->cmdOK->click();
    });
    ::umount2(where.constData(), MNT_DETACH);
    ASSERT_TRUE(exported);
    ASSERT_EQ(messages().size(), 1);
    const QString text = messages().front().text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder))) << text.toStdString();
    EXPECT_TRUE(text.contains("только для чтения")) << text.toStdString();
    EXPECT_TRUE(user_->calls(Kind::OpenUrl).isEmpty());
#else
    GTEST_SKIP() << "mounts a disk";
#endif
}

TEST_F(ExportDialogTest, CancelStartsNothing) {
    startWithModalLoops();
    // All ten entries are included first, so cancelling is tested with a full target list; still
    // no table window may open.
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        d->cmdAddAll->click();
        d->cmdCancel->click();
    }));
    EXPECT_TRUE(user_->calls(Kind::OpenUrl).isEmpty());
    EXPECT_EQ(forms::existing<frmTableVectors>(), nullptr);
    EXPECT_FALSE(gExportLoaded);
}

TEST_F(ExportDialogTest, AWindowIsExportedAsItShowsHiddenColumnsLeavingNoGap) {
    showPoints(2);
    addRow(kVectors, 1, 1.5);
    // Leaves the second point without an amplitude but with a phase, the case in which a dropped
    // blank would shift the values after it.
    prepare("UPDATE Vectors SET A2=NULL, F2=45 WHERE Key=?", {key_});
    start();
    tables::TableWindow* w = open(kVectors);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(exchange::EntryWindow(&state::kTableVectors), w);
    const exchange::TableData t = exchange::WindowTable(*w);
    QStringList captions;
    for (const auto& c : t.columns) captions << c.caption;
    EXPECT_EQ(captions, QStringList({"№ режима", "1(A)", "1(Ф)", "2(A)", "2(Ф)"}));
    const auto plan = exchange::ExcelBuildData(t, false, exchange::CurrentSheetTitles());
    ASSERT_TRUE(plan.has_value());
    // Plan rows and columns count from 0: row 4 holds the captions and row 5 the first data.
    // Columns 3 and 4 are "2(A)" and "2(Ф)", so a skipped Null would put 45 under the amplitude.
    EXPECT_EQ(plan->cell(5, 3)->kind, exchange::SheetCell::Kind::Blank) << "Null amplitude";
    EXPECT_EQ(exchange::ShownText(*plan, *plan->cell(5, 4)), "45")
        << "the phase stays under its own caption";
    EXPECT_EQ(plan->cell(1, 0)->text, "Таблицы") << "the job's description";
    EXPECT_EQ(plan->cell(2, 0)->text, "Направление: Вертикальное");
}

TEST_F(ExportDialogTest, TheIncrementsEntryTakesTheVariantTheWindowShows) {
    for (int n : {1, 2, 3}) addRow(kVectors, n, 10 * n);
    start();
    main_->findChild<QAction*>("mnuViewTablePrirarLarge")->trigger();
    QApplication::processEvents();
    QWidget* w = exchange::EntryWindow(&state::kTablePrirar);
    ASSERT_NE(w, nullptr);
    const auto plan = exchange::ExcelBuildData(exchange::WindowTable(*w), false, exchange::CurrentSheetTitles());
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->cell(3, 0)->text, "Таблица приращений (Расширенная)");
    // The full title has 32 characters and Excel allows 31 in a sheet name, so the closing bracket
    // is lost. The title cell inside the sheet keeps the whole text.
    EXPECT_EQ(plan->name, "Таблица приращений (Расширенная");
}

TEST_F(ExportDialogTest, TheSensitivityEntryExportsTheExtendedViewWithItsJobColumns) {
    prepare("INSERT INTO Chuv (N, P, A1, F1, Direction, Key, Status) VALUES (1, 'I', 2.5, 10, 1, ?, 'Ручной ввод')",
            {key_});
    start();
    main_->mnuViewTableChuvAll->trigger();
    QApplication::processEvents();
    QWidget* w = exchange::EntryWindow(&state::kTableChuv);
    ASSERT_NE(w, nullptr);
    const auto plan = exchange::ExcelBuildData(exchange::WindowTable(*w), true, exchange::CurrentSheetTitles());
    ASSERT_TRUE(plan.has_value());
    // Cut to 31 characters as well, here in the middle of the word.
    EXPECT_EQ(plan->name, "Таблица чувствительностей (Расш");
    QStringList header, row;
    // cell() gives null past the last column, which ends the loop; a blank cell is not null. Both
    // lists grow together, so an index found in the header is valid in the row.
    for (int col = 0; plan->cell(4, col); ++col) {
        header << plan->cell(4, col)->text;
        row << exchange::ShownText(*plan, *plan->cell(5, col));
    }
    const qsizetype type = header.indexOf("Тип"), a1 = header.indexOf("1 (A)"), status = header.indexOf("Статус");
    ASSERT_GE(type, 0) << header.join('|').toStdString();
    // The inserted Chuv row has no type, so this value comes from the job it belongs to.
    EXPECT_EQ(row[type], "К-300-240");
    ASSERT_GE(a1, 0) << header.join('|').toStdString();
    EXPECT_EQ(row[a1], "2.50");
    ASSERT_GE(status, 0);
    EXPECT_EQ(row[status], "Ручной ввод");
}

// The extended sensitivity view heads its point columns with the point names of the
// row's job. Whether the window was open or the export opened it, the files carry
// exactly the captions the grid shows, and the window keeps them.
TEST_F(ExportDialogTest, TheExtendedViewExportsTheCaptionsItShowsAndKeepsThem) {
    prepare("UPDATE Config SET Name1=?, Name2=? WHERE Key=?", {"1 ЦВД", "2 ЦВД", key_});
    prepare(
        "INSERT INTO Chuv (N, P, A1, F1, A2, F2, Direction, Key, Status) "
        "VALUES (1, 'I', 2.5, 10, 3.5, 20, 1, ?, 'Ручной ввод')",
        {key_});
    startWithModalLoops();
    main_->mnuViewTableChuvAll->trigger();
    QApplication::processEvents();
    QWidget* w = exchange::EntryWindow(&state::kTableChuv);
    ASSERT_NE(w, nullptr);
    // The reference for the rest of the test: the reopened window, the document and the workbook
    // are each compared with this list.
    const QStringList shown = shownCaptions(w);
    ASSERT_TRUE(shown.contains("1 ЦВД (A)") && shown.contains("2 ЦВД (Ф)"))
        << shown.join(" | ").toStdString();
    // Closing forces the next export to open the window itself. The pointer is not used again
    // until it has been looked up anew.
    close(w);
    ASSERT_EQ(forms::existing<frmTableChuv>(), nullptr);

    // Closed, the export opens it in the view chosen last.
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Таблица чувствительностей", true);
        d->cmdOK->click();
    }));
    EXPECT_TRUE(messages().isEmpty());
    w = forms::existing<frmTableChuv>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Таблица чувствительностей (Расширенная)");
    EXPECT_EQ(shownCaptions(w), shown) << "the window opened by the export names its columns";
    const QList<QStringList> headers = documentHeaders(exportedFile());
    ASSERT_FALSE(headers.isEmpty());
    // With blocks of "№, a, b" and "№, c", the first is taken whole and the second without its
    // first column, giving "№, a, b, c".
    QStringList inDocument = headers.front();
    // Further blocks of columns repeat the first column; together they show every one.
    for (qsizetype b = 1; b < headers.size(); ++b) inDocument += headers[b].mid(1);
    EXPECT_EQ(inDocument, shown);

    // Open, it is exported as it stands, and stays so.
    ASSERT_TRUE(exportFromMenu([&](frmExport* d) {
        include(d, "Таблица чувствительностей");
        d->optConvert[1]->click();
        d->cmdOK->click();
    }));
    EXPECT_TRUE(messages().isEmpty());
    // Sheet row 5 is the caption row. It is all text, so no column is missing from the list and it
    // can be compared directly.
    EXPECT_EQ(sheetRow(exportedFile(), 5), shown);
    EXPECT_EQ(shownCaptions(w), shown) << "the window's captions after the export";
}

}  // namespace
