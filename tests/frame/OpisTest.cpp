/*
 * Drives the modal job-description dialog from inside: a test registers an OnDialog handler, then
 * calls frmOpis::Ask or an edit command, and the handler fills fields and clicks while that call
 * is still running. The outcome is read afterwards from the shared g* hand-over values, the
 * reference-book tables and the message boxes that user_ recorded. The handler and any scripted
 * answers must therefore be in place before the dialog is asked for. One job is opened before each
 * test, and its header is what the dialog starts from.
 */
#include "JobListSupport.h"
#include "frame/frmFilter.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "frame/frmOpis.h"
#include "shell/CommandRegistry.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// The dialog over an open job; the hand-over values hold that job's header.
class OpisTest : public JobListFixture {
protected:
    void SetUp() override {
        JobListFixture::SetUp();
        // The values run station, unit, type, person, description, date, which is not the order of
        // fill(), where the description comes before the person.
        key_ = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Открытая", "2026-05-04"});
        // The key must be stored before StartProgram, because no later step of the set-up opens
        // the job; tests that expect "Открытая" or "К-300" at the start depend on it. A failed
        // ASSERT here keeps the test body from running.
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key_);
        ASSERT_TRUE(frame::StartProgram());
    }

    // Sets the five texts and leaves the date as it is. setEditText only changes what stands in
    // the edit line, so a name that no book holds yet can be entered like a known one.
    static void fill(frmOpis& d, const QString& station, const QString& unit, const QString& type,
                     const QString& remark, const QString& men) {
        d.dbcStancia->setEditText(station);
        d.dbcAgregat->setEditText(unit);
        d.dbcType->setEditText(type);
        d.txtRem->setText(remark);
        d.dbcMen->setEditText(men);
    }

    // Key of the single job row, used to reopen the job and to read its row back.
    int key_ = 0;
};

TEST_F(OpisTest, ShowsTheHeaderAndTheBooksInOrder) {
    // This station is inserted after the job's own but is expected at index 0, so the list must be
    // sorted by name and not by order of entry.
    gDB->Execute("INSERT INTO Stancia (Name) VALUES ('Арская ТЭЦ')");
    OnDialog<frmOpis> opis([](frmOpis& d) {
        EXPECT_EQ(d.windowTitle(), "Описание работы");
        EXPECT_EQ(d.dbcStancia->currentText(), "Рязанская ГРЭС");
        EXPECT_EQ(d.dbcMen->currentText(), "Иванов");
        EXPECT_EQ(d.txtRem->text(), "Открытая");
        EXPECT_EQ(d.dtpRemDate->date(), QDate(2026, 5, 4));
        ASSERT_EQ(d.dbcStancia->count(), 2);
        EXPECT_EQ(d.dbcStancia->itemText(0), "Арская ТЭЦ");
    });
    // The handler presses no button, so this is the path where the dialog ends without OK: Ask
    // returns false and gRemark is empty although the job's description was "Открытая".
    EXPECT_FALSE(frmOpis::Ask(nullptr));
    EXPECT_EQ(opis.times(), 1);
    EXPECT_EQ(gRemark, "") << "closing by the frame is Cancel";
}

