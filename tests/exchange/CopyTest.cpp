/*
 * Drives the copy command against real child windows and reads the result back from the fixture's
 * in-memory clipboard. Table tests store their rows before opening the window that shows them,
 * take the text through copy() and split it at CR LF: the window's caption, the grid's caption if
 * it has one, the column titles, the data rows, and an empty last piece because the text ends with
 * a line end. Copying acts on the main window's current child, so the order in which windows are
 * opened decides what is copied. Other tests check pictures, the emptying of the clipboard, and a
 * copied table pasted back into the database.
 */
#include "ClipboardFixture.h"
#include "exchange/Copy.h"
#include "exchange/Paste.h"
#include "shell/ChildWindow.h"
#include "views/ViewCommands.h"
#include "views/frmDiagram.h"
#include "dao/Vb.h"

namespace {

using CopyTest = ClipboardFixture;

const QString kVectorsColumns =
    "№ режима\t1(А)\t1(Ф)\t2(А)\t2(Ф)\t3(А)\t3(Ф)\t4(А)\t4(Ф)\t5(А)\t5(Ф)\t6(А)\t6(Ф)\t7(А)\t7(Ф)\t8(А)"
    "\t8(Ф)\t";

TEST_F(CopyTest, AnEmptyTableGivesItsCaptionTitleAndColumnsOnly) {
    start();
    tables::TableWindow* w = open(kVectors);
    const QString text = copy();
    const QStringList lines = text.split("\r\n");
    // Three lines, each ended by CR LF, split into four pieces; the fourth is the empty text after
    // the last line end. The later tests add the same 1 to their expected counts.
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines[0], "Таблица векторов");
    EXPECT_EQ(lines[1], w->dbGrid->Caption());
    EXPECT_TRUE(lines[2].endsWith('\t'));
    // A TAB follows the last title as well as those between titles, so the TABs number the same as
    // the columns, not one fewer.
    EXPECT_EQ(lines[2].count('\t'), w->dbGrid->Columns().Count());
    EXPECT_EQ(lines[3], "") << "the last line ends with CR LF too";

    // A grid without a caption gives no second line.
    w->dbGrid->setCaption("");
    EXPECT_EQ(copy(), "Таблица векторов\r\n" + lines[2] + "\r\n");
}

TEST_F(CopyTest, RowsHoldEveryRunTheHiddenPointsLeftOutAndNullAsAnEmptyCell) {
    showPoints(8);
    prepare("UPDATE Config SET Visible3=0 WHERE Key=?", {key_});
    addRow(kVectors, 1, 1.5);
    addRow(kVectors, 2, 2.25, 1, -1, false);  // a run the grid hides
    // Changes both runs of the job, so the two expected rows below differ only in their run number
    // and first amplitude.
    prepare("UPDATE Vectors SET F1=30, A2=NULL WHERE Key=?", {key_});
    start();
    tables::TableWindow* w = open(kVectors);
    // Gives the grid a current cell before the copy, so that the check on Row() below has a
    // position to compare with.
    w->dbGrid->setCurrentCell(0, 2);
    const QString text = copy();
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 6) << text.toStdString();
    EXPECT_FALSE(lines[2].contains("3(А)"));
    // One column for the run number and two for each of the seven points still shown: 1 + 7 * 2 =
    // 15, each followed by a TAB.
    EXPECT_EQ(lines[2].count('\t'), 15);
    // Reads as run 1, A1 = 1,5 with a decimal comma, F1 = 30, A2 empty for Null, F2 = 0. The next
    // 0 belongs to point 4, since point 3 is left out.
    EXPECT_TRUE(lines[3].startsWith("1\t1,5\t30\t\t0\t0\t")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("2\t2,25\t30\t\t0\t0\t")) << lines[4].toStdString();
    EXPECT_EQ(lines[3].count('\t'), 15);
    EXPECT_EQ(w->dbGrid->Row(), 0) << "the grid stays on its row";
    // The text held two runs while the grid still counts one: copying reaches the hidden run
    // without making it visible in the grid.
    EXPECT_EQ(w->dbGrid->RecordCount(), 1);
}

