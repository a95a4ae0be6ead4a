#pragma once

#include <QLabel>
#include <QWidget>

#include "forms/WindowRegistry.h"
#include "state/State.h"

// The rounded splash shown while the program initialises.
class frmStart : public forms::Form<frmStart> {
    Q_OBJECT
public:
    frmStart();

    QLabel* Label1;  // maker's organisation
    QLabel* Label2;  // maker's contacts
    QLabel* Label3;  // product name
    QLabel* Label4;  // version

protected:
    void paintEvent(QPaintEvent* e) override;
};
