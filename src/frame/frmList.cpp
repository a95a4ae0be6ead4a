#include "frame/frmList.h"

#include <QCloseEvent>

#include "frame/Program.h"

frmList::frmList() : Form(nullptr) {
    setObjectName(QStringLiteral("frmList"));
    resize(720, 420);
    EnabledButton();
}

frmList* frmList::ShowModeless() {
    frmList* l = forms::instance<frmList>();
    l->show();
    return l;
}

void frmList::EnabledButton() {
    int n = 0;
    if (gDB && gDB->isOpen())
        n = gDB->Scalar(QStringLiteral("SELECT count(*) FROM Config WHERE Remark <> ?"),
                        {QStringLiteral("Ручной ввод КБЧ")})
                .toInt();
    setWindowTitle(QStringLiteral("Список работ [%1]").arg(n));
}

void frmList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    frame::UnloadStart();
}

void frmList::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) frame::UnloadStart();
}

void frmList::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    // Without a main window nothing is left: close the database, write no setting.
    if (!gMainLoaded) {
        frame::CloseDatabase();
        frame::EndProgram();
    }
}
