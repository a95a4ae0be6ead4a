#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "forms/GroupFrame.h"

namespace {

// The same window twice, one with a plain group box: what a user sees of each.
class GroupFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (QWidget* w : {&ours_, &plain_}) {
            w->resize(240, 90);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        }
    }
    static QGroupBox* put(QWidget& window, QGroupBox* box) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        auto* inside = new QVBoxLayout(box);
        inside->addWidget(new QSlider(Qt::Horizontal, box));
        return box;
    }
    // Within one step of a colour channel: the frame's picture is laid over the window
    // once drawn into a picture of its own.
    static bool alike(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                    std::abs(qBlue(p) - qBlue(q)) > 1)
                    return false;
            }
        return true;
    }
    bool same() {
        QCoreApplication::processEvents();
        return alike(ours_.grab().toImage(), plain_.grab().toImage());
    }

    QWidget ours_, plain_;
    QGroupBox* frame_ = put(ours_, new forms::GroupFrame(QStringLiteral("Масса")));
    QGroupBox* box_ = put(plain_, new QGroupBox(QStringLiteral("Масса")));
};

// Drawn once and copied, the frame looks as the style draws it, and a changed
// caption, state or size is drawn afresh.
TEST_F(GroupFrameTest, LooksAsThePlainGroupBoxAndFollowsItsChanges) {
    EXPECT_TRUE(same());
    frame_->setTitle(QStringLiteral("Угол"));
    box_->setTitle(QStringLiteral("Угол"));
    EXPECT_TRUE(same()) << "a new caption";
    frame_->setEnabled(false);
    box_->setEnabled(false);
    EXPECT_TRUE(same()) << "switched off";
    ours_.resize(300, 120);
    plain_.resize(300, 120);
    EXPECT_TRUE(same()) << "a new size";
    frame_->setCheckable(true);
    box_->setCheckable(true);
    EXPECT_TRUE(same()) << "with a check box";
}

}  // namespace
