// Every report and printed view of a realistic job (long names, values in the
// thousands, 30 to 300 runs) printed to PDF and read back word by word: no two words
// overlap, the run numbers of the diagram included, none prints under 6 pt, none
// leaves the page.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "PrintFixture.h"
#include "ReportSupport.h"
#include "dao/Vb.h"
#include "forms/Printer.h"
#include "frame/JobListSupport.h"
#include "print/DirectPrint.h"
#include "print/PrintDispatch.h"
#include "print/ReportEngine.h"
#include "print/Reports.h"
#include "print/frmViewPrint.h"
#include "support/TestSupport.h"
#include "tables/TablesFixture.h"
#include "views/ViewCommands.h"

namespace {

using namespace print;

struct Word {
    QRectF box;
    QString text;
};
struct Page {
    QSizeF size;
    std::vector<Word> words;
};

// The words of every page with their boxes in points, by pdftotext -bbox.
std::vector<Page> wordBoxes(const QString& pdf) {
    std::vector<Page> pages;
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (exe.isEmpty()) return pages;
    QProcess p;
    p.start(exe, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    for (const QString& line : xml.split(u'\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (const auto w = word.match(line); w.hasMatch() && !pages.empty()) {
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            pages.back().words.push_back(
                {QRectF(QPointF(x0, y0),
                        QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())),
                 w.captured(5)});
        }
    }
    return pages;
}

// A word's box is its font's ascent and descent: 1.117 of its size in the sans face.
constexpr double kBoxPerPoint = 1.117;
// 6 pt, less what the PDF's rounding of sizes and boxes takes.
constexpr double kMinPointsForTest = 5.95;

// Every fault a reader would see on the pages of `pdf`, one line each.
QStringList unreadable(const QString& pdf, const QString& what) {
    // KORVANTA_KEEP_PAGES names a folder that keeps the files, to look at the pages.
    if (const QString keep = qEnvironmentVariable("KORVANTA_KEEP_PAGES"); !keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QString(what).replace(' ', '-') + ".pdf"));
    QStringList faults;
    const std::vector<Page> pages = wordBoxes(pdf);
    if (pages.empty()) faults << what + ": no pages";
    for (size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        const QString where = QStringLiteral("%1 p.%2: ").arg(what).arg(p + 1);
        const QRectF sheet(QPointF(0, 0), page.size);
        for (size_t i = 0; i < page.words.size(); ++i) {
            const Word& a = page.words[i];
            if (a.box.height() / kBoxPerPoint < kMinPointsForTest)
                faults << where + QStringLiteral("\"%1\" at %2 pt")
                                      .arg(a.text)
                                      .arg(a.box.height() / kBoxPerPoint, 0, 'f', 1);
            if (!sheet.contains(a.box))
                faults << where + QStringLiteral("\"%1\" off the page").arg(a.text);
            for (size_t j = i + 1; j < page.words.size(); ++j) {
                const Word& b = page.words[j];
                const QRectF both = a.box & b.box;
                // A word's box holds its face's whole ascent and descent: the boxes of
                // close lines may cross a little where no letters meet.
                if (both.width() <= 0.3 ||
                    both.height() <= 0.15 * std::min(a.box.height(), b.box.height()))
                    continue;
                faults << where +
                              QStringLiteral("\"%1\" over \"%2\"").arg(a.text, page.words[j].text);
            }
        }
    }
    return faults;
}

}  // namespace

