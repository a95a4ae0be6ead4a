#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "forms/Dialogs.h"
#include "forms/MsgBox.h"
#include "forms/ScriptedInteraction.h"

using namespace forms;
using Kind = ScriptedInteraction::Kind;

namespace {

struct ButtonSet {
    int flags;
    QList<int> results;  // left to right
    QStringList texts;   // the same order
    int defaultResult;   // Enter
    int escapeResult;    // Escape and the close box; 0 when both do nothing
};

const ButtonSet kButtonSets[] = {
    {vbOKOnly, {vbOK}, {"ОК"}, vbOK, vbOK},
    {vbOKCancel, {vbOK, vbCancel}, {"ОК", "Отмена"}, vbOK, vbCancel},
    {vbAbortRetryIgnore,
     {vbAbort, vbRetry, vbIgnore},
     {"Прервать", "Повтор", "Пропустить"},
     vbAbort,
     0},
    {vbYesNoCancel, {vbYes, vbNo, vbCancel}, {"Да", "Нет", "Отмена"}, vbYes, vbCancel},
    // Escape on a Yes/No question answers No, the safe answer.
    {vbYesNo, {vbYes, vbNo}, {"Да", "Нет"}, vbYes, vbNo},
    {vbRetryCancel, {vbRetry, vbCancel}, {"Повтор", "Отмена"}, vbRetry, vbCancel},
    {vbYesNo | vbDefaultButton2, {vbYes, vbNo}, {"Да", "Нет"}, vbNo, vbNo},
    {vbYesNoCancel | vbDefaultButton3,
     {vbYes, vbNo, vbCancel},
     {"Да", "Нет", "Отмена"},
     vbCancel,
     vbCancel},
    // A default past the last button falls back to the first.
    {vbOKOnly | vbDefaultButton2, {vbOK}, {"ОК"}, vbOK, vbOK},
};

QAbstractButton* buttonWithText(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

// Every button of every set, pressed on the real Qt box, gives the old result code;
// the icon flags never change the buttons.
TEST(MessageBox, EachButtonOfEachSetGivesItsOldResult) {
    for (const ButtonSet& set : kButtonSets) {
        SCOPED_TRACE(set.flags);
        EXPECT_EQ(messageBoxButtons(set.flags | vbQuestion), set.results);
        EXPECT_EQ(defaultMessageResult(set.flags | vbExclamation), set.defaultResult);
        for (int i = 0; i < set.results.size(); ++i) {
            auto box = createMessageBox("Текст", set.flags | vbInformation, "Заголовок", nullptr);
            ASSERT_EQ(box->buttons().size(), set.results.size());
            QAbstractButton* button = buttonWithText(*box, set.texts[i]);
            ASSERT_NE(button, nullptr) << set.texts[i].toStdString();
            button->click();
            EXPECT_EQ(messageBoxResult(*box), set.results[i]) << set.texts[i].toStdString();
        }
        auto box = createMessageBox("Текст", set.flags, "Заголовок", nullptr);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), buttonText(set.defaultResult));
        // Escape and the close box: only where the set has a way out.
        box->show();
        if (set.escapeResult == 0) {
            EXPECT_FALSE(box->close());
            box->hide();
        } else {
            EXPECT_TRUE(box->close());
            EXPECT_EQ(messageBoxResult(*box), set.escapeResult);
        }
    }
}

TEST(MessageBox, IconsTitleAndLineBreaks) {
    QApplication::setApplicationName("Корванта");
    const struct {
        int flags;
        QMessageBox::Icon icon;
    } icons[] = {
        {vbOKOnly, QMessageBox::NoIcon},
        {vbCritical, QMessageBox::Critical},
        {vbQuestion | vbYesNo, QMessageBox::Question},
        {vbExclamation | vbOKCancel, QMessageBox::Warning},
        {vbInformation | vbDefaultButton2, QMessageBox::Information},
    };
    for (const auto& c : icons) {
        auto box = createMessageBox("x", c.flags, "Внимание", nullptr);
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        EXPECT_EQ(box->windowTitle(), "Внимание");
    }
    auto box = createMessageBox("Для лучшего представления данных,\r\nрекомендуется", vbOKOnly, "",
                                nullptr);
    EXPECT_EQ(box->text(), "Для лучшего представления данных,\nрекомендуется");
    EXPECT_EQ(box->windowTitle(), "Корванта");
}

// A long message wraps within a readable width, also where it has no space to wrap at
// (a word typed on and on, a path), and reads as it was written.
TEST(MsgBox, LongMessagesWrapWithinAReadableWidth) {
    const QString longWord(1000, QChar(u'ж'));
    const QString cut =
        QStringLiteral(
            "Текст превышает допустимую длину (255 символов), произошло обрезание:\r\n") +
        QString(255, QChar(u'ф'));
    const QString words = QStringLiteral("Сообщение из многих слов, ").repeated(25);
    const QString path =
        "/home/" + QStringLiteral("очень_длинная_папка/").repeated(12) + "Korvanta.mdb";
    for (const QString& text : {longWord, cut, words, path}) {
        SCOPED_TRACE(text.left(30).toStdString());
        auto box = createMessageBox(text, vbOKOnly | vbExclamation, "Проверка", nullptr);
        box->show();
        QApplication::processEvents();
        EXPECT_LE(box->width(), 640);
        EXPECT_EQ(box->text().remove(QChar(0x200B)), QString(text).replace("\r\n", "\n"));
        box->close();
    }
    // A short one is shown exactly as written.
    auto box = createMessageBox("Копирование успешно завершено.", vbInformation, "", nullptr);
    EXPECT_EQ(box->text(), "Копирование успешно завершено.");
}

