#pragma once

#include <QFont>
#include <QGroupBox>
#include <QPixmap>
#include <QStyleOptionGroupBox>

namespace forms {

// A group box that draws its frame and caption once for each size and look, and from
// then on copies them: a slider inside repaints at every step of a drag, and so does
// what lies under it, where the style draws the frame from a stretched picture.
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool sameLook(const QStyleOptionGroupBox& option) const;

    QPixmap drawn_;
    QStyleOptionGroupBox look_;
    const QStyle* style_ = nullptr;
    QFont font_;
};

}  // namespace forms
