/*
 * Exercises the editors of the reference books, which are opened from the Service menu and stay
 * open side by side, each bound to its own table. Answers to input and message boxes are queued on
 * user_ before the button handler that will ask for them is called, and the results are read back
 * from the database. Renaming and deleting act on the selected entry, so a test selects before
 * each of them. Renaming a unit type asks for three further values and stores them together with
 * the name.
 */
#include <QPushButton>

#include "MainWindowFixture.h"
#include "shell/Windows.h"
#include "frame/Commands.h"
#include "frame/frmEdit.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// Hands out editors one at a time and remembers them in opened_, so that a newly opened window can
// be told from those already on the screen.
class ReferenceBookTest : public MainWindowFixture {
protected:
    // An editor opened from the Service menu's reference-book item.
    frmEdit* openBook(const char* item) {
        action(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
        frmEdit* found = nullptr;
        // The main window's children include the editors opened earlier, even on the same table;
        // only a visible one not yet in opened_ can be the new one.
        for (frmEdit* e : main_->findChildren<frmEdit*>())
            if (e->isVisible() && !opened_.contains(e)) found = e;
        EXPECT_NE(found, nullptr) << item;
        opened_ << found;
        return found;
    }

    // Setting the current item is not a click, so the click handler is called as well. Of several
    // entries with the same name, the first in the list is taken.
    static void select(frmEdit* e, const QString& name) {
        const auto items = e->dblEdit->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << name.toStdString();
        e->dblEdit->setCurrentItem(items.first());
        e->dblEdit_Click();
    }

    static QStringList names(frmEdit* e) {
        QStringList n;
        for (int i = 0; i < e->dblEdit->count(); ++i) n << e->dblEdit->item(i)->text();
        return n;
    }

    int count(const QString& table, const QString& name) {
        // A table name cannot be a bound parameter and is put into the text; the entry's name is
        // bound, so quotes in it do no harm.
        return gDB->Scalar(QString("SELECT count(*) FROM %1 WHERE Name=?").arg(table), {name})
            .toInt();
    }

    // The pointers become null when an editor is destroyed, so a later editor at the same address
    // is not taken for an old one.
    QList<QPointer<frmEdit>> opened_;
};

TEST_F(ReferenceBookTest, EachMenuItemOpensANewEditorOnItsOwnTable) {
    installDialogs();
    start();
    frmEdit* a = openBook("mnuServisSprStancia");
    frmEdit* b = openBook("mnuServisSprStancia");
    frmEdit* t = openBook("mnuServisSprType");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->windowTitle(), "Станции");
    EXPECT_EQ(t->windowTitle(), "Типы агрегатов");
    EXPECT_EQ(t->Table(), "Type");
    EXPECT_EQ(names(a), QStringList({"Рязанская ГРЭС"}));
    EXPECT_FALSE(a->cmdDel->isEnabled());
    EXPECT_FALSE(a->cmdEdit->isEnabled());
    EXPECT_TRUE(a->cmdAdd->isEnabled());
    // Later commands overwrite the hand-over; each editor keeps its own table.
    user_->answerInput("Каширская ГРЭС");
    // The last editor opened was the one for Type, yet the new name must land in Stancia, the
    // table of the editor that was used.
    a->cmdAdd_Click();
    EXPECT_EQ(count("Stancia", "Каширская ГРЭС"), 1);
    EXPECT_EQ(count("Type", "Каширская ГРЭС"), 0);
    // "Закрыть все" leaves the editors alone.
    main_->mnuWindowClose->setEnabled(true);
    shell::WindowsClose();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(t->isVisible());
}

