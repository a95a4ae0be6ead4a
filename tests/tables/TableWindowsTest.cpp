/*
 * Checks the table windows as wholes: how they open from the menu, where they are placed, which
 * columns and captions they carry, and what survives a change of direction or a close. Most tests
 * prepare rows or settings, call start(), open windows through the menu or open(), and compare the
 * window, its datData and its dbGrid with expected values or with the database. Settings stored
 * under a window's tag carry its layout from one opening to the next. The last two tests tie the
 * windows to the state::TableDescription objects that the copy, paste and print commands work
 * from.
 */
#include <QHeaderView>
#include <QMdiArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include "TablesFixture.h"
#include "shell/ChildWindow.h"
#include "shell/WindowUtils.h"
#include "state/Job.h"
#include "state/TableDescriptions.h"

namespace {

using TableWindowsTest = TablesFixture;

// The caption is the window's title, while the title is the heading of the grid inside it; for the
// regimes the two differ. The tag is also the name under which the window's position is saved.
struct Layout {
    TableCase table;
    const char* caption;
    const char* tag;
    const char* title;
    int columns;
    const char* source;  // %1 the job key
};

// The regimes are the one table selected without a direction, and the vectors the one that also
// filters on View.
const Layout kLayouts[] = {
    {kVectors, "Таблица векторов", "TV", "Таблица векторов", 17,
     "SELECT * FROM Vectors WHERE Key=%1 AND View=True AND Direction=1 ORDER BY N"},
    {kMode, "Таблица режимов", "TM", "Режимы работы", 29,
     "Select * From Mode WHERE Key=%1 Order By N"},
    {kSpeed, "Таблица скоростей", "TS", "Таблица скоростей", 9,
     "SELECT * FROM Speed WHERE Key=%1 AND Direction=1 ORDER BY N"},
    {kLowFreq, "Таблица НЧ", "TL", "Таблица НЧ", 9,
     "SELECT * FROM LowFreq WHERE Key=%1 AND Direction=1 ORDER BY N"},
    {kHighFreq, "Таблица ВЧ", "TH", "Таблица ВЧ", 9,
     "SELECT * FROM HighFreq WHERE Key=%1 AND Direction=1 ORDER BY N"},
};

TEST_F(TableWindowsTest, EachWindowOpensFromTheViewMenuOnTheOpenJob) {
    const int other = addJob("Другая");
    for (const Layout& l : kLayouts) {
        // Two rows belong to the open job in direction 1. The third belongs to another job and the
        // fourth to direction 2, so a query lacking either condition would show more than 2.
        addRow(l.table, 1, 1.5);
        addRow(l.table, 2, 2.5);
        addRow(l.table, 3, 3.5, 1, other);
        if (l.table.directional) addRow(l.table, 4, 4.5, 2);
    }
    start();
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.table.window);
        tables::TableWindow* w = open(l.table);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), l.caption);
        EXPECT_EQ(w->property("Tag").toString(), l.tag);
        EXPECT_EQ(w->findChild<forms::DataControl*>("datData"), w->datData);
        EXPECT_EQ(w->findChild<forms::DataGrid*>("dbGrid"), w->dbGrid);
        EXPECT_EQ(w->dbGrid->Caption(), l.title);
        EXPECT_EQ(w->dbGrid->Columns().Count(), l.columns);
        EXPECT_EQ(w->datData->RecordSource(), QString(l.source).arg(key_));
        EXPECT_EQ(w->dbGrid->RecordCount(), 2) << "the open job's rows of direction 1 only";
        EXPECT_TRUE(w->dbGrid->RecordSelectors());

        // The MDI area wraps each table window in a sub-window, so the parent is what has to be
        // looked up in the area.
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr) << "a child window of the main window";
        EXPECT_EQ(sub->mdiArea(), main_->MDIArea);
        EXPECT_EQ(main_->MDIArea->activeSubWindow(), sub);
        EXPECT_EQ(main_->CurrentChild(), w);
        EXPECT_TRUE(main_->Wanted(main_->mnuEditPaste)) << "a data table takes a paste";
        EXPECT_TRUE(main_->Wanted(main_->mnuEditCopy));
    }
    // Asking again brings the one open window to the front.
    tables::TableWindow* vectors = window(kVectors);
    EXPECT_EQ(open(kVectors), vectors);
    EXPECT_EQ(main_->MDIArea->activeSubWindow(), vectors->parentWidget());
    // One sub-window for each of the five layouts: the second request for the vectors added none.
    EXPECT_EQ(main_->MDIArea->subWindowList().size(), 5);
}

