// Blocks the paste refuses after looking at their cells, and what it tells the user:
// the run and the column as the grid shows them, and why; the table stays as it was.

#include "ClipboardFixture.h"
#include "exchange/Paste.h"

namespace {

// Each case becomes a test of its own named by `name`, so the names must be unique and hold only
// characters a test name may have.
struct RefusalCase {
    const char* name;
    TableCase table;
    QString text;
    // The message; "<A1>" and the like stand for the caption the grid gives that field.
    // Empty: the block is taken.
    QString message;
};

// Without this, gtest would print a failing case as the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

// Makes 4096 bytes with a xorshift generator, so every run gets the same ones. The seed must not
// be 0: each step only shifts and xors, so a zero state would stay zero and the text would be
// nothing but NULs.
QString randomBytes() {
    QByteArray b;
    quint32 x = 2463534242u;
    for (int i = 0; i < 4096; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b.append(static_cast<char>(x & 0xFF));
    }
    // Decoding follows the system's local encoding, so the characters may differ between machines.
    // This is why the case expects "<control>", a mark for the message's beginning, and no
    // particular character or cell.
    return QString::fromLocal8Bit(b);
}

// Two ended lines without a tab, so each is a row of one cell. The refusal quotes just the first
// of them, the cell of run 1.
const QString kProse =
    "Вибрация выросла после ремонта.\r\nПроверить опоры 3 и 4.\r\n";

// The number in a message is the row's place in the block, not the text of its first cell:
// "Б\tinf" in the second row is reported as № 2. A number is judged against its column as well as
// against a double's range, so 1e40, which a double holds, and 1e400, which it doesn't, get the
// same message. A very long number is quoted by its first 40 digits and an ellipsis. The last
// three cases are accepted: empty cells among numbers and a single column without tabs are no
// reason to refuse.
const RefusalCase kRefusals[] = {
    {"AmplitudeTooLargeForItsField", kVectors, "1\t10\r\n2\t20\r\n1e40\t30\r\n",
     "Данные не вставлены: прогон № 3, столбец «<A1>»: число «1e40» не умещается в этом столбце."},
    {"NoteTooLong", kGruz,
     "1\t500\t30\tкоротко\r\n2\t250\t90\t" + QString(300, QChar(u'ж')) + "\r\n",
     "Данные не вставлены: груз № 2, столбец «<Prim>»: текст слишком длинный — 300 символов, а "
     "поле "
     "вмещает 255 символов. Сократите текст."},
    {"WholeNumberTooLarge", kGruz, "1\t5000000000\t30\tх\r\n",
     "Данные не вставлены: груз № 1, столбец «<Massa>»: число «5000000000» не умещается в этом "
     "столбце."},
    {"RandomBytes", kVectors, randomBytes(), "<control>"},
    {"ANulInTheText", kMode, QString("1\t2\r\n3") + QChar(0) + "\t4\r\n",
     "Данные не вставлены: в буфере обмена не ячейки таблицы, а текст с управляющими знаками (знак "
     "U+0000: "
     "прогон № 2, столбец «<Param1>»). Скопируйте ячейки таблицы и повторите."},
    {"AControlCharacterBeyondTheFields", kGruz,
     QString("1\t2\t3\t4\r\n5\t6\t7\t8\t9") + QChar(7) + "\r\n",
     "Данные не вставлены: в буфере обмена не ячейки таблицы, а текст с управляющими знаками (знак "
     "U+0007: "
     "груз № 2, ячейка 5). Скопируйте ячейки таблицы и повторите."},
    {"NumberBeyondTheDoubleRange", kVectors, "1e400\t5\r\n",
     "Данные не вставлены: прогон № 1, столбец «<A1>»: число «1e400» не умещается в этом столбце."},
    {"NegativeNumberBeyondTheDoubleRange", kVectors, "1\t2\r\n3\t-1e999\r\n",
     "Данные не вставлены: прогон № 2, столбец «<F1>»: число «-1e999» не умещается в этом "
     "столбце."},
    {"FourHundredDigits", kVectors, QString(400, QChar(u'9')) + "\t5\r\n",
     "Данные не вставлены: прогон № 1, столбец «<A1>»: число «" + QString(40, QChar(u'9')) +
         "…» не умещается в этом столбце."},
    {"FourHundredDigitsWithACommaIntoRegimes", kMode, "1\t" + QString(400, QChar(u'9')) + ",5\r\n",
     "Данные не вставлены: прогон № 1, столбец «<Param2>»: число «" + QString(40, QChar(u'9')) +
         "…» не умещается в этом столбце."},
    {"ProseWithoutTabs", kVectors, kProse,
     "Данные не вставлены: в буфере обмена не ячейки таблицы: в тексте нет ни одного знака "
     "табуляции между "
     "ячейками, а «Вибрация выросла после ремонта.» (прогон № 1, столбец «<A1>») — не число."},
    // All or nothing: a cell that is no number refuses the rows before it as well.
    {"LettersAmongNumbers", kVectors, "77\t77\t77\t77\r\nabc\t78\txyz\t78\r\n",
     "Данные не вставлены: прогон № 2, столбец «<A1>»: «abc» — не число."},
    {"NotANumberWord", kVectors, "1\t2\r\n3\tnan\r\n",
     "Данные не вставлены: прогон № 2, столбец «<F1>»: «nan» — не число."},
    {"InfinityAsAMass", kGruz, "А\t500\t30\tх\r\nБ\tinf\t30\tх\r\n",
     "Данные не вставлены: груз № 2, столбец «<Massa>»: «inf» — не число."},
    {"NarrowerLastRow", kVectors, "1\t2\t3\t4\r\n5\t6\r\n",
     "Данные не вставлены: в строках блока разное число ячеек: в строке 1 — 4, в строке 2 — 2. "
     "Скопируйте прямоугольную область ячеек и повторите."},
    {"WiderLaterRow", kSpeed, "1\t2\r\n3\t4\r\n5\t6\t7\r\n",
     "Данные не вставлены: в строках блока разное число ячеек: в строке 1 — 2, в строке 3 — 3. "
     "Скопируйте прямоугольную область ячеек и повторите."},
    {"EmptyCellsAreZeros", kVectors, "1\t\r\n\t2\r\n", ""},
    {"OneColumnOfNumbersIsTaken", kVectors, "1,5\r\n2,5\r\n\r\n", ""},
    {"OneColumnOfNumbersIntoRegimes", kMode, "900\r\n950\r\n", ""},
};

class PasteRefusalTest : public ClipboardFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Takes the table's state before the paste and compares it afterwards, so a refusal that came
// after some rows were already written would show. In LettersAmongNumbers the first row is good,
// and its 77 would replace the 101 of run 1 if rows were stored as they were read.
TEST_P(PasteRefusalTest, NamesWhatItRefusesAndStoresNothing) {
    const RefusalCase& c = GetParam();
    showPoints(3);
    for (int n = 1; n <= 2; ++n) addRow(c.table, n, 100 + n);
    start();
    tables::TableWindow* w = open(c.table);
    ASSERT_NE(w, nullptr);
    // N values followed by first-field values, here 1, 2, 101, 102. An appended row shows in the
    // first half and an overwritten one in the second.
    const QStringList before = column(c.table.table, "N") + column(c.table.table, c.table.field);
    ASSERT_TRUE(w->dbGrid->isNewRowLine(w->dbGrid->Row())) << "opened ready for a new run";
    paste(c.text);
    // The rows read again, what is typed next is still a new run, never run 1.
    EXPECT_TRUE(w->dbGrid->isNewRowLine(w->dbGrid->Row()));

    // For an accepted block it is enough that no message came and the rows changed;
    // EmptyCellsAreZeros, for one, turns 101 and 102 into 1 and 0.
    if (c.message.isEmpty()) {
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_NE(column(c.table.table, "N") + column(c.table.table, c.table.field), before);
        return;
    }
    ASSERT_EQ(messages().size(), 1);
    QString expected = c.message;
    // Captions are taken from the open grid, so the expected texts survive a change of caption. A
    // field the grid lacks keeps its angle brackets and the comparison fails. "<control>" passes
    // through untouched as long as no column is bound to a field of that name.
    for (int p = 0; p < w->dbGrid->Columns().Count(); ++p)
        expected.replace("<" + w->dbGrid->Columns()[p].DataField() + ">", w->dbGrid->Columns()[p].Caption());
    if (expected == "<control>")
        EXPECT_TRUE(messages()[0].text.startsWith("Данные не вставлены: в буфере обмена не ячейки таблицы, а текст "
                                                  "с управляющими знаками"))
            << messages()[0].text.toStdString();
    else
        EXPECT_EQ(messages()[0].text, expected);
    EXPECT_FALSE(messages()[0].text.contains('<')) << "every field is named by its caption";
    EXPECT_EQ(messages()[0].title, "Вставка");
    EXPECT_EQ(messages()[0].flags, forms::vbExclamation);
    EXPECT_EQ(column(c.table.table, "N") + column(c.table.table, c.table.field), before) << "nothing stored";
    // Counts the rows of all jobs, while column() gives those of the open one, so a row stored
    // under another key would be noticed here.
    EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1").arg(c.table.table)).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PasteRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
