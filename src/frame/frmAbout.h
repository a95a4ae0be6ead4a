#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "forms/WindowRegistry.h"

// "О программе": the program, its version and the maker's contact data (values of the
// build), with a mail link and a web link handed to the desktop.
class frmAbout : public forms::Form<frmAbout, QDialog> {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    // Shows the box modal over `owner`; returns when it closes.
    static void ShowModal(QWidget* owner);

    // Fills the texts of the box.
    void ConfigView();

    QLabel* lblInfoProgram;
    QLabel* lblEmail;
    QLabel* lblWeb;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* cmdOK;

    void lblEmail_Click();
    void lblWeb_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
