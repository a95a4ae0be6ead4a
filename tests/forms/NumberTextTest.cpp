#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include "forms/NumberText.h"

namespace {

QImage drawn(const std::function<void(QPainter&)>& draw) {
    QImage image(160, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// A number put together from its characters is drawn pixel for pixel as the laid-out
// text, and measures as it does, in the fonts the windows write in.
TEST(NumberText, DrawsANumberAsItsLaidOutText) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont large = QApplication::font();
    large.setPointSize(14);
    for (const QFont& font : {QApplication::font(), bold, large}) {
        const forms::NumberText numbers(font);
        for (const QString text : {"0", "26,67", "-123,45", "1.5", "360", "-0,01", "1234567890"}) {
            qreal width = 0;
            ASSERT_TRUE(numbers.Composes(text, &width)) << text.toStdString() << " in " << font.toString().toStdString();
            QStaticText laid(text);
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), font);
            EXPECT_EQ(width, laid.size().width()) << text.toStdString();
            EXPECT_EQ(numbers.Height(), laid.size().height()) << text.toStdString();
            const QImage ours = drawn([&](QPainter& p) {
                p.setFont(font);
                numbers.Draw(p, QPointF(7, 5), text);
            });
            const QImage theirs = drawn([&](QPainter& p) {
                p.setFont(font);
                p.drawStaticText(QPointF(7, 5), laid);
            });
            EXPECT_EQ(ours, theirs) << text.toStdString() << " in " << font.toString().toStdString();
        }
    }
}

TEST(NumberText, LeavesOtherTextsToTheUsualWay) {
    const forms::NumberText numbers(QApplication::font());
    for (const QString text : {"", "режим 1", "1 234", "1e5", "12%", "1\n2"})
        EXPECT_FALSE(numbers.Composes(text)) << text.toStdString();
}

}  // namespace
