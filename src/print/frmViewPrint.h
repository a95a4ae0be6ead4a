#pragma once

// "Предварительный просмотр": one graphic view (vector diagram, shaft line, chart or
// unit picture, chosen by gPrinted) as a sheet of the printer's page on a grey
// back area, at a zoom in percent. The sheet is the paper: the pages are drawn as they
// are on the printer, by the same routines, and shown scaled to the zoom, so every
// page that prints is here (turned by "Лист" in the toolbar), with its texts where the
// paper has them. The user zooms in steps
// or to the window's width or height, drags a sheet larger than the window, turns the
// printer between portrait and landscape (for the whole program), copies the sheet,
// prints the view and, on the diagram, opens the scale window.
//
// gViewPrintLoaded is True from the end of the load to the unload; gZoom is 100 at
// each load and keeps its last value afterwards.

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <functional>
#include <vector>

#include "forms/Surface.h"
#include "forms/WindowRegistry.h"
#include "views/Metafile.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace print {

// The sheet control: shows its kept drawing (or, for the unit picture, a picture fitted
// with its proportions) at its own size and hands the mouse to its window.
class PreviewSheet : public QWidget {
public:
    explicit PreviewSheet(QWidget* parent);
    forms::PictureSurface& surface() { return surface_; }
    // New size; the drawing is cleared to white.
    void setSheetSize(QSize size);
    // Shows a page drawn elsewhere, at its own size.
    void setPage(const QImage& page);
    // Shows `picture` fitted instead of the drawing (the unit picture's container); a
    // metafile's `drawing` is drawn anew at the sheet's size, sharp at any zoom.
    void setPicture(const QImage& picture, const views::MetafileDrawing& drawing = {});
    const QImage& picture() const { return picture_; }

    std::function<void(QMouseEvent*)> pressed, moved, released;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    forms::PictureSurface surface_;
    QImage picture_;
    views::MetafileDrawing drawing_;
    bool showsPicture_ = false;
};

}  // namespace print

class frmViewPrint : public forms::Form<frmViewPrint, QDialog> {
    Q_OBJECT
public:
    explicit frmViewPrint(QWidget* owner = nullptr);
    ~frmViewPrint() override;

    // Shows the preview of gPrinted's sheet, maximised and modal over `owner`.
    // `note`, when given, stands on the toolbar: why the window is shown and what
    // waits for it to close.
    static void ShowModal(QWidget* owner, const QString& note = {});
    // The vector diagram's pages as this window makes them at 100 %, legend included
    // (a long run list continues on a second page), made without showing the window
    // (96 dots per inch).
    static QList<QImage> DiagramPagePictures();

    // The caption "Предварительный просмотр (" zoom "%)".
    void PrintMas();
    // The page's size in twips for the printer's current orientation.
    void PrinterScale();
    // The diagram, its legend and the scale in force, at the current zoom.
    void RedrawDiagramPage();
    // The pages the paper gets, as last drawn, and the one shown (from 0).
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentPage() const { return page_; }
    const std::vector<QImage>& Pages() const { return pages_; }
    // The texts on each page.
    const std::vector<QStringList>& PageTexts() const { return pageTexts_; }
    void ShowPage(int page);

    // The commands of the toolbar and the popup menu.
    void mnuMenuPrint_Click();
    void mnuMenuCopy_Click();
    void mnuMenuOrientation_Click();
    void mnuMenuMas_Click();
    void mnuMenuMinus_Click();
    void mnuMenuPlus_Click();
    void muMenuMas1_Click();
    void mnuMenuWidth_Click();
    void mnuMenuHeight_Click();

    // A toolbar button by its key ("Print", "Copy", "Orientation", "Mas", "MasSeparator",
    // "Plus", "Minus", "Normal", "ViewH", "ViewV"); a popup item by its name.
    QAction* Button(const QString& key) const { return buttons_.value(key); }
    QAction* MenuItem(const QString& name) const { return items_.value(name); }
    // Which image the orientation button shows: 9 portrait sheet, 10 landscape sheet.
    int OrientationImage() const { return orientationImage_; }
    int PageWidth() const { return m_PageWidth; }
    // The automatic scale of the sheet at 100 %, which its legend prints in automatic mode.
    double SheetScale() const { return m_Scale; }
    int PageHeight() const { return m_PageHeight; }

    QToolBar* Toolbar;
    QWidget* pctBack;
    print::PreviewSheet* pctList;
    print::PreviewSheet* OLE1;
    QMenu* mnuMenu;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void done(int result) override;

private:
    void Form_Load();
    void RefreshPage();
    void setZoom(int zoom);
    void setOrientationImage(int image);
    void syncMenu();
    int fitZoom(int innerPixels, int pageTwips) const;
    void sheetPressed(print::PreviewSheet* sheet, QMouseEvent* e);
    void sheetMoved(print::PreviewSheet* sheet, QMouseEvent* e);
    void sheetReleased(print::PreviewSheet* sheet);
    void showPointer();

    void drawPages(QSize size);

    QHash<QString, QAction*> buttons_;
    std::vector<QImage> pages_;
    std::vector<QStringList> pageTexts_;
    int page_ = 0;
    QLabel* lblPage_ = nullptr;
    QHash<QString, QAction*> items_;
    int m_PageWidth = 0, m_PageHeight = 0;  // twips
    double m_Scale = 0;
    bool m_Dragging = false;
    QPoint m_Grab;
    int orientationImage_ = 10;
    bool loaded_ = false;
};
