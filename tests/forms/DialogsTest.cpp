/*
 * Checks the dialog functions without a person at the screen: a scripted interaction gives the
 * queued answers and records each request. The tests queue answers first, call the function, then
 * read the record for what was asked and the return value for what came back. Filter conversion is
 * checked on its own, as plain text in and out. The printer tests share a program-wide
 * orientation, so their fixture sets it before each test and puts it back afterwards. The help and
 * translation tests also depend on real files on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "forms/Dialogs.h"
#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "forms/ScriptedInteraction.h"

using namespace forms;
using Kind = ScriptedInteraction::Kind;

// Labels and patterns alternate between the bars. For " Текст | *.txt ; *.csv ;" both parts are
// trimmed, the empty pattern after the last semicolon is dropped and the rest are joined by a
// space, giving "Текст (*.txt *.csv)". A label with no pattern gets (*), a pattern with no label
// serves as its own label, *.* becomes *, and a blank filter gives an empty string.
TEST(Dialogs, OldFiltersBecomeQtFilters) {
    const struct {
        const char* old;
        const char* qt;
    } cases[] = {
        {"Файлы диаграммы (*.mdb)|*.mdb|Все файлы (*.*)|*.*",
         "Файлы диаграммы (*.mdb) (*.mdb);;Все файлы (*.*) (*)"},
        {"Все файлы рисунков|*.bmp;*.dib;*.jpg;*.jpeg;*.gif;*.wmf;*.emf|"
         "Точечные рисунки (*.bmp;*.dib)|*.bmp|Формат JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
         "Формат GIF (*.gif)|*.gif|Метафайлы (*.wmf;*.emf)|*.wmf;*.emf|Все файлы (*.*)|*.*",
         "Все файлы рисунков (*.bmp *.dib *.jpg *.jpeg *.gif *.wmf *.emf);;"
         "Точечные рисунки (*.bmp;*.dib) (*.bmp);;Формат JPEG (*.jpg;*.jpeg) (*.jpg *.jpeg);;"
         "Формат GIF (*.gif) (*.gif);;Метафайлы (*.wmf;*.emf) (*.wmf *.emf);;"
         "Все файлы (*.*) (*)"},
        {"", ""},
        {"   ", ""},
        {"Текст|*.txt", "Текст (*.txt)"},
        {" Текст | *.txt ; *.csv ;", "Текст (*.txt *.csv)"},
        {"Текст|*.txt|Прочее", "Текст (*.txt);;Прочее (*)"},
        {"Текст|*.txt|Прочее|", "Текст (*.txt);;Прочее (*)"},
        {"|*.mdb", "*.mdb (*.mdb)"},
    };
    // The old filter is printed on a mismatch, since the loop alone would not tell which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(qtFilter(c.old), QString(c.qt)) << c.old;
}

TEST(Dialogs, FileDialogsPassTheRequestAndReturnThePath) {
    ScopedScriptedInteraction ui;
    // Open answers are used in the order queued: the first call gets the path, the second the
    // empty string that stands for a cancel.
    ui->answerOpen("/home/инженер/Другая.mdb").answerOpen("").answerSave("/tmp/x.xlsx");

    EXPECT_EQ(ShowOpen("Добавить", "Файлы диаграммы (*.mdb)|*.mdb|Все файлы (*.*)|*.*", "C:\\"),
              "/home/инженер/Другая.mdb");
    EXPECT_EQ(ShowOpen("Открытие рисунка", "Все файлы (*.*)|*.*", ""), "");
    EXPECT_EQ(ShowSave("Сохранение", "Книга (*.xlsx)|*.xlsx", "/tmp", "Таблица.xlsx"),
              "/tmp/x.xlsx");

    // Stops the test here if a request is absent, because the indexes below would run past the
    // list. The cancelled open is recorded too, so the save is at index 2.
    ASSERT_EQ(ui->calls().size(), 3);
    const auto& open = ui->calls()[0];
    EXPECT_EQ(open.kind, Kind::OpenFile);
    EXPECT_EQ(open.title, "Добавить");
    EXPECT_EQ(open.filter, "Файлы диаграммы (*.mdb) (*.mdb);;Все файлы (*.*) (*)");
    EXPECT_EQ(open.folder, "C:\\");
    const auto& save = ui->calls()[2];
    EXPECT_EQ(save.kind, Kind::SaveFile);
    EXPECT_EQ(save.defaultText, "Таблица.xlsx");
    EXPECT_EQ(save.folder, "/tmp");
}

TEST(Dialogs, ColourStartsFromTheGivenColourAndCancelKeepsNothing) {
    ScopedScriptedInteraction ui;
    // An empty optional is the cancel; a number could not serve, as 0 is itself a colour, black.
    ui->answerColor(0x00FF00).answerColor(std::nullopt);
    EXPECT_EQ(ShowColor(0x0000FF), 0x00FF00);
    EXPECT_EQ(ShowColor(0x123456), std::nullopt);
    ASSERT_EQ(ui->calls(Kind::Color).size(), 2);
    EXPECT_EQ(ui->calls()[0].color, 0x0000FF);
    EXPECT_EQ(ui->calls()[1].color, 0x123456);
}

// The printer setting is one for the program: what the dialog accepts stays, a cancel
// undoes the offered orientation too.
class PrinterDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        setPrinterOutputFile(dir_.filePath("out.pdf"));
        setPrinterOrientation(vbPRORPortrait);
    }
    void TearDown() override {
        // The orientation outlives the fixture, so a landscape left by one test would otherwise
        // reach the next.
        setPrinterOrientation(vbPRORPortrait);
        clearPrinterOverride();
    }
    QTemporaryDir dir_;
    ScopedScriptedInteraction ui_;
};

TEST_F(PrinterDialog, CancelLeavesTheSettingAsItWas) {
    // The offered landscape differs from the portrait set in SetUp, so a preset that leaked
    // through the cancel would show.
    ui_->answerPrinter(false);
    EXPECT_FALSE(ShowPrinter(vbPRORLandscape));
    ASSERT_EQ(ui_->calls(Kind::Printer).size(), 1);
    EXPECT_EQ(ui_->last().orientation, vbPRORLandscape);  // offered landscape
    EXPECT_EQ(printerOrientation(), vbPRORPortrait);
}

TEST_F(PrinterDialog, AcceptedChoiceHoldsForLaterPrintouts) {
    // Only the second answer carries an orientation; the other two accept whatever the dialog
    // offers.
    ui_->answerPrinter(true).answerPrinter(true, vbPRORPortrait).answerPrinter(true);
    EXPECT_TRUE(ShowPrinter(vbPRORLandscape));
    EXPECT_EQ(printerOrientation(), vbPRORLandscape);
    // The person turns the offered landscape back to portrait.
    EXPECT_TRUE(ShowPrinter(vbPRORLandscape));
    EXPECT_EQ(printerOrientation(), vbPRORPortrait);
    // Without a preset the dialog opens on the current setting.
    setPrinterOrientation(vbPRORLandscape);
    EXPECT_TRUE(ShowPrinter());
    EXPECT_EQ(ui_->last().orientation, vbPRORLandscape);
    EXPECT_EQ(printerOrientation(), vbPRORLandscape);
}

TEST_F(PrinterDialog, WithoutAPrinterNothingIsShown) {
    simulateNoPrinter();
    // An acceptance is waiting, so the false result below must come from the lack of a printer and
    // not from a cancel.
    ui_->answerPrinter(true);
    EXPECT_FALSE(ShowPrinter(vbPRORLandscape));
    EXPECT_TRUE(ui_->calls().isEmpty());
    EXPECT_EQ(printerOrientation(), vbPRORPortrait);
}

TEST(Dialogs, HelpOpensAnExistingFileAndTellsOfAMissingOne) {
    ScopedScriptedInteraction ui;
    QTemporaryDir dir;
    const QString help = dir.filePath("Korvanta.hlp");
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("help");
    file.close();

    EXPECT_TRUE(ShowHelp(help));
    ASSERT_EQ(ui->calls().size(), 1);
    EXPECT_EQ(ui->last().kind, Kind::OpenUrl);
    // Compared as URLs, so a difference in how the same address is written out does not matter.
    EXPECT_EQ(QUrl(ui->last().text), QUrl::fromLocalFile(help));

    const QString missing = dir.filePath("Нет.hlp");
    EXPECT_FALSE(ShowHelp(missing));
    EXPECT_FALSE(ShowHelp(""));
    EXPECT_FALSE(ShowHelp(dir.path()));  // a folder is no help file
    const auto messages = ui->calls(Kind::MessageBox);
    // One message for each of the three refusals: a missing file, an empty name and a folder.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].text, "Файл справки не найден: " + missing);
    EXPECT_EQ(messages[0].flags, vbExclamation);
    EXPECT_FALSE(messages[0].title.isEmpty());
    // Still the one opening from the first call, so none of the refused names reached the viewer.
    EXPECT_EQ(ui->calls(Kind::OpenUrl).size(), 1);

    // A viewer that does not start is reported, not hidden.
    ui->answerUrl(false);
    EXPECT_FALSE(ShowHelp(help));
    const auto told = ui->calls(Kind::MessageBox);
    // The record keeps the three earlier messages, which puts the new one at index 3.
    ASSERT_EQ(told.size(), 4) << "the failed viewer is told of";
    EXPECT_TRUE(told[3].text.startsWith("Не удалось открыть файл справки: " +
                                        QDir::toNativeSeparators(QFileInfo(help).absoluteFilePath())))
        << told[3].text.toStdString();
    EXPECT_EQ(told[3].flags, vbExclamation);
    EXPECT_EQ(told[3].title, "Справка");
}

TEST(Dialogs, RussianTranslationsOfQtDialogs) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + "/qtbase_ru.qm")) GTEST_SKIP() << "qtbase_ru.qm not installed";
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(installTranslations(*app));
    EXPECT_TRUE(installTranslations(*app));  // a second call adds nothing
    // Looks up a text from Qt's own catalogue, which comes back in English unless the Russian
    // translator is really installed.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Открыть");
}