// A short text under a long title: the box is wide enough for the title bar to show
// the whole title, and that bar has the close box only.
TEST(MsgBox, AShortMessageLeavesRoomForItsWholeTitleAndHasOnlyACloseBox) {
    auto box =
        createMessageBox("Нет данных", vbExclamation | vbOKOnly, "Изменение направления", nullptr);
    box->show();
    QApplication::processEvents();
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance("Изменение направления") + 100);
    const Qt::WindowFlags f = box->windowFlags();
    EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "fixed";
    box->close();
}

TEST(ScriptedInteraction, RecordsAndAnswersMessageAndInputBoxes) {
    ScopedScriptedInteraction ui;
    ui->answerMessage(vbNo).answerInput("  Новая станция  ").answerInput("");

    EXPECT_EQ(MsgBox("Удалить работу?", vbYesNo | vbQuestion, "Удаление"), vbNo);
    // The text comes back as typed: trimming is the caller's rule.
    EXPECT_EQ(InputBox("\r\n\r\n\r\n\r\nВведите новую запись:", "Добавление"), "  Новая станция  ");
    EXPECT_EQ(InputBox("Измените запись:", "Изменение", "ТЭЦ-1"), "");

    ASSERT_EQ(ui->calls().size(), 3);
    const auto& msg = ui->calls()[0];
    EXPECT_EQ(msg.kind, Kind::MessageBox);
    EXPECT_EQ(msg.text, "Удалить работу?");
    EXPECT_EQ(msg.title, "Удаление");
    EXPECT_EQ(msg.flags, vbYesNo | vbQuestion);
    const auto& first = ui->calls()[1];
    EXPECT_EQ(first.kind, Kind::InputBox);
    EXPECT_EQ(first.text, "\r\n\r\n\r\n\r\nВведите новую запись:");
    EXPECT_EQ(first.title, "Добавление");
    EXPECT_EQ(first.defaultText, "");
    EXPECT_EQ(ui->last().defaultText, "ТЭЦ-1");
    EXPECT_EQ(ui->pending(), 0);
    EXPECT_TRUE(ui->errors().isEmpty());
}

TEST(ScriptedInteraction, EmptyQueueAnswersAsDismissed) {
    ScopedScriptedInteraction ui;
    EXPECT_EQ(MsgBox("a", vbYesNo), vbYes);
    EXPECT_EQ(MsgBox("b", vbYesNo | vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox("c", vbRetryCancel | vbCritical), vbRetry);
    EXPECT_EQ(InputBox("d", "e", "по умолчанию"), "");
    EXPECT_EQ(ShowOpen("Добавить", "Все файлы (*.*)|*.*", "C:\\"), "");
    EXPECT_EQ(ShowColor(0xFF), std::nullopt);
    EXPECT_EQ(ui->calls().size(), 6);
    EXPECT_TRUE(ui->errors().isEmpty());
}

// A scripted answer of another kind is not eaten by the wrong dialog: the mix-up is
// noted and the answer waits for its own kind.
TEST(ScriptedInteraction, AnswerOfWrongKindIsNotedAndKept) {
    ScopedScriptedInteraction ui;
    ui->answerInput("Поиск");
    EXPECT_EQ(MsgBox("Нет данных", vbExclamation), vbOK);
    ASSERT_EQ(ui->errors().size(), 1);
    EXPECT_TRUE(ui->errors()[0].contains("message box"));
    EXPECT_EQ(ui->pending(), 1);
    EXPECT_EQ(InputBox("Введите марку искомого подшипника", "Поиск"), "Поиск");
    EXPECT_EQ(ui->pending(), 0);
    EXPECT_EQ(ui->calls(Kind::InputBox).size(), 1);
}

TEST(ScriptedInteraction, InstallingReturnsThePreviousResponder) {
    auto first = std::make_unique<ScriptedInteraction>();
    ScriptedInteraction* firstRaw = first.get();
    auto previous = setInteraction(std::move(first));  // the Qt default: none installed
    EXPECT_EQ(previous, nullptr);

    {
        ScopedScriptedInteraction inner;
        MsgBox("внутри");
        EXPECT_EQ(inner->calls().size(), 1);
    }
    MsgBox("снаружи");
    ASSERT_EQ(firstRaw->calls().size(), 1);
    EXPECT_EQ(firstRaw->calls()[0].text, "снаружи");

    auto back = setInteraction(nullptr);
    EXPECT_EQ(back.get(), firstRaw);
}

// With nothing installed the Qt dialogs answer at once under the offscreen platform;
// a timer fails the test, and closes the dialog, if one ever waits for a person.
TEST(QtInteraction, NeverBlocksWithoutAScreen) {
    ASSERT_TRUE(QtInteraction::headless());
    auto previous = setInteraction(nullptr);
    bool blocked = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        blocked = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(2000);

    EXPECT_EQ(MsgBox("Удалить?", vbYesNo | vbDefaultButton2, "Удаление"), vbNo);
    EXPECT_EQ(InputBox("Введите новую запись:", "Добавление", "x"), "");
    EXPECT_EQ(ShowOpen("Добавить", "Файлы диаграммы (*.mdb)|*.mdb", QDir::tempPath()), "");
    EXPECT_EQ(ShowSave("Сохранить", "", QDir::tempPath()), "");
    EXPECT_EQ(ShowColor(0x0000FF), std::nullopt);
    EXPECT_FALSE(interaction().openUrl(QUrl("file:///tmp")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(blocked);
    setInteraction(std::move(previous));
}
