#pragma once

// The modal preview of a report, "Предварительный просмотр": one page at a time at a
// chosen zoom, page by page, with printing of every page on the program's printer.

#include <QDateTime>
#include <QDialog>
#include <optional>
#include <vector>

#include "forms/WindowRegistry.h"
#include "print/ReportEngine.h"

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;

class frmReportPreview : public forms::Form<frmReportPreview, QDialog> {
    Q_OBJECT
public:
    frmReportPreview(print::ReportDesign design, print::ReportData data, QWidget* owner);

    // Shows the report modal over `owner`; returns when the user closes it.
    static void ShowModal(print::ReportDesign design, print::ReportData data, QWidget* owner);

    int PageCount() const { return static_cast<int>(plan_.size()); }
    int CurrentPage() const { return page_; }
    void ShowPage(int page);  // 1-based, kept within the report
    int Zoom() const { return zoom_; }
    void SetZoom(int percent);
    // The page as drawn at zoom `percent` of its size on a 96-dpi screen.
    QImage PageImage(int page, int percent) const;
    // Prints every page on the program's printer; a failure is told in a message box.
    bool PrintAll();

    QAction *cmdPrint, *cmdFirst, *cmdPrevious, *cmdNext, *cmdLast, *cmdClose;
    QComboBox* cmbZoom;
    QLabel* lblPage;
    QLabel* picPage;
    QScrollArea* scrPage;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    void zoomChosen(int index);
    int fitZoom(bool wholePage) const;

    print::ReportDesign design_;
    print::ReportData data_;
    std::vector<print::PagePlan> plan_;
    QSize paper_;
    print::PageSetup setup_;
    QDateTime now_;
    // Worked out on the first page drawn, so each column keeps one size on every page.
    mutable std::optional<print::ColumnFonts> columns_;
    int page_ = 1;
    int zoom_ = 100;
};
