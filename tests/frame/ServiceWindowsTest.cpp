/*
 * Drives the set-up dialog, the about box and the helper note through menu actions and simulated
 * mouse and key input, then checks the globals and stored settings they change. A modal dialog
 * holds up the trigger that opens it, so a test queues its probe with onModal first, and the probe
 * copies what it needs into locals for checks after the dialog has gone. Where no modal loop is
 * needed, frmSetup is created directly and shown. The dialogs, the main window and the tests share
 * the program's globals, so flags set by hand are put back before a test ends.
 */
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "MainWindowFixture.h"
#include "frame/frmAbout.h"
#include "state/Follow.h"
#include "frame/frmHelp.h"
#include "frame/frmSetup.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// Runs `fn` on the modal dialog that the next command opens, once it is up.
void onModal(std::function<void(QWidget*)> fn) {
    // A zero timer fires when an event loop next runs, which is the dialog's own loop, so onModal
    // has to be called before the command that opens the dialog.
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        // With no modal widget up, fn gets null, which is why the probes check their cast first.
        fn(w);
        // Without this close the trigger would never return. A failed ASSERT inside fn leaves only
        // fn, so the dialog is still closed.
        if (w) w->close();
    });
}

using SetupTest = MainWindowFixture;

TEST_F(SetupTest, OpensFromTheServiceMenuWithThreeTabs) {
    installDialogs();
    start();
    QString title;
    QStringList tabs;
    Qt::WindowFlags flags;
    bool fixed = false;
    // Capturing by reference works because trigger() below returns only after the dialog has
    // closed, while these locals are still alive.
    onModal([&](QWidget* w) {
        auto* s = qobject_cast<frmSetup*>(w);
        ASSERT_NE(s, nullptr);
        title = s->windowTitle();
        for (int i = 0; i < s->tabSetup->count(); ++i) tabs << s->tabSetup->tabText(i);
        flags = s->windowFlags();
        // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
        fixed = s->minimumSize() == s->maximumSize();
    });
    main_->mnuSetup->trigger();
    EXPECT_EQ(title, "Настройка");
    EXPECT_EQ(tabs, QStringList({"Основные", "Печать", "Коэффициент корреляции"}));
    // The check fails if either of the two buttons is present.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        << "a fixed dialog";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(forms::existing<frmSetup>(), nullptr);
}

TEST_F(SetupTest, EveryCheckBoxIsWrittenAtOnce) {
    installDialogs();
    start();
    // Ties one check box to its setting key and its global; print chooses between the chkPrint and
    // chkSet arrays, and index is the place in the chosen one.
    struct Case {
        bool print;
        int index;
        const char* key;
        bool* value;
    };
    const Case cases[] = {{false, 0, "AutoN", &gAutoN},       {false, 1, "SafeForm", &gSafeForm},
                          {false, 2, "SafeTable", &gSafeTable}, {true, 0, "PrnVector", &gPrnVector},
                          {true, 1, "PrnScale", &gPrnScale},   {true, 2, "PrnMode", &gPrnMode},
                          {true, 3, "PrnMas", &gPrnMas},       {true, 4, "PrnSpica", &gPrnSpica}};
    auto* s = new frmSetup(main_);
    s->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QCheckBox* box = c.print ? s->chkPrint[c.index] : s->chkSet[c.index];
        EXPECT_EQ(box->isChecked(), *c.value) << "shows the variable";
        // The starting value is remembered so that the loop works for either state: a box that
        // starts true must store "False" after the first click, one that starts false "True".
        const bool was = *c.value;
        // The click goes near the left edge, on the mark itself, because the middle of a wide box
        // can lie beyond its label, where a click does not toggle it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(*c.value, !was);
        EXPECT_EQ(settings::GetSetting(settings::kConfig, c.key), was ? "False" : "True");
        // The second click tests the other direction and puts the global back.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(*c.value, was);
    }
    s->close();
}

