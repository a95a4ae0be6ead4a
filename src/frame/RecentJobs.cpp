#include "frame/RecentJobs.h"

#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "state/Settings.h"
#include "state/State.h"
#include "frame/frmMain.h"

namespace frame {

namespace {

QString keyName(int position) { return QStringLiteral("RecentFile%1").arg(position); }

// The name of a reference row; found by query, so that the global recordsets keep
// the rows they stand on (the shaft line edits the unit type it stands on).
QString referenceName(const char* table, const QVariant& code) {
    if (dao::IsNull(code)) return QString();
    return gDB
        ->Scalar(QStringLiteral("SELECT Name FROM %1 WHERE Code=?").arg(QLatin1String(table)),
                 {code})
        .toString();
}

bool jobExists(int key) {
    return gDB && gDB->isOpen() &&
           !dao::IsNull(gDB->Scalar(QStringLiteral("SELECT Key FROM Config WHERE Key=?"), {key}));
}

}  // namespace

std::array<int, 5> RecentJobKeys() {
    std::array<int, 5> keys{};
    for (int i = 0; i < 5; ++i) keys[i] = settings::GetLong(settings::kRecentFile, keyName(i), 0);
    return keys;
}

void SaveRecentFile() {
    std::array<int, 5> keys = RecentJobKeys();
    int j = 4;
    for (int i = 0; i < 5; ++i)
        if (keys[i] == gKey) {
            j = i;
            break;
        }
    for (int p = j; p >= 1; --p) keys[p] = keys[p - 1];
    keys[0] = gKey;
    for (int i = 0; i < 5; ++i) settings::SaveLong(settings::kRecentFile, keyName(i), keys[i]);
    if (gMainLoaded)
        if (frmMain* m = forms::existing<frmMain>()) m->AddRecentFiles();
}

QString RecentJobCaption(int position, const QString& jobText) {
    const QString prefix = QStringLiteral("&%1 ").arg(position + 1);
    QString text = jobText;
    // The cut counts the characters shown, so it comes before the escaping.
    if (prefix.size() + text.size() > 71)
        text = text.left(71 - prefix.size()) + QStringLiteral(" ...");
    // A job's own "&" is text, not the item's access key.
    text.replace(u'&', QStringLiteral("&&"));
    return prefix + text;
}

std::array<QString, 5> RecentJobCaptions() {
    std::array<QString, 5> captions;
    if (!gDB || !gDB->isOpen()) return captions;
    const std::array<int, 5> keys = RecentJobKeys();
    for (int i = 0; i < 5; ++i) {
        if (keys[i] < 1) continue;
        auto job =
            gDB->OpenRecordset(QStringLiteral("SELECT * FROM Config WHERE Key=?"), {keys[i]});
        if (job->Eof()) continue;
        const QString text = ' ' + vb::DateText(job->Value("Date").toDateTime()) + ' ' +
                             referenceName("Stancia", job->Value("Stancia")) + ' ' +
                             referenceName("Agregat", job->Value("Agregat")) + ' ' +
                             referenceName("Type", job->Value("Type")) + ' ' +
                             job->Value("Remark").toString() + ' ' +
                             referenceName("Men", job->Value("Men"));
        captions[i] = RecentJobCaption(i, text);
    }
    return captions;
}

void OpenRecentJob(int position) {
    const int key = RecentJobKeys()[position];
    frmMain* m = forms::existing<frmMain>();
    // The job list may have deleted the job since the menu was built.
    if (key < 1 || !jobExists(key)) {
        if (m) m->AddRecentFiles();
        const int answer = forms::MsgBox(
            QStringLiteral("Работа не найдена: она удалена из базы данных.\r\n"
                           "Открыть список работ?"),
            forms::vbYesNo | forms::vbExclamation, QStringLiteral("Открытие работы"));
        if (answer == forms::vbYes && m) m->mnuFileList_Click();
        return;
    }
    const int shown = gKey;
    gKey = key;
    try {
        LoadJob();
    } catch (...) {
        // The job shown before stays open: its tables were not given up.
        gKey = shown;
        throw;
    }
    if (m) m->OutputStatusbar();
    Announce(Cause::JobShown);
    SaveRecentFile();
}

}  // namespace frame

void frmMain::AddRecentFiles() {
    const std::array<QString, 5> captions = frame::RecentJobCaptions();
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        const bool shown = !captions[i].isEmpty();
        if (shown) mnuFileRecent[i]->setText(captions[i]);
        mnuFileRecent[i]->setVisible(shown);
        any = any || shown;
    }
    mnuFileLineRecent->setVisible(any);
}
