#pragma once

#include "exchange/ExchangeCommands.h"
#include "forms/Clipboard.h"
#include "tables/TablesFixture.h"

inline const TableCase kGruz{"mnuViewTableGruz", "frmTableGruz", "Gruz", "Massa", false};

// The program on a job with the table windows, the clipboard commands installed and a
// clipboard of the test's own.
class ClipboardFixture : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        exchange::RegisterCommands();
        installed_.push_back(&shell::Procedures().mnuEditCopy_Click);
        installed_.push_back(&shell::Procedures().PasteData);
    }

    // Shows `points` of the eight measurement points (the first ones).
    void showPoints(int points) {
        for (int i = 1; i <= 8; ++i)
            prepare(QString("UPDATE Config SET Visible%1=? WHERE Key=?").arg(i), {i <= points, key_});
    }

    void paste(const QString& text) {
        clip_->SetText(text);
        ASSERT_TRUE(main_->mnuEditPaste->isEnabled());
        main_->mnuEditPaste->trigger();
        QApplication::processEvents();
    }

    QString copy() {
        clip_->SetText("не то");
        main_->mnuEditCopy->trigger();
        return clip_->GetText().value_or("<нет текста>");
    }

    // A child window of the main window with that caption, made current.
    QWidget* addChild(const QString& caption, QWidget* w = nullptr) {
        return showChild(main_, w ? w : new QWidget, caption);
    }

    QStringList column(const QString& table, const QString& field, int key = -1,
                       const QString& more = QString()) {
        auto rs = gDB->OpenRecordset(QString("SELECT %1 FROM %2 WHERE Key=? %3 ORDER BY N")
                                         .arg(field, table, more),
                                     {key < 0 ? key_ : key});
        QStringList values;
        if (rs->RecordCount() > 0)
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                values << (rs->Value(0).isValid() ? rs->Value(0).toString() : "Null");
        return values;
    }

    forms::ScopedMemoryClipboard clip_;
};
