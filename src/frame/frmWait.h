#pragma once

#include <QDialog>
#include <QLabel>

#include "forms/WindowRegistry.h"
#include "state/State.h"

// Shown modal over the job list while the jobs of another database are merged. Once it
// is on the screen it starts the merge (frmList::AddDatabase), which closes it on every
// road; it starts it once only.
class frmWait : public forms::Form<frmWait, QDialog> {
    Q_OBJECT
public:
    explicit frmWait(QWidget* owner = nullptr);

    // Closes the window if it is open (the merge's last step before its message).
    static void Unload();

    QLabel* Image1;
    QLabel* lblInfo;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void run();
    bool started_ = false;
    int waits_ = 0;
    static constexpr int kMaxWaits = 50;  // half a second at most for the window to show
};