// Each window opens wholly inside the MDI area, as wide as its columns need (up to the
// area's width), and no column cuts its caption.
TEST_F(TableWindowsTest, OpensInsideTheAreaShowingItsColumnsAndWholeCaptions) {
    start();
    const char* const actions[] = {"mnuViewTableVectors",   "mnuViewTableMode",
                                   "mnuViewTableSpeed",     "mnuViewTableLowFreq",
                                   "mnuViewTableHighFreq",  "mnuViewTableGruz",
                                   "mnuViewTableChuvSpec",  "mnuViewTablePrirarSmall",
                                   "mnuViewTablePrirarMax", "mnuViewTableCorelation0"};
    // The narrow size is there to force the case in which the columns need more room than the area
    // has.
    for (const QSize mainSize : {QSize(1400, 900), QSize(700, 500)}) {
        SCOPED_TRACE(mainSize.width());
        main_->resize(mainSize);
        // Lets the resize reach the MDI area before its viewport is measured; otherwise the old
        // size could be read.
        QApplication::processEvents();
        const QRect area = main_->MDIArea->viewport()->rect();
        for (const char* action : actions) {
            SCOPED_TRACE(action);
            main_->findChild<QAction*>(action)->trigger();
            QApplication::processEvents();
            auto* w = qobject_cast<tables::TableWindow*>(main_->CurrentChild());
            ASSERT_NE(w, nullptr);
            const QWidget* sub = w->parentWidget();
            EXPECT_TRUE(area.contains(sub->geometry()))
                << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x"
                << sub->height() << " in " << area.width() << "x" << area.height();
            forms::DataGrid* g = w->dbGrid;
            const QHeaderView* h = g->horizontalHeader();
            // The width the grid needs is the row header, a vertical scroll bar and the visible
            // columns. Hidden columns are skipped because they take no room.
            int columnsWidth =
                g->verticalHeader()->width() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            for (int c = 0; c < g->Columns().Count(); ++c) {
                if (g->isColumnHidden(c)) continue;
                columnsWidth += g->columnWidth(c);
                // The header's size hint is the width at which a caption fits whole, so a narrower
                // column would cut it.
                EXPECT_GE(g->columnWidth(c), h->sectionSizeHint(c))
                    << g->Columns()[c].Caption().toStdString();
            }
            // The 40 pixels leave room for the window's own frame. In an area 1000 wide, columns
            // needing 960 or less must fit without scrolling; from 961 on the window must take the
            // full 1000.
            if (columnsWidth <= area.width() - 40) {
                EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column in sight";
            } else {
                EXPECT_EQ(sub->width(), area.width()) << "as wide as the area allows";
            }
            // Closed before the next action, so that the windows do not pile up and CurrentChild()
            // can only be the one just opened.
            close(w);
        }
    }
    // The vectors' eight points fit a wide area side by side.
    main_->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_EQ(open(kVectors)->dbGrid->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TableWindowsTest, ColumnsCarryTheirFieldsFormatsAndPointNames) {
    // Point 3 is switched off before the start, so its columns must exist but be hidden in each
    // table that has points.
    prepare("UPDATE Config SET Name1='ПП1', Name3='ПП3', Visible3=False WHERE Key=?", {key_});
    start();
    const forms::GridColumns& v = open(kVectors)->dbGrid->Columns();
    EXPECT_EQ(v[0].DataField(), "N");
    EXPECT_EQ(v[0].Caption(), "№ режима");
    EXPECT_EQ(v[0].NumberFormat(), "General Number");
    for (int i = 1; i <= 8; ++i) {
        // Amplitude and phase alternate after the run number: point 1 has columns 1 and 2, point 8
        // has 15 and 16, which makes 17 columns with N.
        const forms::GridColumn& a = v[2 * i - 1];
        const forms::GridColumn& f = v[2 * i];
        EXPECT_EQ(a.DataField(), QString("A%1").arg(i));
        EXPECT_EQ(a.NumberFormat(), "Standard");
        EXPECT_EQ(f.DataField(), QString("F%1").arg(i));
        EXPECT_EQ(f.NumberFormat(), "General Number");
        EXPECT_EQ(a.Visible(), i != 3) << i;
        EXPECT_EQ(f.Visible(), i != 3) << i;
    }
    EXPECT_EQ(v[1].Caption(), "ПП1(A)");
    EXPECT_EQ(v[2].Caption(), "ПП1(Ф)");

    const forms::GridColumns& m = open(kMode)->dbGrid->Columns();
    // The parameter names are indexed from 1, like the columns, because column 0 holds the run
    // number.
    for (int i = 1; i <= 26; ++i) {
        EXPECT_EQ(m[i].DataField(), QString("Param%1").arg(i));
        EXPECT_EQ(m[i].Caption(), gParamShortName[i]);
        EXPECT_TRUE(m[i].NumberFormat().isEmpty());
    }
    // A literal caption is needed as well: the loop compares the grid with gParamShortName and
    // would pass even if that array were empty.
    EXPECT_EQ(m[1].Caption(), "Qосп,т/час");
    EXPECT_EQ(m[27].DataField(), "Time");
    EXPECT_EQ(m[27].Caption(), "Дата, время");
    EXPECT_EQ(m[28].DataField(), "Mode");
    EXPECT_EQ(m[28].Caption(), "Краткое описание режима");

    for (const TableCase& c : {kSpeed, kLowFreq, kHighFreq}) {
        SCOPED_TRACE(c.window);
        const forms::GridColumns& p = open(c)->dbGrid->Columns();
        EXPECT_EQ(p[0].DataField(), "N");
        EXPECT_TRUE(p[0].NumberFormat().isEmpty());
        for (int i = 1; i <= 8; ++i) {
            EXPECT_EQ(p[i].DataField(), QString("P%1").arg(i));
            // The third column of the high-frequency table is the only point column without a
            // number format; it is also the one hidden here.
            const bool plain = QString(c.window) == "frmTableHighFreq" && i == 3;
            EXPECT_EQ(p[i].NumberFormat(), plain ? "" : "Standard") << i;
            EXPECT_EQ(p[i].Visible(), i != 3);
        }
        EXPECT_EQ(p[1].Caption(), "ПП1");
    }
}

TEST_F(TableWindowsTest, RunNumberColumnIsLockedWhileNumberingIsAutomatic) {
    start();
    // The windows are closed and opened again for each setting, so the lock is checked as it
    // stands at opening.
    for (const bool autoN : {true, false}) {
        gAutoN = autoN;
        for (const TableCase& c : kAllTables) {
            tables::TableWindow* w = open(c);
            EXPECT_EQ(w->dbGrid->Columns()[0].Locked(), autoN) << c.window << " AutoN " << autoN;
            close(w);
        }
    }
}

TEST_F(TableWindowsTest, SwitchingDirectionShowsTheNewDirectionAndKeepsWhatWasTyped) {
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) {
        addRow(c, 1, 1.0, 1);
        addRow(c, 2, 2.0, 1);
        // Run 5 exists only in direction 2, so seeing it in the first row proves that the grid
        // changed direction.
        addRow(c, 5, 5.0, 2);
    }
    addRow(kMode, 1, 1.0);
    start();
    for (const TableCase& c : kAllTables) open(c);
    // A cell typed in each window, its row not yet left.
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) {
        forms::DataGrid* g = window(c)->dbGrid;
        // No Enter follows, so the value is still unsaved when the direction changes.
        type(g, 0, 1, "77");
        // The cell may still be in its editor or already held in the pending row; either way
        // nothing has been written yet.
        ASSERT_TRUE(g->EditActive() || g->pendingRow() == 0) << c.window;
    }

    main_->findChild<QAction*>("mnuViewDirect2")->trigger();
    ASSERT_EQ(gDirection, 2);
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) {
        SCOPED_TRACE(c.window);
        tables::TableWindow* w = window(c);
        EXPECT_TRUE(w->datData->RecordSource().contains("Direction=2"));
        ASSERT_EQ(w->dbGrid->RecordCount(), 1);
        EXPECT_EQ(w->dbGrid->model()->index(0, 0).data(Qt::EditRole).toInt(), 5);
        EXPECT_TRUE(w->dbGrid->isNewRowLine(w->dbGrid->Row())) << "what is typed next is a new run";
        EXPECT_EQ(w->ShownDirection(), 2);
        // The pending row has to be written before the direction changes. Written afterwards, the
        // 77 would miss run 1 of direction 1.
        EXPECT_DOUBLE_EQ(scalar(QString("SELECT %1 FROM %2 WHERE Key=? AND Direction=1 AND N=1")
                                    .arg(c.field, c.table),
                                {key_})
                             .toDouble(),
                         77.0)
            << "the typed row is written to the direction it was typed in";
        // Still the three rows of the setup: the typed value changed run 1 and added no row to
        // either direction.
        EXPECT_EQ(
            scalar(QString("SELECT count(*) FROM %1 WHERE Key=?").arg(c.table), {key_}).toInt(), 3);
    }
    EXPECT_EQ(window(kMode)->dbGrid->RecordCount(), 1) << "regimes have no direction";
}

