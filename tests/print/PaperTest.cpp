// What reaches paper: a PDF is whole or not written at all, and the user hears why;
// every print starts from the same state; the limit circles keep their dashes; and the
// preview shows exactly the pages the paper gets, with the same texts on them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "PrintFixture.h"
#include "ReportSupport.h"
#include "forms/Printer.h"
#include "forms/WholeFile.h"
#include "frame/JobListSupport.h"
#include "print/PrintDispatch.h"
#include "print/frmViewPrint.h"
#include "state/TableDescriptions.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "tables/TablesFixture.h"
#include "views/ViewCommands.h"

namespace {

bool hasTool(const char* tool) {
    return !QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
}

// The page count pdfinfo reads; 0 when it cannot read the file.
int pdfPages(const QString& pdf) {
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(testsupport::runTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The letters of a text, blanks left out, in order: two texts with the same letters
// however a reader splits them into words.
QString letters(const QString& text) {
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    std::sort(out.begin(), out.end());
    return out;
}

// The letters of each page of a PDF.
std::vector<QString> pdfPageLetters(const QString& pdf) {
    std::vector<QString> pages;
    for (const QString& page : testsupport::runTool("pdftotext", {pdf, "-"}).split(QChar(0x0C)))
        pages.push_back(letters(page));
    while (!pages.empty() && pages.back().isEmpty()) pages.pop_back();
    return pages;
}

// The pages of a PDF as pictures at `dpi`.
std::vector<QImage> pdfPictures(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    testsupport::runTool("pdftoppm", {"-r", QString::number(dpi), "-png", pdf, dir.filePath("p")});
    std::vector<QImage> pages;
    for (const QString& f : QDir(dir.path()).entryList({"p*.png"}, QDir::Files, QDir::Name))
        pages.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

class Paper : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        prepare(
            "UPDATE Config SET Visible1=1, Visible2=1, Visible3=1, Visible4=1, Visible5=0, "
            "Visible6=0, Visible7=0, Visible8=0, Name1='Подшипник №1 / передний ЦВД', "
            "Name2='Подшипник №2', Name3='Подшипник №3', Name4='8 возбудитель' WHERE Key=?",
            {key_});
    }
    void TearDown() override {
        delete preview_;
        forms::WholeFile::SimulateFailureAfter(-1);
        forms::setPrinterOutputFile(dir_.file("print.pdf"));
        PrintFixture::TearDown();
    }
    void runs(int count) {
        for (int n = 1; n <= count; ++n) {
            prepare(
                "INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, A4, F4, View, Direction, Key) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?)",
                {n, 30.0 + n % 40, n * 23 % 360, 50.0 + n % 30, n * 41 % 360, 20.0 + n % 20,
                 n * 13 % 360, 40.0 + n % 10, n * 7 % 360, key_});
            prepare(
                "INSERT INTO Mode (N, Mode, Key) VALUES (?, ?, ?)",
                {n, QString("Нагрузка %1 МВт, вакуум %2 кПа").arg(n * 10).arg(90 + n % 7), key_});
        }
    }
    // The views and a report, each printed from the File menu with its window active.
    struct Printout {
        const char* what;
        const char* window;  // the View menu's item that opens it
    };
    static constexpr Printout kPrintouts[] = {{"vectors report", "mnuViewTableVectors"},
                                              {"diagram", "mnuViewDiagram"},
                                              {"chart", "mnuViewGraphik"},
                                              {"shaft line", "mnuViewLine"}};
    void printFrom(const char* window) {
        main_->findChild<QAction*>(window)->trigger();
        QApplication::processEvents();
        main_->mnuFilePrint->trigger();
        QApplication::processEvents();
    }
    // The preview of `sheet`, shown (not modal).
    frmViewPrint* preview(state::Sheet sheet) {
        gPrinted = {sheet, nullptr};
        delete preview_;
        preview_ = new frmViewPrint;
        preview_->setAttribute(Qt::WA_DeleteOnClose, false);
        preview_->resize(900, 700);
        preview_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview_));
        return preview_;
    }
    QPointer<frmViewPrint> preview_;
};

// --- A PDF whole or not at all ----------------------------------------------------------

