#pragma once

#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include "forms/WindowRegistry.h"

// "Помощник": a borderless, rounded note in the lower right corner of the screen that
// greets the user. Dragged by any point; closed by its little image, which also clears
// the Help menu's mark. Open while gHelpLoaded.
class frmHelp : public forms::Form<frmHelp, QWidget> {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* owner = nullptr);

    // Shows the assistant (an open one comes to the front) / unloads it.
    static frmHelp* ShowHelper(QWidget* owner);
    static void UnloadHelper();

    // Where the note stands when it opens: the lower right corner of the screen.
    QPoint CornerPosition() const;

    QFrame* Shape1;
    QLabel* Image1;
    QLabel* lblGreeting;

    void Image1_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyShape();

    bool dragging_ = false;
    QPoint grab_;
};