TEST_F(OpisTest, TabWalksTheFieldsInTheirOrderOnScreen) {
    OnDialog<frmOpis> opis([](frmOpis& d) {
        // The expected Tab order, with OK last; the walk below must meet exactly these seven in
        // this sequence.
        const QList<QWidget*> fields = {d.dbcStancia, d.dbcAgregat, d.dbcType, d.dtpRemDate,
                                        d.txtRem,     d.dbcMen,     d.cmdOK};
        // The field a widget of the focus chain belongs to (an editable box's own editor
        // is part of the box).
        auto fieldOf = [&](QWidget* w) -> QWidget* {
            for (QWidget* f : fields)
                if (w == f || f->isAncestorOf(w)) return f;
            return nullptr;
        };
        QList<QWidget*> walked;
        QWidget* w = d.dbcStancia;
        // The focus chain is a ring, so the walk needs its own end: it stops once seven fields are
        // found, or after 40 steps if one of them never turns up.
        for (int i = 0; i < 40 && walked.size() < fields.size(); ++i, w = w->nextInFocusChain()) {
            // The chain also holds widgets that Tab skips, such as labels; they say nothing about
            // the order a user sees.
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            QWidget* f = fieldOf(w);
            // An editable box and its inner editor can follow each other in the chain; comparing
            // with the last entry counts them once, while a real return to an earlier field would
            // still show up as an extra entry.
            if (f && (walked.isEmpty() || walked.back() != f)) walked.append(f);
        }
        EXPECT_EQ(walked, fields);
        // Tab in the date goes on to the description, not to the date's month.
        d.dtpRemDate->setFocus();
        QTest::keyClick(d.dtpRemDate, Qt::Key_Tab);
        EXPECT_EQ(d.focusWidget(), d.txtRem);
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(frmOpis::Ask(nullptr));
    EXPECT_EQ(opis.times(), 1);
}

TEST_F(OpisTest, RequiredFieldsStopOkAtTheFirstEmptyOneWithoutAMessage) {
    struct Case {
        const char* station;
        const char* unit;
        const char* type;
        const char* remark;
        const char* men;
        const char* focus;
    };
    // Each row is blank in the field it names and filled in all fields before it. Rows such as
    // "С", "а", "  ", "", "" also leave later fields blank, which shows that the first gap wins:
    // focus goes to dbcType, not to txtRem. Spaces and a tab count as empty.
    const Case cases[] = {
        {" ", "", "", "", "", "dbcStancia"},   {"С", "", "т", "о", "м", "dbcAgregat"},
        {"С", "а", "  ", "", "", "dbcType"},   {"С", "а", "т", "   ", "", "txtRem"},
        {"С", "а", "т", "о", "\t ", "dbcMen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        // Focus and visibility are copied out inside the handler, because they describe the dialog
        // between the stopped OK and the Cancel that follows.
        QString focused;
        bool open = false;
        OnDialog<frmOpis> opis([&](frmOpis& d) {
            fill(d, c.station, c.unit, c.type, c.remark, c.men);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            open = d.isVisible();
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        EXPECT_FALSE(frmOpis::Ask(nullptr));
        EXPECT_TRUE(open);
        EXPECT_EQ(focused, c.focus);
        EXPECT_EQ(gRemark, "") << "Cancel after a stopped OK still cancels";
        EXPECT_TRUE(user_->calls(Kind::MessageBox).isEmpty());
    }
}

TEST_F(OpisTest, OkTrimsTheTextsAndDropsTheTimeOfDay) {
    // The handler does not touch the date, so the midnight expected at the end shows that OK
    // itself replaces 14:30 by 0:00 and keeps the day.
    gDate = QDateTime(QDate(2026, 5, 4), QTime(14, 30));
    OnDialog<frmOpis> opis([](frmOpis& d) {
        // Blanks stand in front, behind and on both sides in turn. Only the outer ones may go: "
        // Станция д'Арк " must keep its inner space and its apostrophe.
        fill(d, "  Станция д'Арк ", " ТГ-1", "К-1  ", "  описание  ", " О'Нил ");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(frmOpis::Ask(nullptr));
    EXPECT_EQ(gStanciaName, "Станция д'Арк");
    EXPECT_EQ(gAgregatName, "ТГ-1");
    EXPECT_EQ(gTypeName, "К-1");
    EXPECT_EQ(gRemark, "описание");
    EXPECT_EQ(gMenName, "О'Нил");
    EXPECT_EQ(gDate, QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
}

// Tab from the unit type into the date, as a user comes to it.
void comeToTheDate(frmOpis& d) {
    // The window has to be active before keys are sent, or the focus would not really move. The
    // ASSERTs leave only this helper, not the handler that called it.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.dbcType->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.dbcType, Qt::Key_Tab);
    ASSERT_EQ(d.focusWidget(), d.dtpRemDate);
}

// The keys to type and the date that OK must hand over for them.
struct TypedDate {
    const char* typed;
    QDate date;
};

TEST_F(OpisTest, ADateTypedWithDotsFillsDayMonthAndYearAndKeepsTheFocus) {
    // The rows cover full parts, a one-digit day and month ended by a dot, eight digits without
    // dots, and a two-digit year, where 25 becomes 2025. The date handed over by one row is what
    // the next one starts from, so 29.02.2024 is typed over a date in 2025: its day does not exist
    // until the year is complete.
    const TypedDate cases[] = {{"15.03.2025", QDate(2025, 3, 15)},
                               {"5.3.2025", QDate(2025, 3, 5)},
                               {"15032025", QDate(2025, 3, 15)},
                               {"1.12.25", QDate(2025, 12, 1)},
                               {"29.02.2024", QDate(2024, 2, 29)}};
    for (const TypedDate& c : cases) {
        SCOPED_TRACE(c.typed);
        QString focused;
        QString remark;
        OnDialog<frmOpis> opis([&](frmOpis& d) {
            comeToTheDate(d);
            QTest::keyClicks(d.dtpRemDate, c.typed);
            // Read before OK is clicked, since the click could move the focus and hide a jump
            // caused by one of the typed keys.
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            remark = d.txtRem->text();
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        EXPECT_TRUE(frmOpis::Ask(nullptr));
        EXPECT_EQ(opis.times(), 1);
        EXPECT_EQ(focused, "dtpRemDate") << "no key moved the focus on";
        EXPECT_EQ(gDate, QDateTime(c.date, QTime(0, 0)));
        EXPECT_EQ(gRemark, "Открытая") << "no dot went to the description";
        EXPECT_EQ(remark, "Открытая");
    }
}

TEST_F(OpisTest, AnImpossibleDateIsRefusedInTheDateFieldNotChanged) {
    // A known starting value, so the last check can tell that neither the refused OK nor the
    // Cancel wrote a date.
    gDate = QDateTime(QDate(2026, 5, 4), QTime(0, 0));
    bool open = false;
    QString focused;
    QString shown;
    OnDialog<frmOpis> opis([&](frmOpis& d) {
        comeToTheDate(d);
        QTest::keyClicks(d.dtpRemDate, "31.02.2026");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        open = d.isVisible();
        focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        shown = d.dtpRemDate->text();
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(frmOpis::Ask(nullptr));
    EXPECT_TRUE(open) << "OK stops at the date";
    EXPECT_EQ(focused, "dtpRemDate");
    EXPECT_EQ(shown, "31.02.2026") << "as typed, not made into another date";
    const auto boxes = user_->calls(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Дата");
    // The mask leaves only the icon part of the flags, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(boxes[0].flags & 0x70, forms::vbExclamation);
    EXPECT_TRUE(boxes[0].text.contains("31.02.2026")) << boxes[0].text.toStdString();
    EXPECT_EQ(gDate, QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
}

TEST_F(OpisTest, NewNamesGoIntoTheBooksOnceWhateverTheirCase) {
    OnDialog<frmOpis> opis([](frmOpis& d) {
        // Only the station is new. "тг-3", "к-300" and "иВАНОВ" differ from the job's names in
        // case alone and must match the existing entries, which leaves one row in each of those
        // books and two in Stancia.
        fill(d, "Станция д'Арк", "тг-3", "к-300", "новое", "иВАНОВ");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(frmOpis::Ask(nullptr));
    EXPECT_EQ(count("SELECT count(*) FROM Stancia"), 2);
    // The binary collation compares the exact spelling, so this proves that the name was stored
    // with the case it was typed in.
    EXPECT_EQ(
        count("SELECT count(*) FROM Stancia WHERE Name = ? COLLATE BINARY", {"Станция д'Арк"}), 1);
    for (const char* book : {"Agregat", "Type", "Men"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(book)), 1) << book;
    // The lookup runs on the shared recordset without reopening it here, so OK must have left it
    // able to see the new row.
    rsStancia->FindFirst("Name=?", {"Станция д'Арк"});
    EXPECT_FALSE(rsStancia->NoMatch()) << "the caller finds the new code at once";

    OnDialog<frmOpis> again([](frmOpis& d) {
        EXPECT_GE(d.dbcStancia->findText("Станция д'Арк"), 0) << "the next opening lists it";
        // The station added a moment ago comes back in capitals; the count stays at 2 because the
        // comparison ignores case for new entries too.
        fill(d, "СТАНЦИЯ Д'АРК", "ТГ-3", "К-300", "ещё", "Иванов");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(frmOpis::Ask(nullptr));
    EXPECT_EQ(count("SELECT count(*) FROM Stancia"), 2);
}

TEST_F(OpisTest, TextsOver255AreCutWithAMessageWhoseCancelKeepsTheDialog) {
    struct Case {
        const char* field;
        int length;
        const char* title;  // nullptr: no message
    };
    // 255 characters is the longest text that passes untouched and 256 the shortest that is cut.
    // The title names the field, so each field has its own row.
    const Case cases[] = {{"txtRem", 255, nullptr},       {"txtRem", 256, "Описание"},
                          {"dbcMen", 300, "Специалист"},  {"dbcStancia", 256, "Станция"},
                          {"dbcAgregat", 256, "Агрегат"}, {"dbcType", 256, "Тип агрегата"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.length));
        // Forgets the boxes of the previous row, so that exactly one is expected per overlong
        // text.
        user_->clear();
        const QString longText = QString(c.length, QChar(u'ы'));
        // OK goes on after the message with the cut text.
        user_->answerMessage(forms::vbOK);
        OnDialog<frmOpis> opis([&](frmOpis& d) {
            fill(d, "С", "А", "Т", "О", "М");
            // The search is for combo boxes only, so "txtRem" finds nothing and falls to the else
            // branch, while the other names find their box.
            if (auto* combo = d.findChild<QComboBox*>(c.field)) {
                combo->setEditText(longText);
            } else {
                d.txtRem->setText(longText);
            }
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        EXPECT_TRUE(frmOpis::Ask(nullptr));
        const auto boxes = user_->calls(Kind::MessageBox);
        if (!c.title) {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(gRemark.size(), 255);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].flags, forms::vbOKCancel | forms::vbInformation);
        // The message quotes the text as it will be kept: of 256 or 300 letters, the first 255.
        EXPECT_EQ(boxes[0].text,
                  "Текст превышает допустимую длину (255 символов), произошло обрезание:\r\n" +
                      longText.left(255));
        for (const QString* v : {&gRemark, &gMenName, &gStanciaName, &gAgregatName, &gTypeName})
            EXPECT_LE(v->size(), 255);
    }

    // Cancel in the message leaves the dialog open.
    user_->clear();
    user_->answerMessage(forms::vbCancel);
    bool stillOpen = false;
    OnDialog<frmOpis> opis([&](frmOpis& d) {
        // A new station name goes along with an overlong description. If names were stored as soon
        // as their own field passed, this station would be left in the book after the refusal.
        fill(d, "Станция-отказ", "А", "Т", QString(256, QChar(u'ы')), "М");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        stillOpen = d.isVisible();
    });
    EXPECT_FALSE(frmOpis::Ask(nullptr));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(count("SELECT count(*) FROM Stancia WHERE Name='Станция-отказ'"), 0)
        << "no book is touched before the checks pass";
}

TEST_F(OpisTest, EditOfTheOpenJobWritesItsRowOnOkOnly) {
    struct Case {
        const char* name;
        bool ok;
        bool forecast;
    };
    // The order matters, as the rows share one job: cancel runs while the type is still "К-300",
    // and ok then writes "К-800", which the forecast row finds already there. The changed
    // description is what tells the last two apart.
    for (const Case& c :
         {Case{"cancel", false, false}, Case{"ok", true, false}, Case{"forecast", true, true}}) {
        SCOPED_TRACE(c.name);
        gKey = key_;
        frame::OpenJob(key_);
        // In the forecast case gKey is 0 and the job's key waits in gSavedKey; the edit must still
        // reach the row of key_.
        gViewGruzLoaded = c.forecast;
        if (c.forecast) {
            gSavedKey = key_;
            gKey = 0;
        }
        // Taken after OpenJob, so the comparison after Cancel covers the edit alone and not the
        // opening.
        const QStringList before = everyJobRow();
        const frame::JobHeader header = frame::JobHeader::FromState();
        OnDialog<frmOpis> opis([&](frmOpis& d) {
            d.txtRem->setText(QStringLiteral("Правка %1").arg(c.name));
            d.dbcType->setEditText("К-800");
            QTest::mouseClick(c.ok ? d.cmdOK : d.cmdCancel, Qt::LeftButton);
        });
        EXPECT_EQ(frmOpis::EditOpenJob(forms::existing<frmMain>()), c.ok);
        if (!c.ok) {
            EXPECT_EQ(gRemark, header.remark);
            EXPECT_EQ(gTypeName, header.type);
            EXPECT_EQ(everyJobRow(), before);
            continue;
        }
        EXPECT_EQ(gRemark, QStringLiteral("Правка %1").arg(c.name));
        EXPECT_EQ(gDB->Scalar("SELECT Remark FROM Config WHERE Key=?", {key_}).toString(), gRemark);
        // The job row holds the type's code, not its name, so the new name is reached through the
        // join; it needs an entry in the Type book as well as the link to it.
        EXPECT_EQ(
            gDB->Scalar("SELECT t.Name FROM Config c JOIN Type t ON c.Type=t.Code WHERE c.Key=?",
                        {key_})
                .toString(),
            "К-800");
        EXPECT_EQ(count("SELECT count(*) FROM Config"), 1);
        // The shared recordset is compared only while gKey itself names the job, not in the
        // forecast case.
        if (!c.forecast) {
            EXPECT_EQ(rsConfig->Value("Remark").toString(), gRemark);
        }
    }
    // The flag is global and would otherwise carry over into later tests.
    gViewGruzLoaded = false;
}

TEST_F(OpisTest, MainWindowCommandsReachTheDialogsAndRedrawAfterOk) {
    frmList::InstallCommands();
    shell::WindowProcedures& p = shell::Procedures();
    QStringList drawn;
    p.DrawShaftLine = [&] { drawn << "line"; };
    p.DrawDiagram = [&] { drawn << "diagram"; };
    gViewLineLoaded = gDiagramLoaded = true;
    // Cancel comes first because the list of drawings is not emptied between the rounds: it must
    // still be empty after Cancel, and after OK hold "line" and then "diagram" once each.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        OnDialog<frmOpis> opis([&](frmOpis& d) {
            EXPECT_EQ(d.parentWidget(), nullptr) << "shown without owner";
            d.dbcType->setEditText("К-800");
            QTest::mouseClick(ok ? d.cmdOK : d.cmdCancel, Qt::LeftButton);
        });
        EXPECT_TRUE(p.frmOpis.EditOpenJob.Installed());
        p.frmOpis.EditOpenJob();
        EXPECT_EQ(opis.times(), 1);
        EXPECT_EQ(drawn, ok ? (QStringList{"line", "diagram"}) : QStringList());
        EXPECT_EQ(gTypeName, ok ? "К-800" : "К-300");
    }
    OnDialog<frmFilter> filter([](frmFilter& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
    EXPECT_TRUE(p.frmFilter.ShowModal.Installed());
    p.frmFilter.ShowModal();
    EXPECT_EQ(filter.times(), 1);
    gViewLineLoaded = gDiagramLoaded = false;
    // The two drawing procedures refer to a local list of this test and must be removed before it
    // goes out of scope.
    p.DrawShaftLine.Clear();
    p.DrawDiagram.Clear();
    p.frmOpis.EditOpenJob.Clear();
    p.frmFilter.ShowModal.Clear();
}

}  // namespace