TEST_F(CopyTest, EveryTableWindowCopiesItsOwnRows) {
    // One row for each table, all with the value 75, stored before start() so that each window
    // finds its row when it opens.
    for (const TableCase& c : {kMode, kSpeed, kLowFreq, kHighFreq, kGruz}) addRow(c, 1, 75);
    start();
    for (const TableCase& c : {kMode, kSpeed, kLowFreq, kHighFreq, kGruz}) {
        SCOPED_TRACE(c.window);
        tables::TableWindow* w = open(c);
        const QStringList lines = copy().split("\r\n");
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], w->windowTitle());
        // Caption, titles, one row and the empty last piece make 4; a grid caption adds the fifth.
        EXPECT_EQ(lines.size(), w->dbGrid->Caption().isEmpty() ? 4 : 5);
        // The row is the last piece but one. TABs on both sides show that 75 is a whole cell and
        // not part of another number.
        EXPECT_TRUE(lines[lines.size() - 2].contains("\t75\t"));
    }
}

TEST_F(CopyTest, TheIncrementsCopyTheScratchTableAsLastComputed) {
    for (int n : {1, 2, 5}) addRow(kVectors, n, 10 * n);
    start();
    const TableCase prirar{"mnuViewTablePrirarSmall", "frmTablePrirar", "Prirar", "A1", false};
    tables::TableWindow* w = open(prirar);
    ASSERT_NE(w, nullptr);
    const QStringList lines = copy().split("\r\n");
    // Three header lines, two rows of increments from the three runs 1, 2 and 5, and the empty
    // last piece.
    ASSERT_EQ(lines.size(), 3 + 2 + 1);
    EXPECT_EQ(lines[0], "Таблица приращений (Основная)");
    EXPECT_EQ(lines[1], w->dbGrid->Caption());
    EXPECT_EQ(lines[3].count('\t'), lines[2].count('\t'));
}

TEST_F(CopyTest, CorrelationAndMaximumIncrementsCopyTheirScratchTables) {
    for (int n : {1, 2, 5}) addRow(kVectors, n, 10 * n);
    for (int n : {1, 2, 5}) addRow(kMode, n, 100 + n * n);
    start();
    const std::pair<const char*, const char*> windows[] = {
        {"mnuViewTablePrirarMax", "Таблица максимальных приращений"},
        {"mnuViewTableCorelation0", "Таблица коэффициентов корреляции"}};
    for (const auto& [item, caption] : windows) {
        SCOPED_TRACE(caption);
        main_->findChild<QAction*>(item)->trigger();
        QApplication::processEvents();
        ASSERT_NE(main_->CurrentChild(), nullptr);
        ASSERT_EQ(main_->CurrentChild()->windowTitle(), caption);
        auto* grid = main_->CurrentChild()->findChild<forms::DataGrid*>("dbGrid");
        const QStringList lines = copy().split("\r\n");
        EXPECT_EQ(lines[0], caption);
        const int header = grid->Caption().isEmpty() ? 2 : 3;
        // The expected number of rows comes from the recordset CopySource gives for the window's
        // table, so the test holds for both windows without fixing how many rows each calculation
        // yields.
        const RecordsetPtr& rows =
            *exchange::CopySource(*shell::AsChildWindow(main_->CurrentChild())->Table());
        EXPECT_EQ(lines.size(), header + rows->RecordCount() + 1);
    }
}

// A drawing window as the copy sees it: one that copies its own picture, or not.
class PictureWindow : public QWidget, public shell::ChildWindow {
public:
    explicit PictureWindow(forms::ScopedMemoryClipboard& clip, bool copies) : clip_(clip), copies_(copies) {}
    // The return value tells the command whether the window put a picture on the clipboard; on
    // false this window leaves the clipboard untouched.
    bool CopyPicture() override {
        if (!copies_) return false;
        // The test puts text on the clipboard before the command runs, so finding none here means
        // the command emptied it before asking for the picture.
        emptyFirst = !clip_->GetText().has_value();
        clip_->SetImage(QImage(3, 3, QImage::Format_RGB32));
        return true;
    }
    bool emptyFirst = false;

private:
    forms::ScopedMemoryClipboard& clip_;
    bool copies_;
};

