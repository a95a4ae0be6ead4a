#pragma once

// A sample of one line's colour, style code (1…5) and width, drawn with the pen the
// views draw with; a click on it is the "choose the line" gesture of the presentation
// dialogs (hand cursor).

#include <QWidget>

namespace views {

class LineSample : public QWidget {
    Q_OBJECT
public:
    explicit LineSample(QWidget* parent = nullptr);
    void setLine(int bgrColor, int styleCode, int width);
    int color() const { return color_; }
    int styleCode() const { return style_; }
    int lineWidth() const { return width_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    QSize sizeHint() const override { return QSize(80, 18); }

private:
    int color_ = 0, style_ = 1, width_ = 1;
};

}  // namespace views