// Printed into a disk of 8 KB, 64 KB and 1 MB (or, where no disk can be mounted, into a
// file that fails at that byte): each printout leaves a PDF that pdfinfo reads and says
// nothing, or leaves no file, nothing beside it, and a message naming the file and why.
TEST_F(Paper, ASmallDiskGetsAWholePdfOrNoneAndTheUserHearsWhy) {
    if (!hasTool("pdfinfo")) GTEST_SKIP() << "poppler-utils not installed";
    runs(30);
    start();
    int whole = 0, refused = 0;
    for (const qint64 size : {8 * 1024, 64 * 1024, 1024 * 1024}) {
        testsupport::SmallDisk disk(size);
        QTemporaryDir stand;
        if (!disk.mounted()) forms::WholeFile::SimulateFailureAfter(size);
        const QString folder = disk.mounted() ? disk.path() : stand.path();
        for (const Printout& p : kPrintouts) {
            const QString pdf = QDir(folder).filePath(QString("%1.pdf").arg(p.what));
            forms::setPrinterOutputFile(pdf);
            user_->clear();
            printFrom(p.window);
            const QString where = QString("%1 on %2 bytes").arg(p.what).arg(size);
            const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            if (QFile::exists(pdf)) {
                ++whole;
                EXPECT_GT(pdfPages(pdf), 0) << where.toStdString();
                EXPECT_TRUE(messages().isEmpty()) << where.toStdString();
                QFile::remove(pdf);
            } else {
                ++refused;
                EXPECT_TRUE(files.isEmpty())
                    << where.toStdString() << ": " << files.join(' ').toStdString();
                ASSERT_EQ(messages().size(), 1) << where.toStdString();
                EXPECT_EQ(messages()[0].title, "Печать");
                EXPECT_TRUE(messages()[0].text.contains(QDir::toNativeSeparators(pdf)))
                    << messages()[0].text.toStdString();
                EXPECT_TRUE(messages()[0].text.contains("не хватило места"))
                    << messages()[0].text.toStdString();
            }
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(refused, 0);
}

// A failed print over an earlier file of that name leaves the earlier file as it was.
TEST_F(Paper, AFailedPrintLeavesTheEarlierFile) {
    runs(5);
    start();
    const QString pdf = dir_.file("Диаграмма.pdf");
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("прежний файл");
    }
    forms::setPrinterOutputFile(pdf);
    forms::WholeFile::SimulateFailureAfter(0, forms::WholeFile::Reason::Device);
    printFrom("mnuViewDiagram");
    QFile after(pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("прежний файл"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].text.contains("ошибка ввода-вывода"))
        << messages()[0].text.toStdString();
    EXPECT_TRUE(messages()[0].text.contains("оставлен без изменений"))
        << messages()[0].text.toStdString();
}

// A read-only disk is named as such, not as a printer that is not there.
TEST_F(Paper, AReadOnlyDiskIsToldAsSuch) {
    runs(5);
    start();
    testsupport::SmallDisk disk(64 * 1024, testsupport::SmallDisk::ReadOnly);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a disk";
    const QString pdf = disk.file("Отчёт.pdf");
    forms::setPrinterOutputFile(pdf);
    printFrom("mnuViewTableVectors");
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].text.contains("только для чтения"))
        << messages()[0].text.toStdString();
    EXPECT_FALSE(messages()[0].text.contains("принтер")) << messages()[0].text.toStdString();
    // The file and its folder, both by name.
    EXPECT_TRUE(messages()[0].text.contains(QDir::toNativeSeparators(pdf)));
    EXPECT_TRUE(
        messages()[0].text.contains(QString("«%1»").arg(QDir::toNativeSeparators(disk.path()))))
        << messages()[0].text.toStdString();
}

// --- Every print from the same state ----------------------------------------------------------

// Printed twice, a view or a report draws the same page: nothing of the first print
// (its stamp's grey, its fonts) reaches the second. The report's time of printing is
// the one thing that may differ.
TEST_F(Paper, ASecondPrintDrawsWhatTheFirstDid) {
    if (!hasTool("pdftoppm") || !hasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils not installed";
    runs(30);
    start();
    for (const Printout& p : kPrintouts) {
        std::vector<QImage> pages[2];
        QRect time;
        for (int k = 0; k < 2; ++k) {
            const QString pdf = dir_.file(QString("%1-%2.pdf").arg(p.what).arg(k));
            forms::setPrinterOutputFile(pdf);
            printFrom(p.window);
            pages[k] = pdfPictures(pdf, 40);
            // Where the time of printing stands, in the pictures' pixels.
            const QString boxes =
                testsupport::runTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
            static const QRegularExpression clock(
                R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">\d\d?:\d\d:\d\d<)re");
            if (const auto m = clock.match(boxes); m.hasMatch())
                time |=
                    QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * 40 / 72,
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * 40 / 72)
                        .toAlignedRect()
                        .adjusted(-2, -2, 2, 2);
        }
        ASSERT_EQ(pages[0].size(), pages[1].size()) << p.what;
        ASSERT_FALSE(pages[0].empty()) << p.what;
        for (size_t n = 0; n < pages[0].size(); ++n) {
            const QImage& a = pages[0][n];
            const QImage& b = pages[1][n];
            ASSERT_EQ(a.size(), b.size()) << p.what;
            int differ = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y) && !(n == 0 && time.contains(x, y)))
                        ++differ;
            EXPECT_EQ(differ, 0) << p.what << " page " << n + 1;
        }
    }
}

// --- Dashes on paper ----------------------------------------------------------------------