TEST_F(CopyTest, TheOtherViewsCopyThemselvesWhateverTheirCaption) {
    start();
    for (const char* caption : {"Линия вала", "График", "Схема агрегата", "Окно без таблицы"}) {
        SCOPED_TRACE(caption);
        auto* w = new PictureWindow(clip_, true);
        // addChild makes the window current, so the command asks this one and not a window left
        // from an earlier pass of the loop.
        addChild(caption, w);
        clip_->SetText("было");
        exchange::mnuEditCopy_Click();
        EXPECT_TRUE(w->emptyFirst);
        EXPECT_FALSE(clip_->GetImage().isNull());
        addChild(caption, new PictureWindow(clip_, false));
        clip_->SetText("было");
        exchange::mnuEditCopy_Click();
        // The old text must be gone even though CopyPicture refused: emptying does not depend on a
        // picture being supplied.
        EXPECT_FALSE(clip_->GetText().has_value()) << "no picture of its own: nothing copied";
    }
}

TEST_F(CopyTest, AnUnknownCaptionLeavesTheClipboardEmpty) {
    start();
    // A plain QWidget is not a ChildWindow, so it offers neither a table nor a picture of its own.
    addChild("Окно без таблицы");
    clip_->SetText("было");
    main_->mnuEditCopy->setEnabled(true);
    exchange::mnuEditCopy_Click();
    EXPECT_FALSE(clip_->GetText().has_value());
    EXPECT_TRUE(clip_->GetImage().isNull());
}

