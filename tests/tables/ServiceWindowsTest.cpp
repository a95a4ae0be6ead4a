/*
 * Exercises the tool windows of the Service menu: three vector calculators, a unit converter and
 * the bearing catalogue. Each test opens its window through the menu action with openTool(), types
 * as a user would and compares the texts shown. Results are recomputed while the user types, so
 * the order of keystrokes is part of what is checked. Expected numbers carry a decimal comma and
 * are rounded, mostly to two places. The tables of cases feed parameterised tests, and the
 * calculator cases take their window from kTools by index.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "TablesFixture.h"
#include "shell/Windows.h"
#include "forms/MsgBox.h"
#include "frame/Commands.h"
#include "tables/VectorToolWindow.h"
#include "tables/frmBearning.h"
#include "tables/frmServisTranslation.h"

namespace {

class ServiceWindowsTest : public TablesFixture {
protected:
    // No test here inserts rows, so the program can be started before the test body runs.
    void SetUp() override {
        TablesFixture::SetUp();
        start();
    }

    // Opens a tool as the user does, from its Service menu item.
    QWidget* openTool(const char* action, const char* name) {
        QAction* a = main_->findChild<QAction*>(action);
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the null return below stops the call from going on. Callers assert on the result.
        EXPECT_NE(a, nullptr) << action;
        if (!a) return nullptr;
        EXPECT_TRUE(a->isEnabled()) << action;
        a->trigger();
        QApplication::processEvents();
        return named(name);
    }
    // Gives null both when no window has the name and when the window found is of another class.
    template <class W>
    W* openTool(const char* action, const char* name) {
        return qobject_cast<W*>(openTool(action, name));
    }

    // The list holds guarded pointers, and an entry turns null when its window is destroyed, hence
    // the test before the name is read. A null result means that the window is gone or was never
    // opened.
    static QWidget* named(const char* name) {
        for (const QPointer<QWidget>& w : forms::openForms())
            if (w && w->objectName() == name) return w;
        return nullptr;
    }

    // Replaces a box's text by typing, as a user who selected it all would.
    static void retype(QLineEdit* box, const QString& text) {
        box->selectAll();
        // Typing an empty string sends no key at all and would leave the selected text in place,
        // so clearing takes a Backspace.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, text);
    }

    // Looks for a label first and then for an input box. A missing child is recorded as a failure,
    // because the empty string returned would otherwise pass for an empty result.
    static QString text(QWidget* w, const char* child) {
        if (auto* l = w->findChild<QLabel*>(child)) return l->text();
        if (auto* e = w->findChild<QLineEdit*>(child)) return e->text();
        ADD_FAILURE() << "no " << child;
        return {};
    }
};

// The caption is UTF-16 text and is turned into a QString where it is compared. The flag points at
// the global that tells whether the window is loaded, so it is read afresh at each check.
struct ToolWindow {
    const char* action;
    const char* window;
    const char16_t* caption;
    bool* flag;  // nullptr: the window has none, and "Закрыть все" leaves it open
};

// The calculator cases refer to entries 0 to 2 by position, so new tools belong after them.
const ToolWindow kTools[] = {
    {"mnuServisAdd", "frmServisVectorAdd", u"Сложение векторов", &gServisVectorAddLoaded},
    {"mnuServisMinus", "frmServisVectorMinus", u"Разница векторов", &gServisVectorMinusLoaded},
    {"mnuServisSub", "frmServisVectorSub", u"Разложение вектора", &gServisVectorSubLoaded},
    {"mnuServisTranslation", "frmServisTranslation", u"Конвертор", &gServisTranslationLoaded},
    {"mnuServisBearning", "frmBearning", u"БД подшипников (38)", nullptr},
};

TEST_F(ServiceWindowsTest, EachToolOpensFromTheServiceMenuAsAFixedWindowOfItsOwn) {
    // The caption of the catalogue window carries the same number, so a change in the catalogue's
    // size touches this check, the caption in kTools and the count in the test of the OK button.
    ASSERT_EQ(gDB->Scalar("SELECT COUNT(*) FROM Bearning").toInt(), 38);
    for (const ToolWindow& t : kTools) {
        SCOPED_TRACE(t.window);
        QWidget* w = openTool(t.action, t.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(t.caption));
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow()) << "not a child window of the MDI area";
        EXPECT_EQ(w->parentWidget(), main_) << "owned by the main window";
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes leave the user nothing to resize.
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
        if (t.flag) {
            EXPECT_TRUE(*t.flag);
        }
        // Asking again brings the one window to the front.
        EXPECT_EQ(openTool(t.action, t.window), w);
    }
    int open = 0;
    // Each tool has been asked for twice by now, yet has to be listed once. The comparison adds 0
    // or 1 for each pair, and 5 is the number of entries in kTools.
    for (const QPointer<QWidget>& w : forms::openForms())
        for (const ToolWindow& t : kTools) open += w && w->objectName() == t.window;
    EXPECT_EQ(open, 5);

    // Closing all windows goes by the loaded flags: the four tools that have one disappear and
    // their flags drop, while the bearing catalogue stays open. settle() lets the closing finish
    // before the list is read again.
    shell::WindowsClose();
    settle();
    for (const ToolWindow& t : kTools) {
        SCOPED_TRACE(t.window);
        if (t.flag) {
            EXPECT_FALSE(*t.flag);
            EXPECT_EQ(named(t.window), nullptr);
        } else {
            EXPECT_NE(named(t.window), nullptr);
        }
    }
}

// One run of a calculator: four texts typed in box order and the two labels expected afterwards.
// The labels are named per case because the decomposition shows two amplitudes where the others
// show an amplitude and an angle.
struct CalculatorCase {
    const char* name;
    ToolWindow tool;
    std::array<const char*, 4> typed;  // letters among them are dropped by the boxes
    const char* results[2];            // result label names
    const char16_t* shown[2];
    const std::array<const char16_t*, 6>* tips;  // txtAF(0)…(3), then the two results
};

const std::array<const char16_t*, 6> kSumTips = {
    u"Амплитуда вектора А",          u"Угол вектора А",
    u"Амплитуда вектора В",          u"Угол вектора В",
    u"Амплитуда суммарного вектора", u"Угол суммарного вектора"};
const std::array<const char16_t*, 6> kDifferenceTips = {
    u"Амплитуда вектора А",        u"Угол вектора А",
    u"Амплитуда вектора В",        u"Угол вектора В",
    u"Амплитуда разницы векторов", u"Угол разницы векторов"};
// The boxes mean something else here: one vector followed by two directions, not two vectors. The
// results are the amplitudes along those directions.
const std::array<const char16_t*, 6> kDecompositionTips = {
    u"Амплитуда вектора", u"Угол вектора",        u"Угол вектора А",
    u"Угол вектора В",    u"Амплитуда вектора А", u"Амплитуда вектора В"};

// Found by the test framework through the argument type, so a failing case is reported by name and
// not as raw bytes.
void PrintTo(const CalculatorCase& c, std::ostream* os) { *os << c.name; }

class CalculatorTyping : public ServiceWindowsTest,
                         public ::testing::WithParamInterface<CalculatorCase> {};

TEST_P(CalculatorTyping, ResultFollowsEveryKeyAndLettersAreDropped) {
    const CalculatorCase& c = GetParam();
    auto* w = openTool<tables::VectorToolWindow>(c.tool.action, c.tool.window);
    ASSERT_NE(w, nullptr);
    // With no input the results must be blank, not zero. Zero is a real answer, as the case of
    // equal vectors shows.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(text(w, c.results[i]), "") << "nothing typed yet";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->txtAF[i]->text(), "") << i;
        QTest::keyClicks(w->txtAF[i], c.typed[i]);
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(text(w, c.results[i]), QString::fromUtf16(c.shown[i]));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->txtAF[i]->toolTip(), QString::fromUtf16((*c.tips)[i])) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(w->findChild<QLabel*>(c.results[i])->toolTip(),
                  QString::fromUtf16((*c.tips)[4 + i]));

    // A text pasted that is no number empties the results at once.
    w->txtAF[0]->setText("1e");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(text(w, c.results[i]), "");
}

// Sum: 3 at 0° and 4 at 90° give 5 at 53°. Difference is the second vector minus the first: (-3,
// 4) has length 5 and angle 127°. Equal vectors give 0,00 and no angle, since a zero vector has no
// direction. Decomposition drops the minus of "-45": 14.14 along 45° is (10, 10), and -10 along 0°
// brings it to (0, 10), the vector typed. Directions 270° and 90° lie on one line, so there is no
// single answer and both results stay blank.
INSTANTIATE_TEST_SUITE_P(Windows, CalculatorTyping,
                         ::testing::Values(CalculatorCase{"Sum",
                                                          kTools[0],
                                                          {"3", "0x", "4", "9b0"},
                                                          {"lblA", "lblF"},
                                                          {u"5,00", u"53"},
                                                          &kSumTips},
                                           CalculatorCase{"Difference",
                                                          kTools[1],
                                                          {"3", "0", "4.", "90"},
                                                          {"lblA", "lblF"},
                                                          {u"5,00", u"127"},
                                                          &kDifferenceTips},
                                           CalculatorCase{"DifferenceOfEqualVectors",
                                                          kTools[1],
                                                          {"10", "30", "10", "30"},
                                                          {"lblA", "lblF"},
                                                          {u"0,00", u""},
                                                          &kDifferenceTips},
                                           CalculatorCase{"Decomposition",
                                                          kTools[2],
                                                          {"10", "90", "0", "-45"},
                                                          {"lblA1", "lblA2"},
                                                          {u"-10,00", u"14,14"},
                                                          &kDecompositionTips},
                                           CalculatorCase{"DecompositionAlongOneLine",
                                                          kTools[2],
                                                          {"10", "90", "270", "90"},
                                                          {"lblA1", "lblA2"},
                                                          {u"", u""},
                                                          &kDecompositionTips}),
                         [](const auto& info) { return std::string(info.param.name); });

// An angle above 360 selects its box's text, so the next key replaces it.
TEST_F(ServiceWindowsTest, AngleAbove360SelectsItsBoxForRetyping) {
    auto* w = openTool<tables::VectorToolWindow>("mnuServisAdd", "frmServisVectorAdd");
    ASSERT_NE(w, nullptr);
    // Fills every box but the angle under test; the empty string in the array only keeps the
    // indexes in step.
    for (int i : {0, 2, 3}) QTest::keyClicks(w->txtAF[i], std::array{"3", "", "4", "90"}[i]);
    // The first two keys make 3 and 36, which are allowed. The third makes 361, which selects the
    // text and blanks both results.
    QTest::keyClicks(w->txtAF[1], "361");
    EXPECT_EQ(w->txtAF[1]->selectedText(), "361");
    EXPECT_EQ(text(w, "lblA"), "");
    EXPECT_EQ(text(w, "lblF"), "");
    // The first key replaces the selected 361. The limit itself is allowed, and 360° counts as 0°,
    // so the sum is again 5 at 53°.
    QTest::keyClicks(w->txtAF[1], "360");
    EXPECT_EQ(w->txtAF[1]->text(), "360");
    EXPECT_EQ(text(w, "lblA"), "5,00");
    EXPECT_EQ(text(w, "lblF"), "53");
}

TEST_F(ServiceWindowsTest, BoxReceivingTheFocusSelectsItsWholeText) {
    auto* w = openTool<tables::VectorToolWindow>("mnuServisMinus", "frmServisVectorMinus");
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    // Focus changes take effect only in an active window, so the test stops here if the window
    // does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->txtAF[0]->setText("12,5");
    w->txtAF[1]->setFocus(Qt::TabFocusReason);
    // A QLineEdit selects its text by itself when reached with Tab but not when reached with the
    // mouse. Giving the mouse as the reason shows that the window does the selecting.
    w->txtAF[0]->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w->txtAF[0]->selectedText(), "12,5");
}

TEST_F(ServiceWindowsTest, ConverterShowsItsResultOnceEveryInputIsThere) {
    auto* w = openTool<frmServisTranslation>("mnuServisTranslation", "frmServisTranslation");
    ASSERT_NE(w, nullptr);
    for (QComboBox* c : {w->cmbIn, w->cmbPredIn, w->cmbOut, w->cmbPredOut}) {
        EXPECT_EQ(c->currentIndex(), -1) << "nothing chosen at first";
        EXPECT_EQ(c->count(), 3);
    }
    EXPECT_EQ(w->cmbIn->itemText(2), "м/с2");
    EXPECT_EQ(w->cmbPredOut->itemText(1), "СКЗ");

    // The value is 1, its stray letter dropped, and the second box is the frequency, 50 Hz. The
    // four lists are then set one by one, and the result has to stay blank until the last of them
    // is chosen.
    QTest::keyClicks(w->txtIn[0], "1z");
    QTest::keyClicks(w->txtIn[1], "50");
    EXPECT_EQ(w->txtIn[0]->text(), "1");
    w->cmbIn->setCurrentIndex(1);      // мм/с
    w->cmbPredIn->setCurrentIndex(1);  // СКЗ
    w->cmbOut->setCurrentIndex(0);     // мкм
    EXPECT_EQ(w->lblOut->text(), "");
    w->cmbPredOut->setCurrentIndex(0);  // Размах: the last choice shows the result at once
    // 1 mm/s at 50 Hz is 1000 / (2π · 50) = 3.183 µm, still as an RMS value. Times 2√2 for the
    // full swing that makes 9.00. AccountPred() supplies this last factor, checked alone on the
    // next line.
    EXPECT_EQ(w->lblOut->text(), "9,00");
    EXPECT_NEAR(w->AccountPred(1.0), 2 * std::sqrt(2.0), 1e-12);

    retype(w->txtIn[1], "");
    EXPECT_EQ(w->lblOut->text(), "");
    // A frequency of 0,5 still gives no result, while 0,51 does: 1000 / (2π · 0.51) = 312.07,
    // times 2√2 = 882.66. The lower limit itself is thus excluded.
    retype(w->txtIn[1], "0,5");
    EXPECT_EQ(w->lblOut->text(), "");
    retype(w->txtIn[1], "0,51");
    EXPECT_EQ(w->lblOut->text(), "882,66");
    retype(w->txtIn[0], ",");
    EXPECT_EQ(w->lblOut->text(), "");
}

class BearingWindowTest : public ServiceWindowsTest {
protected:
    frmBearning* openCatalogue() {
        return openTool<frmBearning>("mnuServisBearning", "frmBearning");
    }
    // An ASSERT here leaves only this helper, not the test that called it, so a missing name shows
    // up as further failures there. findText() matches the whole name and its case.
    static void choose(frmBearning* w, const QString& name) {
        const int i = w->DBCombo1->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        w->DBCombo1->setCurrentIndex(i);
    }
    // The order is fixed, since tests pick single values out of it by index: 0 for txtFFnk and 1
    // for txtFFvk.
    static QStringList defects(frmBearning* w) {
        return {w->txtFFnk->text(), w->txtFFvk->text(), w->txtFFtk->text(), w->txtFFsp->text()};
    }
};

TEST_F(BearingWindowTest, OpensOnTheWholeCatalogueWithNothingChosen) {
    frmBearning* w = openCatalogue();
    ASSERT_NE(w, nullptr);
    QStringList names;
    // The list has to match the table in order as well as in content, so both sides rely on the
    // database's own sorting.
    auto rs = gDB->OpenRecordset("SELECT Name FROM Bearning ORDER BY Name");
    for (; !rs->Eof(); rs->MoveNext()) names << rs->Value("Name").toString();
    QStringList listed;
    for (int i = 0; i < w->DBCombo1->count(); ++i) listed << w->DBCombo1->itemText(i);
    EXPECT_EQ(listed, names);
    EXPECT_EQ(w->DBCombo1->currentIndex(), -1);
    for (QLineEdit* b :
         {w->txtDnk, w->txtDvk, w->txtNtk, w->txtDtk, w->txtUob, w->txtFnk, w->txtFvk, w->txtFtk,
          w->txtFsp, w->txtFFnk, w->txtFFvk, w->txtFFtk, w->txtFFsp})
        EXPECT_EQ(b->text(), "0") << b->objectName().toStdString();
    for (QLineEdit* b : {w->txtFFnk, w->txtFFvk, w->txtFFtk, w->txtFFsp})
        EXPECT_TRUE(b->isReadOnly());
    // The two speed boxes show one speed in two units: 3000 rpm / 60 = 50 Hz. The chosen option
    // decides which of them can be typed in, and rpm is the choice at first.
    EXPECT_EQ(w->txtF[0]->text(), "3000");
    EXPECT_EQ(w->txtF[1]->text(), "50");
    EXPECT_TRUE(w->optF[0]->isChecked());
    EXPECT_TRUE(w->txtF[0]->isEnabled());
    EXPECT_FALSE(w->txtF[1]->isEnabled());
    EXPECT_EQ(w->cmdFind->toolTip(), "Поиск");
    EXPECT_TRUE(w->cmdOK->isDefault());
}

TEST_F(BearingWindowTest, ChosenBearingGivesItsDefectFrequenciesAtTheShaftSpeed) {
    frmBearning* w = openCatalogue();
    ASSERT_NE(w, nullptr);
    choose(w, "6203");
    const QStringList shown = {w->txtDnk->text(), w->txtDvk->text(), w->txtNtk->text(),
                               w->txtDtk->text(), w->txtUob->text(), w->txtFnk->text(),
                               w->txtFvk->text(), w->txtFtk->text(), w->txtFsp->text()};
    EXPECT_EQ(shown,
              QStringList({"40", "17", "8", "6,747", "0", "3,0531", "4,9469", "1,9937", "0,3816"}));
    // 3000 rpm = 50 Hz.
    EXPECT_EQ(defects(w), QStringList({"152,66", "247,35", "99,69", "19,08"}));

    // Half the speed halves every defect frequency; the hertz box follows.
    retype(w->txtF[0], "1500");
    EXPECT_EQ(w->txtF[1]->text(), "25");
    EXPECT_EQ(defects(w), QStringList({"76,33", "123,67", "49,84", "9,54"}));

    // Editing one relative frequency recomputes that element alone.
    retype(w->txtFsp, "0,5");
    retype(w->txtFnk, "3,05");
    // The speed is still 25 Hz: 3.05 · 25 = 76.25 and 0.5 · 25 = 12.50. The two values in the
    // middle stay as they were.
    EXPECT_EQ(defects(w), QStringList({"76,25", "123,67", "49,84", "12,50"}));

    // Hertz chosen: only that box can be typed, and the rpm box follows it.
    w->optF[1]->click();
    EXPECT_FALSE(w->txtF[0]->isEnabled());
    EXPECT_TRUE(w->txtF[1]->isEnabled());
    // The conversion now runs the other way, 10 · 60 = 600 rpm, and the products follow: 3.05 · 10
    // = 30.50.
    retype(w->txtF[1], "10");
    EXPECT_EQ(w->txtF[0]->text(), "600");
    EXPECT_EQ(defects(w)[0], "30,50");

    // Text that is no number changes nothing that depends on it.
    w->txtF[1]->setText(",");
    EXPECT_EQ(w->txtF[0]->text(), "600");
    EXPECT_EQ(defects(w)[0], "30,50");
    // 4.9469 · 10 = 49.469, so the value still belongs to the last valid speed. Unlike the
    // calculators, this window keeps its old results when an input is no number.
    EXPECT_EQ(defects(w)[1], "49,47");
    w->txtFvk->setText("abc");
    EXPECT_EQ(defects(w)[1], "49,47");
}

// The box the user types into is never rewritten by the conversion coming back.
TEST_F(BearingWindowTest, TypedSpeedStaysAsTyped) {
    frmBearning* w = openCatalogue();
    ASSERT_NE(w, nullptr);
    retype(w->txtF[0], "75");
    EXPECT_EQ(w->txtF[0]->text(), "75");
    EXPECT_EQ(w->txtF[1]->text(), "1,25");
    // 7 / 60 has no finite decimal form and is shown with 15 significant digits. Multiplied back
    // by 60, that text gives 7.00000000000002, which would replace the 7 if the hertz box
    // converted back into the rpm box.
    retype(w->txtF[0], "7");
    EXPECT_EQ(w->txtF[0]->text(), "7");
    EXPECT_EQ(w->txtF[1]->text(), "0,116666666666667");
}

struct SearchCase {
    const char* name;
    const char16_t* answer;
    const char16_t* chosen;   // nullptr: the choice stays as it was
    const char16_t* message;  // nullptr: none
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class BearingSearch : public BearingWindowTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(BearingSearch, FindsTheDesignationTyped) {
    const SearchCase& c = GetParam();
    frmBearning* w = openCatalogue();
    ASSERT_NE(w, nullptr);
    // Gives the search something to preserve: the cases that find nothing have to leave 6208
    // chosen.
    choose(w, "6208");
    // Queued before the click, because the input box is answered while click() is still running.
    user_->answerInput(QString::fromUtf16(c.answer));
    w->cmdFind->click();

    const auto inputs = user_->calls(forms::ScriptedInteraction::Kind::InputBox);
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0].text, "Введите марку искомого подшипника");
    EXPECT_EQ(inputs[0].title, "Поиск");
    EXPECT_EQ(inputs[0].defaultText, "");
    EXPECT_EQ(w->DBCombo1->currentText(), QString::fromUtf16(c.chosen ? c.chosen : u"6208"));
    const auto shown = messages();
    // Covers both a successful search and an input with nothing to look for; neither may show a
    // message.
    if (!c.message) {
        EXPECT_TRUE(shown.isEmpty());
        return;
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QString::fromUtf16(c.message));
    EXPECT_EQ(shown[0].title, "Поиск");
    EXPECT_EQ(shown[0].flags, forms::vbExclamation | forms::vbOKOnly);
}

// Blanks are trimmed at the ends only, as the one inside "7206 C" belongs to the name. Case is
// ignored, and the list then shows the catalogue's own spelling. A cancelled box returns an empty
// string and is treated like blanks: no search and no message. The apostrophe and the asterisk are
// ordinary characters; as a pattern, "62*" would have found 6203, 6205 and 6208.
INSTANTIATE_TEST_SUITE_P(
    Answers, BearingSearch,
    ::testing::Values(
        SearchCase{"Exact", u"6205", u"6205", nullptr},
        SearchCase{"SurroundingBlanks", u"  7206 C ", u"7206 C", nullptr},
        SearchCase{"OtherCase", u"7210 ac", u"7210 AC", nullptr},
        SearchCase{"Cancel", u"", nullptr, nullptr},
        SearchCase{"OnlyBlanks", u"   ", nullptr, nullptr},
        SearchCase{"NotInCatalogue", u"6300", nullptr, u"Подшипник с маркой 6300 в БД не найден."},
        SearchCase{"Apostrophe", u"62'05", nullptr, u"Подшипник с маркой 62'05 в БД не найден."},
        SearchCase{"NotAPattern", u"62*", nullptr, u"Подшипник с маркой 62* в БД не найден."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BearingWindowTest, OkReadsTheListAgainAndCancelCloses) {
    frmBearning* w = openCatalogue();
    ASSERT_NE(w, nullptr);
    choose(w, "7215 C");
    // Kept from before the click, so the test shows that reading the list again restores the
    // chosen bearing together with its data.
    const QString fnk = w->txtFnk->text();
    w->cmdOK->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->DBCombo1->count(), 38);
    EXPECT_EQ(w->DBCombo1->currentText(), "7215 C");
    EXPECT_EQ(w->txtFnk->text(), fnk);
    // The guarded pointer turns null once the window is destroyed. After Escape w may dangle, so
    // only the guard is looked at.
    QPointer<QWidget> guard = w;
    QTest::keyClick(w, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(guard.isNull()) << "Escape is Отмена";
}

}  // namespace
