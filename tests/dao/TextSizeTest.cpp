/*
 * Writes text through recordsets into columns with and without a declared size, and expects text
 * over the size to be refused as the field is set, before Update. Each parameterised case starts
 * from a new database file with one row and runs twice, first adding a row and then editing one.
 * After a refusal the field buffer must be unchanged and the rest of the row must still be
 * writable. CharacterCount is checked apart, from a table of numbers and word forms.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "dao/Database.h"
#include "dao/Recordset.h"

namespace {

// A table with text fields of declared sizes, one without a size, and a number.
class TextSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath("t.mdb");
        {
            QFile f(path_);
            // A failure here leaves SetUp with db_ still null, and gtest then skips the test body.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        db_ = dao::Database::Open(path_);
        db_->Execute(
            "CREATE TABLE T (N LONG, Short TEXT(5) COLLATE NOCASE, Remark TEXT(255) COLLATE "
            "NOCASE, "
            "Free TEXT COLLATE NOCASE)");
        db_->Execute("INSERT INTO T (N, Short, Remark) VALUES (1, 'ab', 'old')");
    }

    int rows() { return db_->Scalar("SELECT count(*) FROM T").toInt(); }

    // Members are destroyed in reverse order, so db_ lets go of the database before dir_ removes
    // the directory that holds its file.
    QTemporaryDir dir_;
    QString path_;
    std::shared_ptr<dao::Database> db_;
};

struct SizeCase {
    const char* name;
    const char* sql;    // the recordset
    const char* field;  // as the recordset names it
    QVariant value;
    bool refused;
    const char* message;  // for a refusal
};

class TextSizeCases : public TextSizeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextSizeCases, TooLongIsRefusedBeforeAnythingIsWritten) {
    const SizeCase& c = GetParam();
    // Adding has to come first: the clean-up at the end of a refused pass deletes the row with
    // N=2, which after Edit is the last row in the table.
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "AddNew" : "Edit");
        auto rs = db_->OpenRecordset(QString::fromLatin1(c.sql));
        const QVariant before = rs->Value(c.field);
        if (adding)
            rs->AddNew();
        else
            rs->Edit();
        rs->SetValue("N", 2);
        if (!c.refused) {
            rs->SetValue(c.field, c.value);
            rs->Update();
            continue;
        }
        try {
            rs->SetValue(c.field, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const dao::TextTooLong& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(rs->Value(c.field), adding ? QVariant() : before) << "the buffer keeps its value";
        rs->Update();  // the rest of the row is still written
        EXPECT_EQ(rows(), adding ? 2 : 1);
        // Still 'ab' with 2 characters and 'old' with 3, so nothing of the refused text was
        // stored. In an added row these columns are null, and max skips nulls.
        EXPECT_EQ(db_->Scalar(QStringLiteral("SELECT max(length(Short)) FROM T")).toInt(), 2);
        EXPECT_EQ(db_->Scalar(QStringLiteral("SELECT max(length(Remark)) FROM T")).toInt(), 3);
        db_->Execute("DELETE FROM T WHERE N=2");
        db_->Execute("UPDATE T SET N=1");
    }
}

const QString kCyrillic255 = QString(255, QChar(u'ж'));

// Sizes count characters, not bytes: five Cyrillic letters fit TEXT(5) although UTF-8 needs ten
// bytes for them. A number is measured by its text, so 1234567 counts as 7. An alias does not lift
// the limit, and the message names the column, Short, rather than Code.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSizeCases,
    ::testing::Values(
        SizeCase{"AtTheSize", "SELECT * FROM T", "Short", QStringLiteral("абвгд"), false, ""},
        SizeCase{"OneOver", "SELECT * FROM T", "Short", QStringLiteral("абвгде"), true,
                 "Поле «Short»: текст слишком длинный — 6 символов, а поле вмещает 5 символов. "
                 "Сократите текст."},
        SizeCase{"EmptyAndNull", "SELECT * FROM T", "Short", QVariant(), false, ""},
        SizeCase{"NumberMadeText", "SELECT * FROM T", "Short", QVariant(1234567), true,
                 "Поле «Short»: текст слишком длинный — 7 символов, а поле вмещает 5 символов. "
                 "Сократите текст."},
        SizeCase{"Full255", "SELECT * FROM T", "Remark", kCyrillic255, false, ""},
        SizeCase{"Of300", "SELECT * FROM T", "Remark", QString(300, QChar(u'ж')), true,
                 "Поле «Remark»: текст слишком длинный — 300 символов, а поле вмещает 255 "
                 "символов. Сократите текст."},
        SizeCase{"NoSizeDeclared", "SELECT * FROM T", "Free", QString(100000, QChar(u'я')), false,
                 ""},
        SizeCase{"UnderAnotherName", "SELECT N, Short AS Code FROM T", "Code",
                 QStringLiteral("123456789012345678901"), true,
                 "Поле «Short»: текст слишком длинный — 21 символ, а поле вмещает 5 символов. "
                 "Сократите текст."}),
    [](const auto& i) { return std::string(i.param.name); });

// The last digit picks the form unless the last two are 11 to 14: 21 and 101 go with 1, 22 and
// 1002 with 2, but 11, 12 and 111 go with 5.
TEST(CharacterCount, TakesTheRussianFormOfTheWord) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 символов"},     {1, "1 символ"},       {2, "2 символа"},      {4, "4 символа"},
        {5, "5 символов"},     {11, "11 символов"},   {12, "12 символов"},   {14, "14 символов"},
        {21, "21 символ"},     {22, "22 символа"},    {50, "50 символов"},   {101, "101 символ"},
        {111, "111 символов"}, {255, "255 символов"}, {1002, "1002 символа"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(dao::CharacterCount(n), QString::fromUtf8(text)) << n;
}

}  // namespace