TEST_F(CopyTest, ExtendedSensitivityLayoutTwoLinesPerSet) {
    start();
    for (int n = 1; n <= 3; ++n)
        prepare("INSERT INTO Chuv (N, P, A1, F1, A8, F8, Direction, Key, Status) "
                "VALUES (?, 'II', ?, 45, 0.5, 90, 2, ?, 'Расчет')",
                {n, 10 + n, key_});
    // Gives the first measurement point a name, which is expected above its amplitude in the first
    // line of a set.
    gDB->Execute("UPDATE Config SET Name1='ПП-1' WHERE Key=?", {key_});
    QStringList names, values;
    // Builds the two parts of the field list in point order: c.Name1 to c.Name8, then h.A1, h.F1
    // to h.A8, h.F8.
    for (int i = 1; i <= 8; ++i) {
        names << QString("c.Name%1").arg(i);
        values << QString("h.A%1, h.F%1").arg(i);
    }
    // A window showing the extended sensitivity view, as the copy sees it; the
    // sensitivity window's open flag switches Copy on.
    struct ExtendedView : forms::Form<ExtendedView, QWidget>, shell::ChildWindow {
        ExtendedView() : Form(&gTableChuvLoaded) {}
        const state::TableDescription* Table() const override { return &state::kTableChuvAll; }
        forms::DataControl* Data() const override { return data; }
        forms::DataControl* data = nullptr;
    };
    auto* w = new ExtendedView;
    // The window is the control's Qt parent and deletes it; the data pointer set below only lends
    // it to the copy through Data().
    auto* data = new forms::DataControl(w);
    data->setObjectName("datData");
    w->data = data;
    // Eight job fields, eight point names, sixteen values and the status: 33 fields, laid out as
    // 25 columns on two lines. The joins are inner ones, so a set whose job refers to a missing
    // station, unit, type, person or direction would give no row at all.
    data->setRecordSource(
        "SELECT c.Date AS Date, s.Name AS Stancia, a.Name AS Agregat, t.Name AS TypeAgr, "
        "c.Remark AS Remark, m.Name AS Men, h.P AS P, d.Name AS Direction, " +
        names.join(", ") + ", " + values.join(", ") +
        ", h.Status AS Status FROM Chuv h, Config c, Stancia s, Agregat a, Type t, Men m, "
        "Direction d WHERE h.Key=c.Key AND c.Stancia=s.Code AND c.Agregat=a.Code AND "
        "c.Type=t.Code AND c.Men=m.Code AND h.Direction=d.Code ORDER BY h.N");
    addChild("Таблица чувствительностей (Расширенная)", w);
    const QString text = copy();
    const QStringList lines = text.split("\r\n");
    // Two header lines, as this window has no grid caption, then three sets of two lines each, and
    // the empty last piece.
    ASSERT_EQ(lines.size(), 2 + 3 * 2 + 1) << text.toStdString();
    EXPECT_EQ(lines[0], "Таблица чувствительностей (Расширенная)");
    EXPECT_EQ(lines[1],
              "Дата\tСтанция\tАгрегат\tТип\tОписание\tСпециалист\tПлоскость уст.\tНаправление\t"
              "А\tФ\tА\tФ\tА\tФ\tА\tФ\tА\tФ\tА\tФ\tА\tФ\tА\tФ\tСтатус");
    const QStringList first = lines[2].split('\t');
    // 8 job columns, 8 * 2 for the points and 1 for the status make 25, so the status has index
    // 24. Unlike the rows of the plain tables, this line has no TAB after its last cell.
    ASSERT_EQ(first.size(), 25);
    EXPECT_EQ(first[0], "01.12.2026");
    EXPECT_EQ(first[3], "К-300-240");
    EXPECT_EQ(first[6], "II");
    EXPECT_EQ(first[7], "Поперечное");
    EXPECT_EQ(first[8], "ПП-1");
    // A point's name stands in its amplitude column; the phase column beside it stays empty on
    // this line.
    EXPECT_EQ(first[9], "");
    EXPECT_EQ(first[24], "Расчет");
    // The second line of a set leaves the eight job columns empty, then gives the values under the
    // names: A1 = 10 + 1 and F1 = 45.
    EXPECT_TRUE(lines[3].startsWith(QString(8, '\t') + "11\t45\t")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith("0,5\t90\t"));
    EXPECT_EQ(lines[3].count('\t'), 24);
    // The third set starts at piece 2 + 2 * 2 = 6, so its values are in piece 7, with A1 = 10 + 3.
    EXPECT_TRUE(lines[7].startsWith(QString(8, '\t') + "13\t"));
}

TEST_F(CopyTest, TheSensitivityWindowCopiesBothItsViews) {
    for (int n = 1; n <= 3; ++n)
        prepare("INSERT INTO Chuv (N, P, A1, F1, Direction, Key, Status) "
                "VALUES (?, 'I', ?, 10, 1, ?, 'Ручной ввод')",
                {n, n + 0.5, key_});
    start();
    main_->mnuViewTableChuvSpec->trigger();
    QApplication::processEvents();
    // Compares with an empty text when no child is current, so a window that did not open fails
    // the check and does not crash the test.
    ASSERT_EQ(main_->CurrentChild() ? main_->CurrentChild()->windowTitle() : QString(),
              "Таблица чувствительностей (Основная)");
    QStringList lines = copy().split("\r\n");
    EXPECT_EQ(lines[0], "Таблица чувствительностей (Основная)");
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_GE(lines.size(), 3 + 3 + 1);

    main_->mnuViewTableChuvAll->trigger();
    QApplication::processEvents();
    lines = copy().split("\r\n");
    ASSERT_EQ(lines.size(), 2 + 3 * 2 + 1);
    EXPECT_EQ(lines[0], "Таблица чувствительностей (Расширенная)");
    EXPECT_TRUE(lines[1].startsWith("Дата\tСтанция\t"));
    EXPECT_EQ(lines[2].split('\t')[3], "К-300-240");
    EXPECT_EQ(lines[2].split('\t')[24], "Ручной ввод");
    EXPECT_TRUE(lines[3].startsWith(QString(8, '\t') + "1,5\t10\t")) << lines[3].toStdString();
}