namespace {

// --- The nine reports --------------------------------------------------------------------

// Realistic rows for whatever fields a design shows: long names, values in thousands.
ReportData realisticRows(const ReportDesign& d, int count) {
    ReportData data;
    QStringList fields;
    for (const ReportControl& c : d.detail.controls)
        if (c.kind == ControlKind::TextBox && !fields.contains(c.dataField)) fields << c.dataField;
    static const QStringList kTexts = {
        "Костромская ГРЭС",
        "ТГ-3 (турбогенератор третьей очереди)",
        "К-300-240-2 ЛМЗ",
        "Балансировка после капитального ремонта ротора высокого давления",
        "Константинопольский Александр Владимирович",
        "Номинальная нагрузка 300 МВт, вакуум ухудшен"};
    for (const QString& f : fields) {
        data.fields << f;
        static const QRegularExpression number(R"(^([AFP]\d|Param\d+|N|M|Massa|A|F)$)");
        const bool text = !number.match(f).hasMatch();
        data.types.push_back(text ? dao::FieldType::Text : dao::FieldType::Double);
    }
    for (int r = 0; r < count; ++r) {
        std::vector<QVariant> row;
        for (int i = 0; i < data.fields.size(); ++i) {
            const QString& f = data.fields[i];
            if (data.types[static_cast<size_t>(i)] == dao::FieldType::Text)
                row.push_back(f.startsWith("Name")
                                  ? QString("Подшипник генератора №%1").arg(r % 8 + 1)
                                  : kTexts[(r + i) % kTexts.size()]);
            else if (f == "N" || f == "M")
                row.push_back(r + 1 + (f == "M" ? 12 : 0));
            else if (f.startsWith('F'))
                row.push_back((r * 37 + i * 11) % 360);
            else
                row.push_back(std::vector<double>{248.28, 1143.39, 536.01, 2750.4,
                                                  9.5}[static_cast<size_t>((r + i) % 5)]);
        }
        data.rows.push_back(std::move(row));
    }
    return data;
}

// Eight names of 50 characters, each told by its number.
QString fiftyCharacterName(int i) {
    return QString("Подшипник №%1 опорно-упорный, переднего конца ЦВД-%1").arg(i);
}

// Point names of two parts, "Подшипник №1 / передний ЦВД", the last one long.
QString longPointName(int i) {
    return i == 8 ? QStringLiteral("Подшипник №8 / возбудитель генератора")
                  : QString("Подшипник №%1 / передний ЦВД").arg(i);
}

ReportContext realisticContext(int orientation, unsigned shown = 0xFF) {
    ReportContext c = pointContext(shown, orientation);
    c.remark = "Балансировка ротора генератора после капитального ремонта, пуск после ремонта";
    c.directionName = "Неопределенное";
    for (int i = 1; i <= 8; ++i) c.pointName[i] = longPointName(i);
    return c;
}

TEST(PrintedPages, EveryReportReadsWordByWord) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QTemporaryDir dir;
    QStringList faults;
    // Every point shown, and none: the header stays what it is either way.
    for (const unsigned shown : {0xFFu, 0u}) {
        for (const char* name : {"rptVectors", "rptPrirar", "rptChuv", "rptGruz", "rptTable",
                                 "rptMode", "rptCorelation", "rptChuvAll", "rptPrirarMax"}) {
            for (int orientation : {forms::vbPRORPortrait, forms::vbPRORLandscape}) {
                const ReportDesign d =
                    BuildReport(name, realisticContext(orientation, shown), CorelationTitle(2));
                const QString file =
                    dir.filePath(QString("%1-%2-%3.pdf").arg(name).arg(orientation).arg(shown));
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
                printer.setPageSize(QPageSize(QPageSize::A4));
                printer.setPageOrientation(orientation == forms::vbPRORPortrait
                                               ? QPageLayout::Portrait
                                               : QPageLayout::Landscape);
                QString error;
                ASSERT_TRUE(PrintPages(d, realisticRows(d, 100), printer, &error))
                    << error.toStdString();
                const QString what = QString("%1 %2%3").arg(
                    name, orientation == 1 ? "portrait" : "landscape", shown ? "" : " no points");
                faults << unreadable(file, what);
                // A landscape design on a portrait printer (the offer declined) goes on
                // pages turned for it.
                if (IsLandscapeReport(name))
                    for (const Page& page : wordBoxes(file))
                        if (page.size.width() < page.size.height())
                            faults << what + ": a landscape design on an upright page";
                // The header keeps the date of printing whole on the first page.
                const QString first = pdfText(file).section(QChar(0x0C), 0, 0).simplified();
                if (!first.contains(vb::LongDateText(QDate::currentDate()).simplified()))
                    faults << what + ": the date of printing is not whole";
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 40).join('\n').toStdString() << "\n("
                                  << faults.size() << " faults)";
}

// --- The printed views -------------------------------------------------------------------

class PrintedViews : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        prepare(
            "UPDATE Config SET Visible1=1, Visible2=1, Visible3=1, Visible4=1, Visible5=1, "
            "Visible6=1, Visible7=1, Visible8=1, Remark='Балансировка ротора генератора после "
            "капитального ремонта, пуск после ремонта' WHERE Key=?",
            {key_});
        for (int i = 1; i <= 8; ++i)
            prepare(QString("UPDATE Config SET Name%1=? WHERE Key=?").arg(i),
                    {fiftyCharacterName(i), key_});
        // A header of long names, the remark of 140 characters.
        prepare("UPDATE Stancia SET Name=? WHERE Code=(SELECT Stancia FROM Config WHERE Key=?)",
                {QString("Конаковская ГРЭС имени пятидесятилетия Великого Октября (филиал ПАО)"),
                 key_});
        prepare("UPDATE Config SET Remark=? WHERE Key=?",
                {QString("Пуск №3: пробные грузы в плоскостях ЦВД и ЦСД, повторные замеры после "
                         "прогрева, нагрузка от 50 до 300 МВт, вакуум ухудшен до 90 кПа, ротор НД"),
                 key_});
        // All five limit circles, the fourth a dotted one of width 2.
        const char* circles[] = {"Норма", "Допустимо", "Предупредительная уставка вибрации",
                                 "Останов", "Авария"};
        for (int c = 1; c <= 5; ++c)
            prepare(QString("UPDATE Config SET ScaleName%1=?, ScaleValue%1=?, ScaleView%1=1, "
                            "ScaleWidth%1=?, ScaleStyle%1=?, ScaleColor%1=? WHERE Key=?")
                        .arg(c),
                    {QString::fromUtf8(circles[c - 1]), c * 15, c == 4 ? 2 : 1, c == 4 ? 3 : 1,
                     0x0000FF * (c % 2), key_});
        // Bearing spans, so that the shaft line has a plot under its heading.
        prepare(
            "UPDATE Type SET L1=1200, L2=3400, L3=2500, L4=4100, L5=3000, L6=2600, L7=1800, PZ=2 "
            "WHERE Code=(SELECT Type FROM Config WHERE Key=?)",
            {key_});
    }
    void runs(int count) {
        for (int n = 1; n <= count; ++n) {
            QString sql = "INSERT INTO Vectors (N, View, Direction, Key";
            QString values = "VALUES (?, 1, 1, ?";
            dao::Params params{n, key_};
            for (int p = 1; p <= 8; ++p) {
                sql += QString(", A%1, F%1").arg(p);
                values += ", ?, ?";
                params.push_back(40.0 + (n * 7 + p * 13) % 60);
                params.push_back((n * 23 + p * 41) % 360);
            }
            prepare(sql + ") " + values + ")", params);
            prepare(
                "INSERT INTO Mode (N, Mode, Param1, Key) VALUES (?, ?, 1143.39, ?)",
                {n, QString("Нагрузка %1 МВт, вакуум %2 кПа").arg(n * 10).arg(90 + n % 7), key_});
        }
    }
};

