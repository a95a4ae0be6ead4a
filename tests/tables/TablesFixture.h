#pragma once

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include "../frame/FrameFixture.h"
#include "dao/Recordset.h"
#include "forms/DataGrid.h"
#include "frame/frmMain.h"
#include "shell/CommandRegistry.h"
#include "tables/TableCommands.h"
#include "tables/TableWindow.h"

// One data table window as the tests drive it: the View menu item that opens it, its
// table, and the field of its first data column (the column tests type into).
struct TableCase {
    const char* action;
    const char* window;
    const char* table;
    const char* field;
    bool directional;
};

inline const TableCase kVectors{"mnuViewTableVectors", "frmTableVectors", "Vectors", "A1", true};
inline const TableCase kMode{"mnuViewTableMode", "frmTableMode", "Mode", "Param1", false};
inline const TableCase kSpeed{"mnuViewTableSpeed", "frmTableSpeed", "Speed", "P1", true};
inline const TableCase kLowFreq{"mnuViewTableLowFreq", "frmTableLowFreq", "LowFreq", "P1", true};
inline const TableCase kHighFreq{"mnuViewTableHighFreq", "frmTableHighFreq", "HighFreq", "P1",
                                 true};
inline const TableCase kAllTables[] = {kVectors, kMode, kSpeed, kLowFreq, kHighFreq};

inline std::ostream& operator<<(std::ostream& os, const TableCase& c) { return os << c.window; }

// The program started on a job with its main window, the table commands installed.
class TablesFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        tables::RegisterCommands();
        key_ = addJob("Таблицы");
    }

    void TearDown() override {
        clear(installed_);
        FrameFixture::TearDown();
        settle();
    }

    // Rows of the job (or of `key`) written before the program opens the file.
    void addRow(const TableCase& c, int n, double value, int direction = 1, int key = -1,
                bool view = true) {
        const int k = key < 0 ? key_ : key;
        if (QString(c.table) == "Vectors")
            prepare("INSERT INTO Vectors (N, A1, View, Direction, Key) VALUES (?, ?, ?, ?, ?)",
                    {n, value, view, direction, k});
        else if (c.directional)
            prepare(QString("INSERT INTO %1 (N, %2, Direction, Key) VALUES (?, ?, ?, ?)")
                        .arg(c.table, c.field),
                    {n, value, direction, k});
        else
            prepare(QString("INSERT INTO %1 (N, %2, Key) VALUES (?, ?, ?)").arg(c.table, c.field),
                    {n, value, k});
    }

    void start() {
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key_);
        ASSERT_TRUE(frame::StartProgram());
        main_ = forms::existing<frmMain>();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    }

    // Opens the window as the user does, from its View menu item.
    tables::TableWindow* open(const TableCase& c) {
        QAction* a = main_->findChild<QAction*>(c.action);
        EXPECT_NE(a, nullptr) << c.action;
        if (!a) return nullptr;
        EXPECT_TRUE(a->isEnabled()) << c.action;
        a->trigger();
        QApplication::processEvents();
        return window(c);
    }

    static tables::TableWindow* window(const TableCase& c) {
        tables::TableWindow* found = nullptr;
        for (const QPointer<QWidget>& w : forms::openForms())
            if (w && w->objectName() == c.window)
                found = qobject_cast<tables::TableWindow*>(w.data());
        return found;
    }

    // Closes the window with its MDI frame, as the frame's close button does.
    static void close(QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
                sub->close();
                settle();
                return;
            }
        w->close();
        settle();
    }

    // Types into a cell as a user would: the first key, sent to the grid, opens the
    // editor; the rest go to the editor. Latin text only (QTest's key events).
    static void type(forms::DataGrid* g, int row, int col, const QString& text) {
        g->setCurrentCell(row, col);
        QTest::keyClick(g, text.at(0).toLatin1());
        if (QWidget* e = editor(g)) QTest::keyClicks(e, text.mid(1));
    }
    static QWidget* editor(forms::DataGrid* g) {
        return g->EditActive() ? g->indexWidget(g->currentIndex()) : nullptr;
    }
    static void pressEnter(forms::DataGrid* g) {
        QWidget* e = editor(g);
        QTest::keyClick(e ? e : g, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Enter as a user ends a row: once on an existing row; on the new-row line, where
    // Enter goes on to the next cell, on through the cells left to the row's end, which
    // writes it. Stops where the cursor stays or goes back (a refused cell or row).
    static void enter(forms::DataGrid* g) {
        const int row = g->Row();
        const bool newRow = g->isNewRowLine(row);
        for (int guard = g->Columns().Count() + 1; guard > 0; --guard) {
            const int col = g->Col();
            pressEnter(g);
            if (!newRow || g->Row() != row || g->Col() <= col || !g->DataChanged()) return;
        }
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    QVariant scalar(const QString& sql, const dao::Params& params = {}) {
        return gDB->Scalar(sql, params);
    }

    // Takes out procedures that a test installed.
    static void clear(std::initializer_list<shell::ProcedureBase*> procedures) {
        for (shell::ProcedureBase* p : procedures) p->Clear();
    }
    static void clear(const std::vector<shell::ProcedureBase*>& procedures) {
        for (shell::ProcedureBase* p : procedures) p->Clear();
    }

    QList<forms::ScriptedInteraction::Call> messages() const {
        return user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    }

    int key_ = 0;
    frmMain* main_ = nullptr;
    std::vector<shell::ProcedureBase*> installed_;  // taken out afterwards
};
