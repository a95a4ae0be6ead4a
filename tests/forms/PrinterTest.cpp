#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "forms/Printer.h"
#include "support/TestSupport.h"

using namespace forms;

namespace {


class PrinterOverride : public ::testing::Test {
  protected:
    void TearDown() override {
        setPrinterOrientation(vbPRORPortrait);
        clearPrinterOverride();
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(PrinterOverride, OutputFileReceivesThePages) {
    const QString pdf = dir_.filePath("Печать.pdf");
    setPrinterOutputFile(pdf);
    EXPECT_TRUE(hasPrinter());
    EXPECT_EQ(defaultPrinterName(), kPdfPrinterName);

    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer()));
        painter.drawText(QPoint(200, 200), "Векторная диаграмма");
        printer().newPage();
        painter.drawText(QPoint(200, 200), "Линия вала");
        painter.end();
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));

    const QString info = testsupport::runTool("pdfinfo", {pdf});
    if (info.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    const QString text = testsupport::runTool("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains("Векторная диаграмма")) << text.toStdString();
    EXPECT_TRUE(text.contains("Линия вала")) << text.toStdString();
}

// The orientation is one setting of the one printer: the same object everywhere, and a
// change of output keeps it.
TEST_F(PrinterOverride, OneOrientationForTheWholeProgram) {
    EXPECT_EQ(&printer(), &printer());
    setPrinterOrientation(vbPRORLandscape);
    EXPECT_EQ(printer().pageLayout().orientation(), QPageLayout::Landscape);

    setPrinterOutputFile(dir_.filePath("a.pdf"));
    EXPECT_EQ(printerOrientation(), vbPRORLandscape);
    simulateNoPrinter();
    EXPECT_EQ(printerOrientation(), vbPRORLandscape);
    setPrinterOutputFile(dir_.filePath("b.pdf"));
    EXPECT_EQ(printerOrientation(), vbPRORLandscape);

    // A landscape page in the file is wider than high.
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer()));
    const QRect page = printer().pageLayout().fullRectPixels(printer().resolution());
    painter.end();
    EXPECT_GT(page.width(), page.height());
}

TEST_F(PrinterOverride, NoPrinterRefusesToPrint) {
    simulateNoPrinter();
    EXPECT_FALSE(hasPrinter());
    EXPECT_EQ(defaultPrinterName(), "");
    QPainter painter;
    EXPECT_FALSE(painter.begin(&printer()));

    // The failed attempt leaves the printer usable for the next output.
    const QString pdf = dir_.filePath("after.pdf");
    setPrinterOutputFile(pdf);
    ASSERT_TRUE(painter.begin(&printer()));
    painter.drawText(QPoint(100, 100), "x");
    painter.end();
    EXPECT_GT(QFile(pdf).size(), 0);

    // Back to the machine's own printers: whatever it has, the answers agree.
    clearPrinterOverride();
    EXPECT_EQ(hasPrinter(), !defaultPrinterName().isEmpty());
}