TEST_F(SetupTest, ThresholdsKeepTheLastNumberTyped) {
    installDialogs();
    start();
    auto* s = new frmSetup(main_);
    s->show();
    QLineEdit* kk = s->txtKK[0];
    EXPECT_EQ(kk->text(), "0,65");
    kk->selectAll();
    // The empty text is no number either, so gKK stays at 0.65.
    QTest::keyClick(kk, Qt::Key_Delete);
    EXPECT_FLOAT_EQ(gKK, 0.65f);
    QTest::keyClicks(kk, "0,7");
    EXPECT_FLOAT_EQ(gKK, 0.7f);
    // The setting is already stored here, with the dialog still open.
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "KK"), "0,7");
    // Letters and a decimal point never reach the box.
    QTest::keyClicks(kk, "x.5");
    // From "x.5" just the 5 gets through, so "0,7" becomes "0,75".
    EXPECT_EQ(kk->text(), "0,75");
    // A text that is no number leaves the last one in force.
    QTest::keyClicks(kk, ",");
    EXPECT_EQ(kk->text(), "0,75,");
    EXPECT_FLOAT_EQ(gKK, 0.75f);
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "KK"), "0,75");

    // Box numbers and their keys; box 0 is KK, tested above.
    const std::pair<int, const char*> others[] = {{1, "VarAo"}, {2, "VarFo"}, {3, "VarLF"},
                                                  {4, "VarHF"}, {5, "VarSp"}};
    for (const auto& [i, key] : others) {
        s->txtKK[i]->clear();
        QTest::keyClicks(s->txtKK[i], "12,5");
        EXPECT_EQ(settings::GetSetting(settings::kConfig, key), "12,5") << key;
    }
    EXPECT_FLOAT_EQ(gVarSp, 12.5f);
    s->close();
}

TEST_F(SetupTest, SpokesRedrawTheOpenDiagramAndClosingRecomputesTheOpenCorrelation) {
    install("DrawDiagram");
    installDialogs();
    start();
    int recomputed = 0;
    // The plan recomputes the correlation after new thresholds while its table is open.
    const frame::Following follow([&](const frame::Announcement& a) {
        // Counts just while the table's flag is set, so the same announcement is ignored when the
        // table is closed.
        if (a.cause == frame::Cause::Thresholds && gTableCorelationLoaded) ++recomputed;
    });

    auto* s = new frmSetup(main_);
    s->show();
    // Boxes 3 and 4 are PrnMas and PrnSpica; neither may draw while gDiagramLoaded is false.
    s->chkPrint[3]->click();
    s->chkPrint[4]->click();
    EXPECT_TRUE(runs_.isEmpty()) << "the diagram is closed";
    gDiagramLoaded = true;
    s->chkPrint[3]->click();
    EXPECT_TRUE(runs_.isEmpty()) << "other print options change only the print";
    s->chkPrint[4]->click();
    // Exactly one entry: of the four clicks so far, the last one alone both changes the spokes and
    // finds the diagram open.
    EXPECT_EQ(runs_, QStringList({"DrawDiagram:0"}));
    gDiagramLoaded = false;
    s->close();
    EXPECT_EQ(recomputed, 0);

    // The flag is raised by hand, and the dialog is then opened from the menu with an empty probe,
    // so it is closed without any change to its boxes and must still cause one recomputation.
    gTableCorelationLoaded = true;
    onModal([](QWidget*) {});
    main_->mnuSetup->trigger();
    EXPECT_EQ(recomputed, 1);
    gTableCorelationLoaded = false;
}

using AboutTest = MainWindowFixture;

