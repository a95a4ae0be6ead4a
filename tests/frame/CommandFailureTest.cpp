// A failure of the engine inside a command, whichever way the command was started,
// shows its message and leaves no half-written rows behind; the program goes on with
// the data as they were.
#include <QToolButton>

#include "MainWindowFixture.h"

namespace {

// Counts rows with a connection of its own, after the program has let go of the file.
int rowsIn(const QString& path, const QString& table) {
    auto db = dao::Database::Open(path, dao::Database::Mode::ReadOnly);
    return db->Scalar("SELECT count(*) FROM " + table).toInt();
}

// Writes run pairs, then fails as the engine does half-way through a command.
void writeThenFail(bool plainBegin) {
    std::unique_ptr<dao::Database::Transaction> t;
    if (plainBegin) gDB->Execute("BEGIN");
    else t = std::make_unique<dao::Database::Transaction>(*gDB);
    gDB->Execute("INSERT INTO Zakaz (N, M) VALUES (1, 2)");
    gDB->Execute("INSERT INTO Zakaz (N, M) VALUES (2, 3)");
    throw dao::Error("Ошибка чтения или записи файла базы данных. Проверьте диск.", 10);
}

struct WayIn {
    const char* name;
    bool plainBegin;
    // Starts the failing command "frmExport" as a person would.
    std::function<void(frmMain&)> start;
};

class FailingCommand : public MainWindowFixture, public ::testing::WithParamInterface<WayIn> {};

TEST_P(FailingCommand, ShowsItsMessageRollsBackAndTheProgramGoesOn) {
    start();
    activate();
    install("frmExport", [plain = GetParam().plainBegin](int) { writeThenFail(plain); });
    GetParam().start(*main_);
    QApplication::processEvents();

    EXPECT_FALSE(frame::ProgramEnded()) << "only the user's Exit ends the program";
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1) << "never silently, and once";
    EXPECT_EQ(boxes.last().text, "Ошибка чтения или записи файла базы данных. Проверьте диск.");
    EXPECT_EQ(boxes.last().flags & 0x70, forms::vbCritical);
    ASSERT_NE(gDB, nullptr);
    EXPECT_TRUE(gDB->isOpen());
    EXPECT_EQ(rowsIn(dir_.dbPath(), "Zakaz"), 0) << "no half-written rows";

    // The next command runs and writes as any other.
    install("frmExport", [](int) { gDB->Execute("INSERT INTO Zakaz (N, M) VALUES (5, 6)"); });
    GetParam().start(*main_);
    QApplication::processEvents();
    EXPECT_EQ(rowsIn(dir_.dbPath(), "Zakaz"), 1);
    EXPECT_TRUE(gMainLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FailingCommand,
    ::testing::Values(
        WayIn{"ToolbarButton", false,
              [](frmMain& m) { QTest::mouseClick(m.ButtonWidget("Export"), Qt::LeftButton); }},
        WayIn{"ToolbarButtonPlainTransaction", true,
              [](frmMain& m) { QTest::mouseClick(m.ButtonWidget("Export"), Qt::LeftButton); }},
        WayIn{"MenuItem", false,
              [](frmMain& m) {
                  QMetaObject::invokeMethod(m.mnuFileExport, "trigger", Qt::QueuedConnection);
              }}),
    [](const auto& i) { return std::string(i.param.name); });

using CommandFailureTest = MainWindowFixture;

TEST_F(CommandFailureTest, ADirectionChangeThatCannotReopenItsTablesKeepsTheDirectionShown) {
    start();
    activate();
    // The file lost a table the direction change reopens.
    gDB->Execute("ALTER TABLE Speed RENAME TO SpeedOld");
    QTest::keyClick(main_, Qt::Key_F3);
    QApplication::processEvents();

    EXPECT_FALSE(frame::ProgramEnded());
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("В базе данных нет таблицы Speed")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains("no such table: Speed")) << "the engine's own text follows";
    EXPECT_EQ(gDirection, 1) << "the direction shown before stays";
    EXPECT_TRUE(main_->mnuViewDirect[1]->isChecked());
    EXPECT_FALSE(main_->mnuViewDirect[2]->isChecked());
    ASSERT_NE(rsVectors, nullptr);
    EXPECT_TRUE(rsVectors->sql().contains("Direction=1")) << rsVectors->sql().toStdString();

    // With the table back the same key changes the direction.
    gDB->Execute("ALTER TABLE SpeedOld RENAME TO Speed");
    QTest::keyClick(main_, Qt::Key_F3);
    QApplication::processEvents();
    EXPECT_EQ(gDirection, 2);
    EXPECT_TRUE(main_->mnuViewDirect[2]->isChecked());
}

}  // namespace
