#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <optional>

#include "forms/DataControl.h"

// The reference-book editor: lists, adds, renames and deletes the entries of one
// reference table (Stancia, Agregat, Type or Men); for unit types also the generator
// rotor's spokes. A new window for each menu command, any number open at once; each
// keeps the table and caption handed over in gSource and gSourceCaption when it was
// made. It writes straight into the database.
class frmEdit : public QDialog {
    Q_OBJECT
public:
    // Takes gSource and gSourceCaption; a top-level window owned by `owner`.
    explicit frmEdit(QWidget* owner = nullptr);
    ~frmEdit() override;

    // A new editor on gSource/gSourceCaption, shown modeless.
    static frmEdit* ShowNew(QWidget* owner);

    // The whole number a spoke answer stores, bounded for its field (0 count, 1 first
    // angle, 2 counting direction); nullopt for a text that is no 32-bit number.
    static std::optional<int> SpokeValue(int field, const QString& answer);

    QString Table() const { return table_; }

    QListWidget* dblEdit;
    forms::DataControl* datTemp;
    forms::DataControl* datConfig;
    QPushButton* cmdAdd;
    QPushButton* cmdDel;
    QPushButton* cmdEdit;
    QPushButton* cmdClose;

    void dblEdit_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDel_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void done(int result) override;

private:
    void refreshList();
    // The text of the entry selected in the list, or "".
    QString selectedName() const;
    // The code of the first entry, in the list's order, named `name` by the engine's
    // comparison (letter case ignored); nullopt when there is none.
    std::optional<int> locate(const QString& name) const;
    // False, after telling the user, when the name does not fit the field.
    bool nameFits(const QString& name, const QString& title) const;
    // Asks one spoke prompt until it gets a number; nullopt on an empty answer.
    std::optional<int> askSpoke(int field, const QVariant& current);
    void setSelectionButtons(bool enabled);

    QString table_;
    bool saved_ = false;
};
