#include "exchange/Export.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <functional>
#include <memory>

#include "dao/Recordset.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/WordDocument.h"
#include "forms/MsgBox.h"
#include "forms/UserInteraction.h"
#include "print/frmViewPrint.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "state/State.h"
#include "state/TableDescriptions.h"
#include "tables/frmTableChuv.h"
#include "tables/frmTableCorelation.h"
#include "tables/frmTableGruz.h"
#include "tables/frmTableHighFreq.h"
#include "tables/frmTableLowFreq.h"
#include "tables/frmTableMode.h"
#include "tables/frmTablePrirar.h"
#include "tables/frmTableSpeed.h"
#include "tables/frmTableVectors.h"

namespace exchange {

namespace {

const QString kTitle = QStringLiteral("Экспорт");

template <class W>
tables::TableWindow* windowOf() {
    if (W* open = forms::existing<W>()) return open;
    return shell::ShowChild<W>();
}

// The entries in the order the dialog offers them: the diagram, then the tables.
struct Entry {
    const state::TableDescription* table;  // nullptr for the diagram
    tables::TableWindow* (*window)();
};

const Entry kEntries[] = {
    {nullptr, nullptr},
    {&state::kTableVectors, &windowOf<frmTableVectors>},
    {&state::kTablePrirar, &windowOf<frmTablePrirar>},
    {&state::kTableMode, &windowOf<frmTableMode>},
    {&state::kTableGruz, &windowOf<frmTableGruz>},
    {&state::kTableChuv, &windowOf<frmTableChuv>},
    {&state::kTableSpeed, &windowOf<frmTableSpeed>},
    {&state::kTableLowFreq, &windowOf<frmTableLowFreq>},
    {&state::kTableHighFreq, &windowOf<frmTableHighFreq>},
    {&state::kTableCorelation, &windowOf<frmTableCorelation>},
};

QString entryText(const Entry& e) {
    return e.table ? e.table->caption : state::kViewDiagram.caption;
}

void tell(const QString& text) { forms::MsgBox(text, forms::vbExclamation, kTitle); }

// Writes the file by `write` and opens it; every failure is told with the path.
bool writeAndOpen(const QString& suffix, const std::function<bool(const QString&, QString&)>& write) {
    QString error;
    const QString path = NewExportFile(suffix, error);
    if (path.isEmpty()) {
        tell(QStringLiteral("Не удалось создать файл для экспорта:\r\n%1").arg(error));
        return false;
    }
    const QString shown = QDir::toNativeSeparators(path);
    bool written = false;
    try {
        written = write(path, error);
    } catch (const dao::Error& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (!written) {
        tell(QStringLiteral("Не удалось записать файл\r\n%1\r\n(%2)").arg(shown, error));
        return false;
    }
    if (!forms::interaction().openUrl(QUrl::fromLocalFile(path))) {
        tell(QStringLiteral("Файл записан, но не открылся программой, назначенной для таких файлов:\r\n%1")
                 .arg(shown));
        return false;
    }
    return true;
}

}  // namespace

QString DiagramEntry() { return state::kViewDiagram.caption; }

const QList<ExportSource>& ExportEntries() {
    static const QList<ExportSource> list = [] {
        QList<ExportSource> l;
        for (const Entry& e : kEntries) l.append({e.table, entryText(e)});
        return l;
    }();
    return list;
}

tables::TableWindow* EntryWindow(const state::TableDescription* table) {
    for (const Entry& e : kEntries)
        if (e.window && e.table == table) return e.window();
    return nullptr;
}

TableData WindowTable(const tables::TableWindow& window) {
    const dao::Recordset* rows = window.datData->Recordset();
    if (!rows || window.datData->RecordSource().isEmpty()) {
        TableData empty;
        empty.caption = window.windowTitle();
        return empty;
    }
    return ReadTable(window.windowTitle(), *window.dbGrid, *rows);
}

QImage DiagramPage() { return frmViewPrint::DiagramPagePicture(); }

QString PrivateTempParent() {
    // Qt makes a TMPDIR naming no folder an empty path, and a folder under "" is one
    // at the root of the file system.
    QStringList candidates = {QDir::tempPath(), qEnvironmentVariable("TMPDIR")};
    candidates << QStringLiteral("/tmp") << QStringLiteral("/var/tmp");
    for (const QString& c : candidates) {
        if (c.isEmpty()) continue;
        const QFileInfo fi(c);
        const QString canonical = fi.canonicalFilePath();
        if (fi.isDir() && fi.isWritable() && !canonical.isEmpty() && canonical != QDir::rootPath())
            return canonical;
    }
    return {};
}

QString ExportFolder() {
    // Made once per run, readable by the user alone; it stays after the program ends,
    // since the office program may still have the file open.
    static std::unique_ptr<QTemporaryDir> folder;
    // Made again when it went meanwhile (a clean-up of the temporary files).
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir()) {
        const QString parent = PrivateTempParent();
        if (parent.isEmpty()) return {};
        folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/korvanta-export-XXXXXX"));
        folder->setAutoRemove(false);
        if (!folder->isValid()) return {};
    }
    return folder->path();
}

QString NewExportFile(const QString& suffix, QString& error) {
    const QString folder = ExportFolder();
    // Never the shared temporary folder itself: without a private one there is no export.
    if (folder.isEmpty()) {
        const QString parent = PrivateTempParent();
        error = parent.isEmpty()
                    ? QStringLiteral("нет временной папки, в которой можно создать файл")
                    : QStringLiteral("папка для экспорта не создана в %1").arg(QDir::toNativeSeparators(parent));
        return {};
    }
    QTemporaryFile file(folder + QStringLiteral("/Экспорт-XXXXXX.") + suffix);
    file.setAutoRemove(false);
    if (!file.open()) {
        error = QDir::toNativeSeparators(folder) + QStringLiteral(": ") + file.errorString();
        return {};
    }
    file.close();
    return file.fileName();
}

bool ExportToExcel(const QList<ExportEntry>& entries) {
    return writeAndOpen(QStringLiteral("xlsx"), [&](const QString& path, QString& error) {
        const SheetTitles titles = CurrentSheetTitles();
        std::vector<SheetPlan> sheets;
        for (const ExportEntry& e : entries) {
            if (!e.table) continue;
            tables::TableWindow* w = EntryWindow(e.table);
            if (!w) continue;
            if (auto plan = ExcelBuildData(WindowTable(*w), e.landscape, titles))
                sheets.push_back(std::move(*plan));
        }
        return WriteWorkbook(WorkbookOrder(std::move(sheets)), path, error);
    });
}

bool ExportToWord(const QList<ExportEntry>& entries) {
    return writeAndOpen(QStringLiteral("docx"), [&](const QString& path, QString& error) {
        const SheetTitles titles = CurrentSheetTitles();
        WordDocument doc;
        for (int i = 0; i < entries.size(); ++i) {
            const ExportEntry& e = entries[i];
            doc.PageOrientation(e.landscape);
            if (i == 0) doc.Heading(titles.company, titles.remark, titles.direction);
            if (!e.table) {
                gPrinted = {state::Sheet::Diagram, nullptr};
                // The user sees the page first and may print it; what goes into the
                // document is the page made afresh, without the user's zoom.
                frmViewPrint::ShowModal(
                    QApplication::activeModalWidget(),
                    QStringLiteral("Экспорт в Word продолжится после закрытия этого окна"));
                doc.Picture(DiagramPage());
            } else if (tables::TableWindow* w = EntryWindow(e.table)) {
                doc.WordBuildData(WindowTable(*w));
            }
        }
        return WriteDocx(doc, path, error);
    });
}

}  // namespace exchange
