/*
 * Merges another database file through the job list's own button and checks the message, the list
 * and the open job afterwards. Each test fills the program's database and a source file first,
 * then starts the program, queues the file dialog's answer and clicks. The click runs the whole
 * merge before it returns, so results are read straight after it. The merge handler is shared by
 * all lists and is therefore set up and cleared around each test.
 */
#include "MergeFixture.h"
#include "exchange/AddDatabase.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "frame/frmWait.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// Two jobs that share only the type. A test that puts kPusk in both files gets a job the merge
// must recognise, while kBalance is the new one.
const JobHeaderRow kPusk = {"Рязанская ГРЭС", "ТГ-3", "К-300-240", "Иванов", "Пуск после ремонта"};
const JobHeaderRow kBalance = {"Каширская ГРЭС", "ТГ-4", "К-300-240", "Петров", "Балансировка"};

// "Добавить" in the job list, with the file chosen in its dialog.
class AddDatabaseTest : public MergeFixture {
protected:
    void SetUp() override {
        MergeFixture::SetUp();
        exchange::RegisterCommands();
    }
    void TearDown() override {
        MergeFixture::TearDown();
        // The handler is static, so without this it would stay set for whatever test runs next in
        // the same process.
        frmList::SetMergeHandler(nullptr);
    }

    frmList* startList() {
        // An expectation, since GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value. Callers check the pointer for null instead.
        EXPECT_TRUE(frame::StartProgram());
        return forms::existing<frmList>();
    }

    void add(frmList& list, const QString& path) {
        // The answer has to be queued before the click, because the dialog asks for it while the
        // click is still being handled.
        user_->answerOpen(path);
        QTest::mouseClick(list.cmdAdd, Qt::LeftButton);
    }

    static QStringList remarks(frmList& l) {
        QStringList out;
        for (int r = 0; r < l.dbGrid->model()->rowCount(); ++r)
            out << l.dbGrid->model()->index(r, 4).data().toString();
        // Sorted so that the comparison does not depend on the order in which the grid shows the
        // jobs.
        out.sort();
        return out;
    }
};

TEST_F(AddDatabaseTest, NewJobsAppearInTheListAndASecondMergeAddsNone) {
    addJobRow(kPusk);
    const QString src = makeSource();
    addJobRow(kPusk, src);
    fillJob(addJobRow(kBalance, src), 1, src);
    frmList* l = startList();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), "Список работ [1]");

    add(*l, src);
    EXPECT_EQ(forms::existing<frmWait>(), nullptr);
    ASSERT_EQ(user_->calls(Kind::MessageBox).size(), 1);
    EXPECT_EQ(user_->last().text, "Просмотрено 2 работ.\r\nУспешно добавлено 1 новых работ.");
    EXPECT_EQ(user_->last().title, "Добавление");
    EXPECT_EQ(user_->last().flags, forms::vbInformation);
    EXPECT_EQ(l->windowTitle(), "Список работ [2]");
    EXPECT_EQ(remarks(*l), QStringList({"Балансировка", "Пуск после ремонта"}));
    EXPECT_TRUE(l->cmdNew->isEnabled());
    rsStancia->FindFirst("Name='Каширская ГРЭС'");
    EXPECT_FALSE(rsStancia->NoMatch()) << "the program's book shows the added name";

    // Both source jobs are now present, so two are looked at again, none is added and the count in
    // the title stays at 2.
    add(*l, src);
    EXPECT_EQ(user_->last().text, "Просмотрено 2 работ.\r\nНе добавлено ни одной работы.");
    EXPECT_EQ(l->windowTitle(), "Список работ [2]");
}

TEST_F(AddDatabaseTest, TheOpenJobStaysAsItWas) {
    const int key = addJobRow(kPusk);
    fillJob(key, 4);
    const QString src = makeSource();
    fillJob(addJobRow(kBalance, src), 5, src);
    // Must be stored before the program starts, so that it opens this job and shows the main
    // window.
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    ASSERT_TRUE(frame::StartProgram());
    frmMain* main = forms::existing<frmMain>();
    ASSERT_NE(main, nullptr);
    const frame::JobHeader before = frame::JobHeader::FromState();
    const int vectors = rsVectors->RecordCount();

    // ShowModal blocks until the list closes, so the merge is driven from this callback. The
    // times() check proves it ran; otherwise its expectations would be skipped unnoticed.
    OnDialog<frmList> onList([&](frmList& l) {
        add(l, src);
        EXPECT_EQ(l.windowTitle(), "Список работ [2]");
    });
    frmList::ShowModal(main);
    EXPECT_EQ(onList.times(), 1);
    EXPECT_EQ(user_->last().text, "Просмотрено 1 работ.\r\nУспешно добавлено 1 новых работ.");

    EXPECT_EQ(gKey, key);
    EXPECT_EQ(rsConfig->Value("Key").toInt(), key);
    EXPECT_EQ(rsVectors->RecordCount(), vectors);
    for (dao::Recordset* rs : {rsVectors.get(), rsMode.get(), rsGruz.get(), rsSpeed.get()}) {
        // Without rows the loop below would pass without checking anything. With them, it shows
        // that no row of the merged job got into the open job's recordsets.
        ASSERT_GT(rs->RecordCount(), 0);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) EXPECT_EQ(rs->Value("Key").toInt(), key);
    }
    const frame::JobHeader after = frame::JobHeader::FromState();
    EXPECT_EQ(after.remark, before.remark);
    EXPECT_EQ(after.stancia, before.stancia);
    EXPECT_EQ(after.agregat, before.agregat);
    EXPECT_EQ(after.type, before.type);
    EXPECT_EQ(after.men, before.men);
    EXPECT_EQ(after.date, before.date);
}

TEST_F(AddDatabaseTest, ARefusedOrEmptyFileClosesTheWaitWindowAndChangesNothing) {
    addJobRow(kPusk);
    const QString jet = dir_.file("old.mdb");
    {
        QFile f(jet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end. The 20 bytes are followed by 4096 zeros, and leaving the block closes the
        // file before the merge reads it.
        f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4096, '\0'));
    }
    const QString empty = makeSource("empty.mdb");
    frmList* l = startList();
    ASSERT_NE(l, nullptr);
    // Taken before both attempts and compared after them, so a change left by either one would
    // show.
    const QStringList rows = everyJobRow();

    add(*l, jet);
    EXPECT_EQ(forms::existing<frmWait>(), nullptr);
    EXPECT_TRUE(user_->last().text.startsWith("Файл базы данных прежней версии программы повреждён"))
        << user_->last().text.toStdString();
    EXPECT_TRUE(user_->last().text.endsWith("(" + jet + ")"));
    EXPECT_EQ(user_->last().title, "Добавление");
    EXPECT_EQ(user_->last().flags, forms::vbExclamation);

    add(*l, empty);
    EXPECT_EQ(forms::existing<frmWait>(), nullptr);
    EXPECT_EQ(user_->last().text, "Указанная Вами БД пуста.\r\n(" + empty + ")");
    EXPECT_EQ(user_->last().title, "Добавление");
    EXPECT_EQ(user_->last().flags, forms::vbExclamation);

    EXPECT_EQ(everyJobRow(), rows);
    EXPECT_TRUE(l->isVisible());
    EXPECT_TRUE(l->cmdAdd->isEnabled());
    EXPECT_EQ(l->windowTitle(), "Список работ [1]");
}

}  // namespace
