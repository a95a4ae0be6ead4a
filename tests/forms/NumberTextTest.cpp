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

// Copied from pictures of its characters onto the paper it is on (made after the first
// paint that lacked them), a number comes out pixel for pixel as the painter draws it
// there, wherever it falls within a pixel, in either kind of window image, shifted or
// not, and in part outside the image.
TEST(NumberText, OnPaperComesOutAsThePainterDrawsIt) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont large = QApplication::font();
    large.setPointSize(14);
    struct Colours {
        QColor ink, paper;
    };
    const Colours colours[] = {{Qt::black, Qt::white}, {Qt::white, QColor(0, 0, 128)}, {Qt::red, QColor(255, 255, 225)}};
    const QPointF places[] = {{7, 5}, {7.25, 5.5}, {13.6875, 9}, {0.3, 0.9}, {150.4, 3}, {-4.5, 2}};
    const QPointF shifts[] = {{0, 0}, {31, 2}, {2.5, 0.75}};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QFont& font : {QApplication::font(), bold, large}) {
            const forms::NumberText numbers(font);
            for (const Colours& c : colours)
                for (const QPointF& shift : shifts)
                    for (const QPointF& at : places)
                        for (const QString text : {"26,67", "-123,45", "1.5", "360", "1111", "1234567890"}) {
                            const auto draw = [&](bool onPaper) {
                                QImage image(180, 40, format);
                                image.fill(c.paper);
                                QPainter p(&image);
                                p.translate(shift);
                                p.setPen(c.ink);
                                p.setFont(font);
                                if (onPaper)
                                    numbers.DrawOnPaper(p, at, text, c.paper);
                                else
                                    numbers.Draw(p, at, text);
                                return image;
                            };
                            // Drawn the usual way until the pictures are made, after the paint.
                            ASSERT_EQ(draw(true), draw(false)) << text.toStdString();
                            QCoreApplication::processEvents();
                            ASSERT_EQ(draw(true), draw(false))
                                << text.toStdString() << " at " << at.x() << "," << at.y() << " shifted "
                                << shift.x() << "," << shift.y() << " in " << font.toString().toStdString()
                                << ", ink " << c.ink.name().toStdString();
                        }
        }
}

TEST(NumberText, LeavesOtherTextsToTheUsualWay) {
    const forms::NumberText numbers(QApplication::font());
    for (const QString text : {"", "режим 1", "1 234", "1e5", "12%", "1\n2"})
        EXPECT_FALSE(numbers.Composes(text)) << text.toStdString();
}

}  // namespace