TEST_F(TableWindowsTest, TypedValuesPersistAndAreShownWhenTheWindowOpensAgain) {
    start();
    for (const TableCase& c : kAllTables) {
        SCOPED_TRACE(c.window);
        tables::TableWindow* w = open(c);
        forms::DataGrid* g = w->dbGrid;
        ASSERT_EQ(g->RecordCount(), 0);
        type(g, 0, 1, "12,5");
        enter(g);
        // No Enter here: closing the window must itself write the pending row, which the count of
        // 2 below confirms.
        type(g, 1, 1, "7");  // a second row, still being typed when the window closes
        close(w);
        EXPECT_EQ(window(c), nullptr);

        // Begins at FROM, so the same text can follow a count or a field name. The third marker
        // becomes empty for the regimes, which have no direction.
        const QString where = QString(" FROM %1 WHERE Key=%2%3")
                                  .arg(c.table)
                                  .arg(key_)
                                  .arg(c.directional ? " AND Direction=1" : "");
        EXPECT_EQ(scalar("SELECT count(*)" + where).toInt(), 2);
        EXPECT_DOUBLE_EQ(scalar(QString("SELECT %1%2 AND N=1").arg(c.field, where)).toDouble(),
                         12.5);
        EXPECT_DOUBLE_EQ(scalar(QString("SELECT %1%2 AND N=2").arg(c.field, where)).toDouble(),
                         7.0);

        w = open(c);
        ASSERT_EQ(w->dbGrid->RecordCount(), 2);
        // Reads the displayed text, not the stored number. The "Standard" format shows two
        // decimals, while the regime parameters have no format and show 12,5 as it is.
        EXPECT_EQ(w->dbGrid->model()->index(0, 1).data().toString(),
                  QString(c.window) == "frmTableMode" ? "12,5" : "12,50");
    }
}

