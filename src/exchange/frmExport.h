#pragma once

#include <QDialog>
#include <array>

#include "forms/WindowRegistry.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// "Экспорт": the user moves the views of the open job from the list of those still
// available into the list of those to export (in that order; a check mark asks for a
// landscape page), chooses the word-processor document or the spreadsheet workbook,
// and OK writes and opens it.
class frmExport : public forms::Form<frmExport, QDialog> {
    Q_OBJECT
public:
    explicit frmExport(QWidget* owner = nullptr);
    ~frmExport() override;

    // Shows a fresh dialog modal over `owner`; returns when it closes.
    static void ShowModal(QWidget* owner);

    QLabel *Label1, *Label2, *Label3, *Label4;
    QListWidget* lstSource;
    QListWidget* lstDist;
    QPushButton *cmdAdd, *cmdDel, *cmdAddAll, *cmdDelAll;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 2> optConvert{};  // 0 Word, 1 Excel
    QLabel *pctWord, *pctExcel;
    QPushButton *cmdOK, *cmdCancel;

    void lstSource_Click();
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdAddAll_Click();
    void cmdDelAll_Click();
    void optConvert_Click(int index);
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    // Puts the text into the source list at its sorted place.
    void addSource(const QListWidgetItem& entry);
    // Appends the text to the target list, unchecked.
    void addTarget(const QListWidgetItem& entry);
    // Every entry into the target list (include) or back into the source list.
    void moveAll(bool include);
};
