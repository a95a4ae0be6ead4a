#include "forms/Printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "forms/Dialogs.h"
#include "forms/WholeFile.h"

namespace forms {

namespace {

enum class Mode { System, NoPrinter, PdfFile };

struct State {
    std::unique_ptr<QPrinter> printer;
    Mode mode = Mode::System;
    QString pdfPath;  // while mode is PdfFile
};

// KORVANTA_PRINTER_PDF names a PDF file that stands in for the printer on a machine
// without one, so printing can be tried there as the tests do it.
State& state() {
    static State s = [] {
        State init;
        init.pdfPath = qEnvironmentVariable("KORVANTA_PRINTER_PDF");
        if (!init.pdfPath.isEmpty()) init.mode = Mode::PdfFile;
        return init;
    }();
    return s;
}

// The print engine must go before the application and its plugins do.
void dropPrinter() { state().printer.reset(); }

}  // namespace

QPrinter& printer() {
    State& s = state();
    if (!s.printer) {
        s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Without a system printer Qt falls back to PDF with the locale's paper; the
        // program's pages are laid out for A4.
        if (s.printer->outputFormat() == QPrinter::PdfFormat)
            s.printer->setPageSize(QPageSize(QPageSize::A4));
        if (s.mode == Mode::PdfFile) {
            s.printer->setOutputFormat(QPrinter::PdfFormat);
            s.printer->setOutputFileName(s.pdfPath);
        }
        qAddPostRoutine(dropPrinter);
    }
    return *s.printer;
}

bool hasPrinter() {
    // Here a PDF file is always a printer, system printer or not.
    return state().mode != Mode::NoPrinter;
}

bool hasSystemPrinter() {
    return state().mode == Mode::System && !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool BeginPrintJob() {
    State& s = state();
    if (s.mode == Mode::NoPrinter) return false;
    QPrinter& p = printer();
    if (s.mode == Mode::PdfFile) return true;
    // With no system printer only the PDF engine can take the pages.
    if (!hasSystemPrinter() && p.outputFormat() != QPrinter::PdfFormat)
        p.setOutputFormat(QPrinter::PdfFormat);
    if (p.outputFormat() != QPrinter::PdfFormat) return true;
    // The printer is a file: every printout asks where it goes, starting from the last.
    QString suggested = p.outputFileName();
    if (suggested.isEmpty())
        suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                        .filePath(QStringLiteral("Korvanta.pdf"));
    const QFileInfo at(suggested);
    QString file = ShowSave(QStringLiteral("Печать в файл PDF"),
                            QStringLiteral("Документ PDF (*.pdf)|*.pdf"), at.absolutePath(),
                            at.fileName());
    if (file.isEmpty()) return false;
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    p.setOutputFileName(file);
    return true;
}

namespace {

const QString& printerRefused() {
    static const QString text = QStringLiteral("Печать не выполнена: принтер недоступен.");
    return text;
}

}  // namespace

PrintJob::PrintJob() = default;

PrintJob::~PrintJob() {
    // The writer goes before the file it writes to.
    writer_.reset();
    native_.reset();
}

QPagedPaintDevice* PrintJob::Begin() {
    QPrinter& p = printer();
    if (state().mode == Mode::NoPrinter) return &p;
    // A printer's paint engine keeps the pen, brush and font of its last document and
    // a new painter does not set again what it takes for its defaults: every printout
    // gets a device of its own, set up as the program's printer is.
    if (p.outputFormat() != QPrinter::PdfFormat) {
        native_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        native_->setPrinterName(p.printerName());
        native_->setPageLayout(p.pageLayout());
        native_->setFullPage(p.fullPage());
        native_->setCopyCount(p.copyCount());
        native_->setCollateCopies(p.collateCopies());
        native_->setColorMode(p.colorMode());
        native_->setDuplex(p.duplex());
        native_->setDocName(p.docName());
        native_->setCreator(p.creator());
        return native_.get();
    }
    if (p.outputFileName().isEmpty()) {
        message_ = printerRefused();
        return nullptr;
    }
    file_ = std::make_unique<WholeFile>(p.outputFileName());
    if (!file_->Open()) {
        message_ = file_->Message();
        return nullptr;
    }
    writer_ = std::make_unique<QPdfWriter>(&file_->Device());
    writer_->setResolution(p.resolution());
    writer_->setPageLayout(p.pageLayout());
    writer_->setCreator(p.creator());
    writer_->setTitle(p.docName());
    return writer_.get();
}

bool PrintJob::End(bool drawn) {
    if (!file_) {
        if (!drawn) message_ = printerRefused();
        return drawn;
    }
    writer_.reset();
    // A drawing that stopped part way leaves pages nobody asked for: the file is not kept.
    if (!drawn) file_->Fail(QStringLiteral("печать прервана"));
    if (file_->Commit()) return true;
    message_ = file_->Message();
    return false;
}

QString PrintJob::Message() const { return message_.isEmpty() ? printerRefused() : message_; }

QString defaultPrinterName() {
    switch (state().mode) {
        case Mode::NoPrinter:
            return {};
        case Mode::PdfFile:
            return QString::fromLatin1(kPdfPrinterName);
        case Mode::System:
            break;
    }
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    const QStringList all = QPrinterInfo::availablePrinterNames();
    return all.isEmpty() ? QString::fromLatin1(kPdfPrinterName) : all.front();
}

QString printerDeviceName() {
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::NativeFormat && !p.printerName().isEmpty()) return p.printerName();
    return defaultPrinterName();
}

int printerOrientation() {
    return printer().pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape
                                                                          : vbPRORPortrait;
}

void setPrinterOrientation(int orientation) {
    printer().setPageOrientation(orientation == vbPRORLandscape ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
}

void setPrinterOutputFile(const QString& pdfPath) {
    QPrinter& p = printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdfPath);
    state().mode = Mode::PdfFile;
    state().pdfPath = pdfPath;
}

void simulateNoPrinter() {
    // Printing must fail as it did without a printer: a PDF engine aimed at a folder
    // cannot open its file and refuses to begin. (Without any file it would refuse too,
    // but stay marked active, and no later setting could be changed.)
    QPrinter& p = printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QDir::rootPath());
    state().mode = Mode::NoPrinter;
}

void clearPrinterOverride() {
    QPrinter& p = printer();
    p.setOutputFileName(QString());
    p.setOutputFormat(QPrinter::NativeFormat);
    state().mode = Mode::System;
}

}  // namespace forms