TEST_F(ReferenceBookTest, AddTrimsAndRefusesANameThatExistsInAnyCase) {
    installDialogs();
    start();
    frmEdit* e = openBook("mnuServisSprMen");
    struct Case {
        const char* answer;
        int stored;          // rows named "Петров А.А." afterwards
        bool refused;        // "Такая запись уже имеется."
    };
    // The rows build on each other in one editor: blank answers add nothing, the third stores the
    // trimmed name, and the last two are refused against that entry, once in the same spelling and
    // once in another case.
    const Case cases[] = {{"   ", 0, false},
                          {"", 0, false},  // Cancel
                          {"  Петров А.А.  ", 1, false},
                          {"Петров А.А.", 1, true},
                          {"  ПЕТРОВ а.а. ", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        user_->clear();
        user_->answerInput(c.answer);
        e->cmdAdd_Click();
        EXPECT_EQ(count("Men", "Петров А.А."), c.stored);
        const auto boxes = user_->calls(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(boxes[0].text, "Такая запись уже имеется.");
            EXPECT_EQ(boxes[0].title, "Добавление");
            EXPECT_EQ(boxes[0].flags, forms::vbExclamation);
        }
    }
    const auto prompt = user_->calls(Kind::InputBox);
    EXPECT_EQ(prompt.last().text, "\r\n\r\n\r\n\r\nВведите новую запись:");
    EXPECT_EQ(names(e), QStringList({"Иванов", "Петров А.А."}));
}

TEST_F(ReferenceBookTest, AnOverlongNameIsRefusedWithAMessage) {
    installDialogs();
    start();
    frmEdit* e = openBook("mnuServisSprAgregat");
    // One character over the limit. Adding and renaming must both refuse it without cutting, while
    // 255 characters are accepted at the end.
    const QString longName(256, u'Ж');
    user_->answerInput(longName);
    e->cmdAdd_Click();
    EXPECT_EQ(count("Agregat", longName), 0);
    ASSERT_EQ(user_->calls(Kind::MessageBox).size(), 1);
    EXPECT_EQ(user_->last().flags, forms::vbExclamation);

    select(e, "ТГ-3");
    user_->answerInput(longName);
    e->cmdEdit_Click();
    EXPECT_EQ(count("Agregat", "ТГ-3"), 1);
    // The messages are not cleared in between, so this counts the one from adding and the one from
    // renaming.
    EXPECT_EQ(user_->calls(Kind::MessageBox).size(), 2);

    user_->answerInput(QString(255, u'Ж'));
    e->cmdAdd_Click();
    EXPECT_EQ(count("Agregat", QString(255, u'Ж')), 1);
}

TEST_F(ReferenceBookTest, ANameWithQuotesIsAddedRenamedAndDeleted) {
    installDialogs();
    start();
    frmEdit* e = openBook("mnuServisSprStancia");
    // Both kinds of quotes, a semicolon and a piece of SQL must come through as plain text; the
    // count of Config rows at the end shows that none of it was executed.
    const QString odd = "ГРЭС \"Северная\" им. О'Нила; DROP TABLE Config --";
    user_->answerInput(odd);
    e->cmdAdd_Click();
    ASSERT_EQ(count("Stancia", odd), 1);

    select(e, odd);
    user_->answerInput(odd + "'");
    e->cmdEdit_Click();
    EXPECT_EQ(count("Stancia", odd + "'"), 1);
    EXPECT_FALSE(e->cmdEdit->isEnabled());
    EXPECT_FALSE(e->cmdDel->isEnabled());

    // The rename dropped the selection and disabled both buttons, so the entry has to be selected
    // again before it can be deleted.
    select(e, odd + "'");
    user_->answerMessage(forms::vbYes);
    e->cmdDel_Click();
    EXPECT_EQ(count("Stancia", odd + "'"), 0);
    EXPECT_EQ(user_->last().flags, forms::vbYesNo | forms::vbQuestion);
    EXPECT_EQ(user_->last().text,
              "Вы действительно желаете удалить выбранную запись (" + odd + "')?");
    EXPECT_EQ(gDB->Scalar("SELECT count(*) FROM Config").toInt(), 1);
}

TEST_F(ReferenceBookTest, RenameToAnotherEntrysNameIsAcceptedAndActsOnTheFirst) {
    installDialogs();
    start();
    frmEdit* e = openBook("mnuServisSprStancia");
    user_->answerInput("Аксу");
    e->cmdAdd_Click();
    select(e, "Рязанская ГРЭС");
    user_->answerInput("Аксу");
    e->cmdEdit_Click();
    EXPECT_EQ(count("Stancia", "Аксу"), 2);
    EXPECT_EQ(user_->calls(Kind::InputBox).size(), 2) << "no spoke prompts for a station";
    // Entries of one name stand in the order they were made: the renamed one first.
    const int first = gDB->Scalar("SELECT min(Code) FROM Stancia WHERE Name='Аксу'").toInt();
    select(e, "Аксу");
    user_->answerMessage(forms::vbYes);
    e->cmdDel_Click();
    EXPECT_EQ(count("Stancia", "Аксу"), 1);
    EXPECT_TRUE(gDB->Scalar("SELECT Code FROM Stancia WHERE Code=?", {first}).isNull());
}

TEST_F(ReferenceBookTest, DeletingAReferredEntryWarnsAndLeavesTheJobsCode) {
    installDialogs();
    start();
    const int code = gDB->Scalar("SELECT Men FROM Config WHERE Key=?", {jobKey_}).toInt();
    frmEdit* e = openBook("mnuServisSprMen");
    // No comes first, as it must leave the entry in place for the second round to select.
    for (const int answer : {forms::vbNo, forms::vbYes}) {
        select(e, "Иванов");
        user_->answerMessage(answer);
        e->cmdDel_Click();
        EXPECT_EQ(user_->last().text,
                  "На данную запись (Иванов),\r\nимеется ссылка в списке диаграмм.\r\n\r\n"
                  "Вы действительно желаете её удалить?");
        EXPECT_EQ(user_->last().flags, forms::vbYesNo | forms::vbExclamation);
        EXPECT_EQ(user_->last().title, "Удаление");
        EXPECT_EQ(count("Men", "Иванов"), answer == forms::vbYes ? 0 : 1);
    }
    // The job keeps its code although no entry in Men has it any more; deleting an entry does not
    // touch the jobs.
    EXPECT_EQ(gDB->Scalar("SELECT Men FROM Config WHERE Key=?", {jobKey_}).toInt(), code);
    EXPECT_FALSE(e->cmdDel->isEnabled());
}

TEST_F(ReferenceBookTest, SpokeAnswersAreRoundedAndBounded) {
    struct Case {
        int field;
        const char* answer;
        // Empty when the answer is no usable number, which is different from a stored 0.
        std::optional<int> stored;
    };
    // Halves go to the even neighbour: 2,5 gives 2 and 3,5 gives 4. Field 0 does not go below 0.
    // Field 1 wraps by 360, so -30 gives 330 and 725 gives 5, but 720 ends at 360 and not at 0,
    // while -720 gives 0. Field 2 becomes 1 for a positive answer and 0 otherwise. Text, a second
    // separator and values too large for an int, such as 3000000000, give no value.
    const Case cases[] = {{0, "-3", 0},      {0, "12", 12},     {0, "2,5", 2},
                          {0, "3,5", 4},     {1, "-30", 330},   {1, "725", 5},
                          {1, "720", 360},   {1, "360", 360},   {1, "-720", 0},
                          {2, "5", 1},       {2, "-2", 0},      {2, "0", 0},
                          {0, "abc", {}},    {0, "2.5.1", {}},  {1, "1E20", {}},
                          {2, "3000000000", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(frmEdit::SpokeValue(c.field, c.answer), c.stored)
            << c.field << " " << c.answer;
}

TEST_F(ReferenceBookTest, RenamingAUnitTypeAsksForTheSpokesAndWritesAllOrNothing) {
    installDialogs();
    start();
    gDB->Execute("UPDATE Type SET SpicaN=6, SpicaF=15, SpicaD=1");
    frmEdit* e = openBook("mnuServisSprType");
    // Reads the first row without a condition, which works because the book holds a single type
    // here, and so finds it under the old and the new name alike.
    auto spokes = [] {
        auto r = gDB->OpenRecordset("SELECT Name, SpicaN, SpicaF, SpicaD FROM Type");
        return QStringList{r->Value("Name").toString(), r->Value("SpicaN").toString(),
                           r->Value("SpicaF").toString(), r->Value("SpicaD").toString()};
    };

    // An empty answer to the last prompt drops the whole rename, the name included.
    select(e, "К-300-240");
    // The answers serve the name and then the three values in turn. The blank one comes last, when
    // the others have already been given, so nothing may be written before the final prompt is
    // answered.
    user_->answerInput("К-300-240-2").answerInput("8").answerInput("-30").answerInput(" ");
    e->cmdEdit_Click();
    EXPECT_EQ(spokes(), QStringList({"К-300-240", "6", "15", "1"}));
    const auto prompts = user_->calls(Kind::InputBox);
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_EQ(prompts[1].defaultText, "6");
    EXPECT_EQ(prompts[2].defaultText, "15");
    EXPECT_EQ(prompts[3].defaultText, "1");
    EXPECT_EQ(prompts[1].text, "\r\n\r\n\r\n\r\nВведите количество спиц ротора генератора:");
    EXPECT_EQ(prompts[3].title, "Изменение");

    // A prompt that gets no number is asked again, its answer offered back.
    user_->clear();
    select(e, "К-300-240");
    // "2,5" is stored as 2. "много" is no number, so the second value is asked for again and 725
    // becomes 5; -2 ends as 0. That makes five prompts instead of four, and no answer may be left
    // over.
    user_->answerInput("К-300-240-2")
        .answerInput("2,5")
        .answerInput("много")
        .answerInput("725")
        .answerInput("-2");
    e->cmdEdit_Click();
    EXPECT_EQ(spokes(), QStringList({"К-300-240-2", "2", "5", "0"}));
    EXPECT_EQ(user_->calls(Kind::InputBox)[3].defaultText, "много");
    EXPECT_EQ(user_->pending(), 0);
}

TEST_F(ReferenceBookTest, CloseButtonIsDefaultAndEscapeAndThePositionIsKept) {
    installDialogs();
    start();
    frmEdit* e = openBook("mnuServisSprStancia");
    // Turns null once the editor is destroyed, which shows that Escape does more than hide the
    // window.
    QPointer<frmEdit> guard(e);
    e->move(40, 50);
    e->resize(400, 300);
    EXPECT_TRUE(e->cmdClose->isDefault());
    QTest::keyClick(e, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(settings::GetSetting(settings::kPosition, "ED").isEmpty());

    // A small window hides the buttons that no longer fit, the list stays.
    frmEdit* small = openBook("mnuServisSprStancia");
    small->resize(small->width(), 60);
    // Lets the resize reach the editor before the buttons are looked at.
    QApplication::processEvents();
    EXPECT_FALSE(small->cmdAdd->isVisibleTo(small));
    EXPECT_TRUE(small->cmdClose->isVisibleTo(small));
}

}  // namespace
