#include "frame/AddDatabase.h"

#include "exchange/Merge.h"
#include "forms/MsgBox.h"
#include "frame/frmList.h"
#include "frame/frmWait.h"
#include "state/State.h"

namespace frame {

namespace {

// The reference books are kept open for the whole run: names added by the merge must be
// found there at once, without moving the row a window stands on.
void requeryBook(RecordsetPtr& book) {
    if (!book) return;
    const QVariant code = book->Eof() || book->Bof() ? QVariant() : book->Value("Code");
    book->Requery();
    if (!dao::IsNull(code)) book->FindFirst(QStringLiteral("Code=?"), {code});
}

}  // namespace

void AddDatabase(frmList& list, const QString& path) {
    const QString title = QStringLiteral("Добавление");
    exchange::MergeResult result;
    QString refused;
    try {
        result = exchange::MergeDatabase(path, *gDB);
    } catch (const exchange::MergeRefused& e) {
        refused = e.message();
    } catch (const dao::Error& e) {
        // The one transaction was not stored: the database is as it was.
        refused = QStringLiteral("Работы не добавлены: базу данных программы не удалось "
                                 "изменить.\r\n") +
                  e.message();
    }
    frmWait::Unload();
    if (!refused.isEmpty()) {
        forms::MsgBox(refused, forms::vbExclamation, title);
        return;
    }
    if (result.viewed == 0) {
        forms::MsgBox(QStringLiteral("Указанная Вами БД пуста.\r\n(") + path + QLatin1Char(')'),
                      forms::vbExclamation, title);
        return;
    }
    for (RecordsetPtr* book : {&rsMen, &rsStancia, &rsAgregat, &rsType}) requeryBook(*book);
    // The list behind the message already shows what was added.
    list.SortTable();
    list.EnabledButton();
    forms::MsgBox(exchange::MergeMessage(result), forms::vbInformation, title);
}

void InstallMerge() { frmList::SetMergeHandler(&AddDatabase); }

}  // namespace frame