TEST_F(TableWindowsTest, PositionAndColumnWidthsAreKeptUnderTheTag) {
    start();
    tables::TableWindow* w = open(kVectors);
    w->dbGrid->Columns()[1].setWidth(1500);
    close(w);
    const QStringList fields = settings::GetSetting(settings::kPosition, "TV").split(':');
    // The saved text holds four position values, one width for each of the 17 columns and the row
    // height, 22 fields in all.
    ASSERT_EQ(fields.size(), 4 + 17 + 1);
    // Fields 0 to 3 are the position and field 4 is the width of column 0, so column 1 is found at
    // index 5.
    EXPECT_EQ(fields[5], "1500");

    gSafeForm = true;
    // Has the same layout for the 29 regime columns: four position values, 900 for the first
    // column, 28 times 1200, then the row height 300.
    settings::SaveSetting(settings::kPosition, "TM",
                          "1500:750:6000:3000:900:" + QString("1200:").repeated(28) + "300");
    w = open(kMode);
    QWidget* frame = w->parentWidget();
    // The position is saved in units of 15 to the pixel: 1500 gives 100, 750 gives 50, 6000 gives
    // 400 and 3000 gives 200. Column widths and the row height are read back in the saved units.
    EXPECT_EQ(frame->geometry(), QRect(100, 50, 400, 200));
    EXPECT_DOUBLE_EQ(w->dbGrid->Columns()[0].Width(), 900);
    EXPECT_DOUBLE_EQ(w->dbGrid->Columns()[28].Width(), 1200);
    EXPECT_DOUBLE_EQ(w->dbGrid->RowHeight(), 300);
}

