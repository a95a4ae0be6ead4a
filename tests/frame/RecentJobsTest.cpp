/*
 * Follows the list of recent jobs from the stored settings to the items of the File menu. Five
 * numbered slots hold job keys, 0 marks a free one, and opening a job moves its key to the front.
 * The menu is built from the slots at start or by AddRecentFiles, so a list stored later needs a
 * rebuild before its items match. A slot whose job has been deleted is hidden, and choosing such a
 * job leads to an offer of the job list.
 */
#include "MainWindowFixture.h"
#include "frame/RecentJobs.h"
#include "state/Follow.h"

namespace {

// Slots beyond the given keys keep their old value, so callers pass all five, with zeros for the
// free ones.
void storeList(std::initializer_list<int> keys) {
    int i = 0;
    for (int k : keys)
        settings::SaveLong(settings::kRecentFile, QStringLiteral("RecentFile%1").arg(i++), k);
}

std::vector<int> list() {
    const auto k = frame::RecentJobKeys();
    return {k.begin(), k.end()};
}

using RecentJobs = MainWindowFixture;

TEST_F(RecentJobs, OpeningMovesTheJobToTheTop) {
    struct Case {
        std::initializer_list<int> before;
        int opened;
        std::vector<int> after;
    };
    // 9 moves up from the third place and the others close the gap; 4 is new, so it pushes the
    // last key, 8, out; 7 is already on top and changes nothing; 2 enters an empty list.
    const Case cases[] = {{{7, 5, 9, 0, 0}, 9, {9, 7, 5, 0, 0}},
                          {{7, 5, 9, 3, 8}, 4, {4, 7, 5, 9, 3}},
                          {{7, 5, 9, 3, 8}, 7, {7, 5, 9, 3, 8}},
                          {{0, 0, 0, 0, 0}, 2, {2, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        storeList(c.before);
        gKey = c.opened;
        frame::SaveRecentFile();
        EXPECT_EQ(list(), c.after) << c.opened;
    }
}

TEST_F(RecentJobs, MenuShowsTheJobsThatStillExistKeepingTheirDigits) {
    const int a = addJob("Первая"), b = addJob("Удалённая"), c = addJob("Третья");
    // Deleted before the menu is built while its key stays in the list: slot two is hidden, and
    // the third job keeps the digit 3 instead of moving up to 2.
    prepare("DELETE FROM Config WHERE Key=?", {b});
    storeList({a, b, c, 0, 0});
    start();
    EXPECT_TRUE(main_->mnuFileRecent[0]->isVisible());
    EXPECT_FALSE(main_->mnuFileRecent[1]->isVisible());
    EXPECT_TRUE(main_->mnuFileRecent[2]->isVisible());
    EXPECT_FALSE(main_->mnuFileRecent[3]->isVisible());
    EXPECT_TRUE(main_->mnuFileLineRecent->isVisible());
    EXPECT_EQ(main_->mnuFileRecent[0]->text(),
              "&1  01.12.2026 Рязанская ГРЭС ТГ-3 К-300-240 Первая Иванов");
    EXPECT_TRUE(main_->mnuFileRecent[2]->text().startsWith("&3 "));
}

TEST_F(RecentJobs, EmptyListShowsNoItemAndNoSeparator) {
    start();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(main_->mnuFileRecent[i]->isVisible());
    EXPECT_FALSE(main_->mnuFileLineRecent->isVisible());
}

TEST_F(RecentJobs, LongCaptionsAreCutAfterSeventyOneCharacters) {
    const QString text71 = QString(68, u'ж');  // "&1 " and 68 letters
    EXPECT_EQ(frame::RecentJobCaption(0, text71), "&1 " + text71);
    // One character over the limit: 71 are kept and the four of " ..." follow, which makes 75.
    const QString caption = frame::RecentJobCaption(0, text71 + "ю");
    EXPECT_EQ(caption, "&1 " + text71 + " ...");
    EXPECT_EQ(caption.size(), 75);
    // A job's own "&" is doubled after the cut, so the menu shows it and 71 are shown.
    const QString amp = QString(67, u'ж') + "&";
    EXPECT_EQ(frame::RecentJobCaption(2, amp + "ю"), "&3 " + QString(67, u'ж') + "&& ...");
}

TEST_F(RecentJobs, AnAmpersandInAJobShowsAsItselfNotAsAnAccessKey) {
    const int a = addJob("Турбина & генератор");
    storeList({a, 0, 0, 0, 0});
    start();
    EXPECT_TRUE(main_->mnuFileRecent[0]->text().startsWith("&1 "));
    EXPECT_TRUE(main_->mnuFileRecent[0]->text().contains("Турбина && генератор"));
    // The doubled ampersand is no access key, so the only one left is the digit's.
    EXPECT_EQ(QKeySequence::mnemonic(main_->mnuFileRecent[0]->text()), QKeySequence(Qt::ALT | Qt::Key_1));
}

TEST_F(RecentJobs, ChoosingAnItemOpensItsJob) {
    const int other = addJob("Другая");
    start();
    // The list is stored after start, so the menu has to be rebuilt before its second item stands
    // for the other job.
    storeList({jobKey_, other, 0, 0, 0});
    main_->AddRecentFiles();
    // Counts how often a job is announced as shown; one choice must cause exactly one.
    int inits = 0;
    const frame::Following follow([&](const frame::Announcement& a) {
        if (a.cause == frame::Cause::JobShown) ++inits;
    });
    main_->mnuFileRecent[1]->trigger();
    EXPECT_EQ(gKey, other);
    EXPECT_EQ(gRemark, "Другая");
    EXPECT_EQ(main_->Panel("Remark")->text(), "Другая");
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(list(), std::vector<int>({other, jobKey_, 0, 0, 0}));
    EXPECT_TRUE(main_->mnuFileRecent[0]->text().endsWith("Другая Иванов"));

    // A job deleted after the menu was built is not opened; its item goes, and the
    // job list is offered.
    gDB->Execute("DELETE FROM Config WHERE Key=?", {jobKey_});
    user_->answerMessage(forms::vbNo);
    // Opening the other job moved this one to the second slot, so the item still stands for a job
    // that is now gone. With No as the answer, the open job stays.
    main_->mnuFileRecent[1]->trigger();
    EXPECT_EQ(gKey, other);
    EXPECT_FALSE(main_->mnuFileRecent[1]->isVisible());
    EXPECT_EQ(user_->last().flags, forms::vbYesNo | forms::vbExclamation);
    EXPECT_TRUE(user_->last().text.endsWith("Открыть список работ?"));

    storeList({jobKey_, other, 0, 0, 0});
    bool listShown = false;
    // The job list is modal and blocks the click below, so the check is queued first and runs from
    // the list's own event loop; closing it there lets the click return.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            listShown = w->objectName() == "frmList";
            w->close();
        }
    });
    user_->answerMessage(forms::vbYes);
    // The menu was not rebuilt after the list was stored again, so the handler must take the
    // deleted job's key from the stored slot.
    main_->mnuFileRecent_Click(0);
    EXPECT_TRUE(listShown);
    EXPECT_EQ(gKey, other);
}

}  // namespace