// A dashed and a dotted limit circle are dashed and dotted in the PDF; with every line
// solid there is no dash in it at all. Wider lines keep their dashes too, dots and gaps
// as much longer as the line is wider: a dotted circle of width 2 and a dashed point of
// width 2, each on the diagram and in its legend.
TEST_F(Paper, LinesKeepTheirDashesOnPaperAtEveryWidth) {
    if (!hasTool("pdftocairo")) GTEST_SKIP() << "poppler-utils not installed";
    runs(5);
    prepare(
        "UPDATE Config SET Style1=1, Style2=1, Style3=1, Style4=1, ScaleView1=1, ScaleValue1=40, "
        "ScaleStyle1=1, ScaleView2=1, ScaleValue2=60, ScaleStyle2=1, ScaleView3=0, ScaleView4=0, "
        "ScaleView5=0 WHERE Key=?",
        {key_});
    start();
    // The strokes of the PDF as "width dashes" (dashes "" for a solid one), by pdftocairo.
    const auto strokes = [&](const QString& name) {
        const QString pdf = dir_.file(name + ".pdf"), svg = dir_.file(name + ".svg");
        forms::setPrinterOutputFile(pdf);
        printFrom("mnuViewDiagram");
        testsupport::runTool("pdftocairo", {"-svg", pdf, svg});
        QFile f(svg);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QStringList out;
        static const QRegularExpression style(R"re(style="([^"]*stroke-width:[^"]*)")re");
        static const QRegularExpression width(R"(stroke-width:([\d.]+))");
        static const QRegularExpression dashes(R"(stroke-dasharray:([\d.,]+))");
        for (auto m = style.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
            const QString s = m.next().captured(1);
            out << width.match(s).captured(1) + ' ' + dashes.match(s).captured(1);
        }
        return out;
    };
    const auto dashed = [](const QStringList& all) {
        return static_cast<int>(std::count_if(all.begin(), all.end(),
                                              [](const QString& s) { return !s.endsWith(' '); }));
    };
    EXPECT_EQ(dashed(strokes("solid")), 0);
    gScaleStyle[0] = 2;  // dashed
    gScaleStyle[1] = 3;  // dotted
    EXPECT_GE(dashed(strokes("dashed")), 2);
    // On paper a line is five times its width in printer dots, ten of them for width 2:
    // the screen's dots of 3 and gaps of 3 as wide as the line.
    gScaleWidth[1] = 2;
    gPointStyle[1] = 2;  // dashed
    gPointWidth[1] = 2;
    const QStringList wide = strokes("wide");
    EXPECT_GE(wide.count("10 30,30"), 2) << wide.join(" | ").toStdString();   // circle, sample
    EXPECT_GE(wide.count("10 180,60"), 2) << wide.join(" | ").toStdString();  // vectors, sample
}

// --- The preview is the paper ------------------------------------------------------------------

// The preview of each view has as many pages as the PDF, each with the same words,
// for a list that fits the first page and for one that goes on over others.
TEST_F(Paper, ThePreviewShowsThePagesThePaperGets) {
    if (!hasTool("pdftotext") || !hasTool("pdfinfo")) GTEST_SKIP() << "poppler-utils not installed";
    runs(150);
    start();
    const struct {
        const char* window;
        state::Sheet sheet;
    } kViews[] = {{"mnuViewDiagram", state::Sheet::Diagram},
                  {"mnuViewGraphik", state::Sheet::Graphik},
                  {"mnuViewLine", state::Sheet::ShaftLine}};
    for (int orientation : {forms::vbPRORPortrait, forms::vbPRORLandscape}) {
        forms::setPrinterOrientation(orientation);
        for (const auto& v : kViews) {
            const QString pdf = dir_.file("paper.pdf");
            forms::setPrinterOutputFile(pdf);
            printFrom(v.window);
            const std::vector<QString> paper = pdfPageLetters(pdf);
            frmViewPrint* w = preview(v.sheet);
            const QString what = QString("%1, orientation %2").arg(v.window).arg(orientation);
            ASSERT_EQ(w->PageCount(), pdfPages(pdf)) << what.toStdString();
            ASSERT_EQ(static_cast<int>(paper.size()), w->PageCount()) << what.toStdString();
            for (int n = 0; n < w->PageCount(); ++n)
                EXPECT_EQ(letters(w->PageTexts()[static_cast<size_t>(n)].join(QString())),
                          paper[static_cast<size_t>(n)])
                    << what.toStdString() << " page " << n + 1;
            // Turning the pages: the sheet shows each in turn.
            if (w->PageCount() > 1) {
                w->Button("PageNext")->trigger();
                EXPECT_EQ(w->CurrentPage(), 1);
                EXPECT_EQ(w->pctList->surface().Image(),
                          w->Pages()[1].convertToFormat(QImage::Format_RGB32));
                w->Button("PagePrevious")->trigger();
                EXPECT_EQ(w->CurrentPage(), 0);
            }
        }
    }
}

}  // namespace
