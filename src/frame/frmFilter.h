#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>

#include "forms/WindowRegistry.h"
#include "state/State.h"

// The four list filters (station, unit, unit type, specialist). OK makes the choice the
// program's filters ("Все" standing for "*", a name becoming the Like pattern that
// matches that name alone) and saves it; with "SafeSet" on, the saved
// choice is loaded as the dialog opens and is in force whether it ends with OK or Cancel.
class frmFilter : public forms::Form<frmFilter, QDialog> {
    Q_OBJECT
public:
    explicit frmFilter(QWidget* owner = nullptr);

    // Shows the dialog modal over `owner` (may be null); true when it ended with OK.
    // The main window's Filter command calls this and does nothing more.
    static bool ShowModal(QWidget* owner);

    // The sensitivity table puts in here what re-reads its extended view; OK runs it
    // while that window is open (gTableChuvLoaded).
    static void SetTableChuvHook(std::function<void()> hook);

    // Fills list `index` with "Все" and the names of `table`, and selects "Все".
    void AddListValue(const QString& table, int index);

    std::array<QComboBox*, 4> cmbFilter{};
    QCheckBox* chkSafeSet;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();
    void select(int index, const QString& value);
};
