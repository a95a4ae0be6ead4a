#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "forms/Printer.h"
#include "forms/ScriptedInteraction.h"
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

// Without a system printer the printer is a PDF file: every printout asks for its name,
// offering the last one, and a cancel prints nothing.
TEST_F(PrinterOverride, WithoutASystemPrinterEachPrintoutAsksForThePdfFile) {
    clearPrinterOverride();
    if (hasSystemPrinter()) GTEST_SKIP() << "this machine has a printer of its own";
    EXPECT_TRUE(hasPrinter());
    EXPECT_EQ(defaultPrinterName(), kPdfPrinterName);
    ScopedScriptedInteraction user;
    const QString chosen = dir_.filePath("Отчёт");
    user->answerSave(chosen).answerSave("");
    ASSERT_TRUE(BeginPrintJob());
    EXPECT_EQ(printer().outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer().outputFileName(), chosen + ".pdf");  // the suffix a PDF reader expects
    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer()));
        painter.drawText(QPoint(200, 200), "Лист");
    }
    EXPECT_TRUE(QFile::exists(chosen + ".pdf"));
    EXPECT_FALSE(BeginPrintJob());  // cancelled
    const auto asked = user->calls(ScriptedInteraction::Kind::SaveFile);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].defaultText, "Отчёт.pdf");
    EXPECT_EQ(asked[1].folder, dir_.path());
}