class PrintedViewsOfRuns : public PrintedViews, public ::testing::WithParamInterface<int> {};

// 8 and 30 runs: the list beside the drawing; 100 and 300: it goes on over following pages.
INSTANTIATE_TEST_SUITE_P(Runs, PrintedViewsOfRuns, ::testing::Values(8, 30, 100, 300));

TEST_P(PrintedViewsOfRuns, DiagramShaftLineAndChartReadWordByWord) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    runs(GetParam());
    start();
    QStringList faults;
    const QString pdf = dir_.file("print.pdf");
    const struct {
        const char* what;
        const char* window;
        void (*print)();
        int shaft;  // the shaft's layout: 0 upright, 1 lying
    } kViews[] = {{"diagram", "mnuViewDiagram", print::PrintDiagram, 0},
                  {"shaft line", "mnuViewLine", print::PrintShaftLine, 0},
                  {"lying shaft line", "mnuViewLine", print::PrintShaftLine, 1},
                  {"chart", "mnuViewGraphik", print::PrintGraphik, 0}};
    for (const auto& v : kViews) {
        gDB->Execute("UPDATE Type SET Direction=? WHERE Code=(SELECT Type FROM Config WHERE Key=?)",
                     {v.shaft, key_});
        main_->findChild<QAction*>(v.window)->trigger();
        QApplication::processEvents();
        for (int orientation : {forms::vbPRORPortrait, forms::vbPRORLandscape}) {
            forms::setPrinterOrientation(orientation);
            QFile::remove(pdf);
            v.print();
            const QString what = QString("%1 %2 %3")
                                     .arg(v.what)
                                     .arg(orientation == 1 ? "portrait" : "landscape")
                                     .arg(GetParam());
            faults << unreadable(pdf, what);
            // Nothing written over a limit circle's sample in the legend (a degree label
            // of the ring, a run number): the room left of each circle's name.
            if (v.print == print::PrintDiagram) {
                const std::vector<Page> pages = wordBoxes(pdf);
                const std::vector<Word>& words =
                    pages.empty() ? std::vector<Word>() : pages[0].words;
                for (const Word& name : words) {
                    if (!QStringList{"Норма", "Допустимо", "Предупредительная", "Останов", "Авария"}
                             .contains(name.text))
                        continue;
                    const double h = name.box.height();
                    const QRectF sample(name.box.left() - 1.6 * h, name.box.top(), 1.6 * h, h);
                    for (const Word& other : words)
                        if ((other.box & sample).width() > 0.3 &&
                            (other.box & sample).height() > 0.15 * h)
                            faults << what + QString(": \"%1\" over the sample of \"%2\"")
                                                 .arg(other.text, name.text);
                }
            }
            // Every point's name whole on paper, and the diagram's in the preview's
            // pictures of its pages too.
            const QString paper =
                testsupport::runTool("pdftotext", {"-raw", pdf, "-"}).simplified();
            for (int i = 1; i <= 8; ++i)
                if (!paper.contains(fiftyCharacterName(i)))
                    faults << what + QString(": point %1 not on paper").arg(i);
            // Names wrap, none is cut: the header's station and remark included.
            if (paper.contains(QChar(0x2026))) faults << what + ": a text cut with \"…\"";
            if (v.print == print::PrintDiagram) {
                QString sheet;
                {
                    gPrinted = {state::Sheet::Diagram, nullptr};
                    frmViewPrint preview;
                    preview.resize(900, 700);
                    preview.show();
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
                    for (const QStringList& page : preview.PageTexts())
                        sheet += page.join(' ') + ' ';
                }
                sheet = sheet.simplified();
                for (int i = 1; i <= 8; ++i)
                    if (!sheet.contains(fiftyCharacterName(i)))
                        faults << what + QString(": point %1 not in the preview").arg(i);
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 40).join('\n').toStdString() << "\n("
                                  << faults.size() << " faults)";
}

}  // namespace
