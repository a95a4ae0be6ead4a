#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QSettings>
#include <memory>

#include "dao/Database.h"
#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "forms/ScriptedInteraction.h"
#include "forms/WindowRegistry.h"
#include "frame/Program.h"
#include "frame/frmMain.h"
#include "state/Settings.h"
#include "state/State.h"
#include "support/TestSupport.h"

// A temporary program folder with a fresh delivered database, an empty settings
// store, a PDF printer and a scripted user; everything is put back afterwards.
class FrameFixture : public ::testing::Test {
protected:
    // A program that ended in an earlier test left the application quitting, and
    // then every modal dialog's loop returns at once; a run of the application's
    // own loop clears that.
    static void allowModalLoops() {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void SetUp() override {
        ResetProgramState();
        frame::SetProgramFolder(dir_.path());
        settings::Clear();
        forms::setPrinterOutputFile(dir_.file("print.pdf"));
    }

    void TearDown() override {
        closeAllWindows();
        frame::CloseDatabase();
        frame::ReleaseSingleInstance();
        ResetProgramState();
        frame::SetProgramFolder(QString());
        forms::clearPrinterOverride();
        settings::Clear();
    }

    static void closeAllWindows() {
        for (int round = 0; round < 3; ++round) {
            for (const QPointer<QWidget>& w : forms::openForms())
                if (w) w->close();
            QApplication::processEvents();
        }
    }

    // Puts `w` with that caption into the main window's MDI area as its current child.
    static QWidget* showChild(frmMain* main, QWidget* w, const QString& caption) {
        w->setWindowTitle(caption);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = main->AddChild(w);
        sub->show();
        main->MDIArea->setActiveSubWindow(sub);
        QApplication::processEvents();
        return w;
    }

    // Runs SQL on the program's database file before the program opens it.
    void prepare(const QString& sql, const dao::Params& params = {}) {
        auto db = dao::Database::Open(dir_.dbPath());
        db->Execute(sql, params);
        db->Close();
    }

    // Adds a job with its four reference rows; returns its key.
    int addJob(const QString& remark) {
        auto db = dao::Database::Open(dir_.dbPath());
        db->Execute("INSERT INTO Men (Name) VALUES ('Иванов')");
        const int men = db->Scalar("SELECT max(Code) FROM Men").toInt();
        db->Execute("INSERT INTO Stancia (Name) VALUES ('Рязанская ГРЭС')");
        const int st = db->Scalar("SELECT max(Code) FROM Stancia").toInt();
        db->Execute("INSERT INTO Agregat (Name) VALUES ('ТГ-3')");
        const int ag = db->Scalar("SELECT max(Code) FROM Agregat").toInt();
        db->Execute("INSERT INTO Type (Name) VALUES ('К-300-240')");
        const int ty = db->Scalar("SELECT max(Code) FROM Type").toInt();
        db->Execute("INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) VALUES (?,?,?,?,?,?)",
                    {remark, men, st, ag, ty, QStringLiteral("2026-12-01")});
        const int key = db->Scalar("SELECT max(Key) FROM Config").toInt();
        db->Close();
        return key;
    }

    QStringList storedKeys() {
        settings::Sync();
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Корванта", "Корванта");
        return s.allKeys();
    }

    testsupport::ProgramDir dir_;
    forms::ScopedScriptedInteraction user_;
};
