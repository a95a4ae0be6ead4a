#pragma once

// The program's one printer. Its settings (chosen printer, orientation) are one
// setting for the whole program: a change made by the printer dialog or the preview
// holds for every later printout. A test directs the output to a PDF file or makes
// the machine look as if it had no printer.

#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace forms {

inline constexpr int vbPRORPortrait = 1;
inline constexpr int vbPRORLandscape = 2;

// The name defaultPrinterName() gives while the output goes to a PDF file.
inline constexpr char kPdfPrinterName[] = "PDF";

// Made on first use (needs the application object); lives until the application ends.
QPrinter& printer();

// True unless the machine was made to look as if it could not print: without a system
// printer the printer is a PDF file.
bool hasPrinter();
// True when the system has a printer of its own (not counting the PDF file).
bool hasSystemPrinter();
// The system's default printer; "PDF" while the printer is a PDF file, "" when the
// machine cannot print.
QString defaultPrinterName();

// Called before every printout: while the printer is a PDF file of the user's, asks
// for the file's name (the last one offered). False when the user cancelled or the
// machine cannot print; nothing is printed then.
bool BeginPrintJob();

// One printout on the program's printer, from its first page to its end. While the
// printer is a PDF file the pages go to a temporary file beside that file, which takes
// its place only when the printout ended without a fault (see WholeFile): a full or
// failing disk leaves the earlier file as it was, never a broken one.
class WholeFile;
class PrintJob {
public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The device the pages are drawn on, with the printer's page and resolution; nullptr
    // when the printout cannot start (Message() says why).
    QPagedPaintDevice* Begin();
    // After the painter on the device has ended; `drawn` tells whether the drawing went
    // well. False when the pages did not all reach the printer or the file.
    bool End(bool drawn);
    // What to tell the user after a failure.
    QString Message() const;

private:
    std::unique_ptr<WholeFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPrinter> native_;
    QString message_;
};

// The device name of the program's printer: the one chosen in the printer dialog, else
// the default one.
QString printerDeviceName();

// 1 portrait, 2 landscape, as the old printer object counted.
int printerOrientation();
void setPrinterOrientation(int orientation);

// Test overrides (the environment variable KORVANTA_PRINTER_PDF sets the first at
// start-up). setPrinterOutputFile makes hasPrinter() true and sends every page
// of the program's printer to that PDF file; simulateNoPrinter makes hasPrinter()
// false and any attempt to print fail; clearPrinterOverride returns to the system's
// printers. The printer's orientation survives all three.
void setPrinterOutputFile(const QString& pdfPath);
void simulateNoPrinter();
void clearPrinterOverride();

}  // namespace forms