TEST_F(AboutTest, ShowsTheProgramAndHandsTheLinksToTheDesktop) {
    installDialogs();
    start();
    QString info, mail, web, button, mailTip;
    onModal([&](QWidget* w) {
        auto* a = qobject_cast<frmAbout*>(w);
        ASSERT_NE(a, nullptr);
        info = a->lblInfoProgram->text();
        mail = a->lblEmail->text();
        mailTip = a->lblEmail->toolTip();
        web = a->lblWeb->text();
        button = a->cmdOK->text();
        // Set before the clicks, so that opening the mail link fails; the box must stay open and,
        // as checked at the end, show no message.
        user_->answerUrl(false);  // no mail client
        QTest::mouseClick(a->lblEmail, Qt::LeftButton);
        QTest::mouseClick(a->lblWeb, Qt::LeftButton);
        EXPECT_TRUE(a->isVisible()) << "the box stays open";
    });
    main_->mnuHelpAbout->trigger();
    EXPECT_EQ(info.split('\n').size(), 7);
    EXPECT_TRUE(info.contains(frame::VersionText()));
    // The leading line breaks demand that the phone and the fax each begin a line of their own.
    EXPECT_TRUE(info.contains("\nТелефон: ") && info.contains("\nФакс: "));
    // The tool tip holds the bare address, which the mailto link below is built from.
    EXPECT_TRUE(mail.startsWith("E-mail: " + mailTip));
    EXPECT_EQ(button, "Закрыть");
    const auto urls = user_->calls(Kind::OpenUrl);
    // Both entries are indexed below in click order, mail first, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].text, "mailto:" + mailTip);
    EXPECT_EQ(urls[1].text, web);
    EXPECT_TRUE(user_->calls(Kind::MessageBox).isEmpty());
}

using HelperTest = MainWindowFixture;

TEST_F(HelperTest, MenuTogglesTheNoteWhichClosesByItsImageAndReturnsToTheCorner) {
    installDialogs();
    start();
    EXPECT_FALSE(main_->mnuHelpHelper->isChecked());
    EXPECT_FALSE(gHelpLoaded);
    main_->mnuHelpHelper->trigger();
    frmHelp* h = forms::existing<frmHelp>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(gHelpLoaded);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(h->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(h->size(), QSize(318, 231));
    EXPECT_EQ(h->pos(), h->CornerPosition());
    const QRect screen = h->screen()->geometry();
    // QRect::right() is one less than the true edge. On a screen 800 wide starting at 0 it gives
    // 799, so the note must end at 800 - 4 = 796.
    EXPECT_EQ(h->x() + h->width(), screen.right() + 1 - 4);
    EXPECT_FALSE(h->mask().contains(QPoint(0, 0))) << "rounded and inset";
    EXPECT_TRUE(h->mask().contains(QPoint(h->width() / 2, h->height() / 2)));

    // Dragged by any point (no window manager here: it moves itself).
    const QPoint before = h->pos();
    QTest::mousePress(h, Qt::LeftButton, {}, QPoint(100, 120));
    // The local point stays at the press point and the global one moves from (100, 120) to (60,
    // 90) within the note, a shift of (-40, -30), which is what the position check expects.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 120), QPointF(h->mapToGlobal(QPoint(60, 90))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(h, &move);
    QTest::mouseRelease(h, Qt::LeftButton, {}, QPoint(60, 90));
    EXPECT_EQ(h->pos(), before - QPoint(40, 30));

    QTest::mouseClick(h->Image1, Qt::LeftButton);
    settle();
    EXPECT_FALSE(gHelpLoaded);
    EXPECT_EQ(forms::existing<frmHelp>(), nullptr);
    EXPECT_FALSE(main_->mnuHelpHelper->isChecked());

    main_->mnuHelpHelper->trigger();
    // The earlier form is gone, so the pointer has to be fetched again. The dragged position is
    // not remembered.
    h = forms::existing<frmHelp>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pos(), h->CornerPosition());
    main_->mnuHelpHelper->trigger();
    settle();
    EXPECT_FALSE(gHelpLoaded);
}

TEST_F(HelperTest, TheSettingOpensItAtStartAndTheMarkIsSavedAtTheEnd) {
    // Has to be stored before start(), which reads it.
    settings::SaveBool(settings::kConfig, "Helper", true);
    installDialogs();
    start();
    EXPECT_TRUE(main_->mnuHelpHelper->isChecked());
    EXPECT_TRUE(gHelpLoaded);
    // Taking the mark off makes the final "False" differ from the "True" stored above, so it can
    // only come from a later write.
    main_->mnuHelpHelper->trigger();
    main_->close();
    settle();
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "Helper"), "False");
}

}  // namespace
