#include "views/ViewWindow.h"

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QToolBar>

#include "dao/Vb.h"
#include "forms/Surface.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"

namespace views {

namespace {

// Waits for the window's first showing, then for the area to have placed its frame.
class InsideAreaOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                window, [window] { shell::KeepInsideArea(window); }, Qt::QueuedConnection);
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

void OpenInsideArea(QWidget* window) { window->installEventFilter(new InsideAreaOnShow(window)); }

void PaintDiagramBackground(forms::PictureSurface& picture) {
    QImage background(picture.Size(), QImage::Format_RGB32);
    picture.SetPicture(shell::DrawBackground(background) ? background : QImage());
    picture.Cls();
}

void DrawTooSmall(forms::PictureSurface& picture, QSize area) {
    auto whole = [](double v) { return static_cast<int>(vb::RoundHalfEven(v)); };
    picture.Cls();
    picture.ForeColor = forms::vbBlack;
    const QString first = QStringLiteral("Размер окна");
    // In a window lower than three lines the centred text would start above the top
    // edge: it starts at the edge instead, so the first line is read whole.
    const int x = std::max(0, whole((area.width() - picture.TextWidth(first)) / 2));
    picture.CurrentX = x;
    picture.CurrentY = std::max(0, whole((area.height() - 3 * picture.TextHeight(first)) / 2));
    picture.Print(first);
    picture.CurrentX = x;
    picture.Print(QStringLiteral("слишком мал"));
    picture.Refresh();
}

}  // namespace views