// Every table window, opened as the user opens it, answers copy, paste and print with
// the description of what it shows, and its grid has that description's columns.
TEST_F(TableWindowsTest, EachWindowAnswersTheDescriptionOfWhatItShows) {
    start();
    const std::pair<const char*, const state::TableDescription*> windows[] = {
        {"mnuViewTableVectors", &state::kTableVectors},
        {"mnuViewTableMode", &state::kTableMode},
        {"mnuViewTablePrirarLarge", &state::kTablePrirar},
        {"mnuViewTablePrirarMax", &state::kTablePrirarMax},
        {"mnuViewTableGruz", &state::kTableGruz},
        {"mnuViewTableChuvSpec", &state::kTableChuv},
        {"mnuViewTableChuvAll", &state::kTableChuvAll},
        {"mnuViewTableSpeed", &state::kTableSpeed},
        {"mnuViewTableLowFreq", &state::kTableLowFreq},
        {"mnuViewTableHighFreq", &state::kTableHighFreq},
        {"mnuViewTableCorelation0", &state::kTableCorelation},
    };
    for (const auto& [item, described] : windows) {
        SCOPED_TRACE(item);
        main_->findChild<QAction*>(item)->trigger();
        QApplication::processEvents();
        auto* w = qobject_cast<tables::TableWindow*>(main_->CurrentChild());
        ASSERT_NE(w, nullptr);
        const shell::ChildWindow* child = shell::AsChildWindow(w);
        ASSERT_NE(child, nullptr);
        // Compares addresses: the window must answer with the shared description object itself,
        // not with an equal copy.
        EXPECT_EQ(child->Table(), described);
        EXPECT_EQ(w->objectName(), described->name);
        // Only the beginning is compared, because a window may add a variant in brackets to the
        // description's caption.
        EXPECT_TRUE(w->windowTitle().startsWith(described->caption));
        // Must stop the test on a mismatch, since the loop below indexes both column lists with
        // the same number.
        ASSERT_EQ(w->dbGrid->Columns().Count(), int(described->columns.size()));
        for (int i = 0; i < w->dbGrid->Columns().Count(); ++i)
            EXPECT_EQ(w->dbGrid->Columns()[i].DataField(), described->columns[size_t(i)].field);
    }
}

// What the commands rely on in the descriptions, whoever edits them.
TEST(TableDescriptions, HoldTogether) {
    const state::TableDescription* all[] = {
        &state::kTableVectors,   &state::kTableMode,      &state::kTablePrirar,
        &state::kTablePrirarMax, &state::kTableGruz,      &state::kTableChuv,
        &state::kTableChuvAll,   &state::kTableSpeed,     &state::kTableLowFreq,
        &state::kTableHighFreq,  &state::kTableCorelation};
    QSet<QString> captions;
    for (const state::TableDescription* t : all) {
        SCOPED_TRACE(t->name.toStdString());
        // Paste and the grid copy walk the table's shared rows.
        if (t->paste.table != state::PasteTable::None || t->copy == state::CopyLayout::Grid) {
            EXPECT_NE(t->rows, nullptr);
        }
        // Both sides must agree: a table that takes a paste names its fields, and one that takes
        // none has an empty list.
        EXPECT_EQ(t->paste.table == state::PasteTable::None, t->paste.fields.isEmpty());
        EXPECT_NE(t->report.rows, state::ReportRows::None) << "every table window prints";
        EXPECT_NE(t->openFlag, nullptr);
        // Built with the variant included, so descriptions that share a base caption still have to
        // differ in the full one.
        const QString caption = state::WindowCaption(*t);
        EXPECT_FALSE(captions.contains(caption)) << "two windows captioned alike";
        captions.insert(caption);
    }
    // The chart sources are numbered from 1, and looking one up must return the description that
    // carries the same number.
    for (int source = 1; source <= 4; ++source)
        EXPECT_EQ(state::ChartSource(source).chartSource, source);
    // An explicitly empty variant still leaves its brackets in the caption, while the call without
    // a second argument fills in the description's own variant.
    EXPECT_EQ(state::WindowCaption(state::kTablePrirar, {}), "Таблица приращений ()");
    EXPECT_EQ(state::WindowCaption(state::kTableChuvAll),
              "Таблица чувствительностей (Расширенная)");
}

}  // namespace