// What a spreadsheet does with the copied text: it keeps the cells, and copies a range
// of them back as TAB-separated lines ended by LF, without a trailing TAB.
QString throughSpreadsheet(const QString& copied, int headerLines) {
    QStringList out;
    // The empty piece after the last CR LF has to be dropped: it would split into a single cell,
    // and the second removal below would act on an empty list.
    const QStringList lines = copied.split("\r\n", Qt::SkipEmptyParts);
    for (int i = headerLines; i < lines.size(); ++i) {
        QStringList cells = lines[i].split('\t');
        cells.removeLast();   // the empty cell after the trailing TAB
        cells.removeFirst();  // the run number column
        out << cells.join('\t');
    }
    return out.join('\n') + '\n';
}

TEST_F(CopyTest, ACopiedTablePastedBackThroughASpreadsheetKeepsItsNumbers) {
    showPoints(8);
    const QString values = "UPDATE Vectors SET A1=?, F1=?, A2=?, F2=?, A8=?, F8=? WHERE N=? AND Key=?";
    addRow(kVectors, 1, 0);
    addRow(kVectors, 2, 0);
    prepare(values, {12.75, 359, 0.001, 7, 1234.5, 180, 1, key_});
    prepare(values, {3.3, 0, 99.9, 45, 0.25, 270, 2, key_});
    start();
    open(kVectors);
    const QString copied = copy();
    // The amplitudes are single-precision numbers: compared as the program shows them.
    auto stored = [this] {
        QStringList rows;
        auto rs = gDB->OpenRecordset("SELECT A1, F1, A2, F2, A8, F8 FROM Vectors WHERE Key=? "
                                     "ORDER BY N",
                                     {key_});
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            // SingleText brings a value back to its short form: 99.9 held in single precision is
            // slightly off, yet is compared as 99,9. The cells are joined with semicolons because
            // the comma is the decimal mark.
            for (int i = 0; i < 6; ++i) cells << vb::SingleText(rs->Value(i).toFloat());
            rows << cells.join(';');
        }
        return rows;
    };
    const QStringList before = stored();
    ASSERT_EQ(before, QStringList({"12,75;359;0,001;7;1234,5;180", "3,3;0;99,9;45;0,25;270"}));
    // Wipes the tested columns, so the final comparison can only succeed if the paste really wrote
    // the numbers back.
    gDB->Execute("UPDATE Vectors SET A1=0, F1=0, A2=0, F2=0, A8=0, F8=0 WHERE Key=?", {key_});
    // The three lines left out are the window's caption, the grid's caption and the column titles.
    paste(throughSpreadsheet(copied, 3));
    EXPECT_EQ(stored(), before);
}

TEST_F(CopyTest, TheDiagramGoesAsAPictureWithoutItsBackgroundAndKeepsItOnScreen) {
    views::RegisterCommands();
    shell::WindowProcedures& p = shell::Procedures();
    installed_.insert(installed_.end(), {&p.frmDiagram.Show, &p.frmFullView.Show, &p.DrawDiagram});
    gColorDepth = 24;
    addRow(kVectors, 1, 10);
    start();
    main_->mnuViewDiagram->trigger();
    QApplication::processEvents();
    frmDiagram* d = forms::existing<frmDiagram>();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(main_->CurrentChild(), d);
    const QImage onScreen = d->picVectors->surface().Image();
    // The comma operator runs copy() first and discards its text; only then is the picture it
    // placed on the clipboard read.
    const QImage copied = (copy(), clip_->GetImage());
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), onScreen.size());
    // The corner shows the plain back colour on the clipboard, the gradient on screen.
    EXPECT_NE(copied.pixel(1, 1), onScreen.pixel(1, 1));
    // Drawing without the background for the clipboard must not alter the window's own surface, so
    // the same pixel is compared with the image taken before the copy.
    EXPECT_EQ(d->picVectors->surface().Image().pixel(1, 1), onScreen.pixel(1, 1));
    EXPECT_FALSE(d->picVectors->surface().Picture().isNull());
}

}  // namespace
