#include "exchange/Export.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "dao/Recordset.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/WordDocument.h"
#include "forms/DataControl.h"
#include "forms/MsgBox.h"
#include "forms/WholeFile.h"
#include "forms/UserInteraction.h"
#include "print/frmViewPrint.h"
#include "shell/ChildWindow.h"
#include "shell/Links.h"
#include "state/State.h"
#include "state/TableDescriptions.h"

namespace exchange {

namespace {

const QString kTitle = QStringLiteral("Экспорт");

// The entries in the order the dialog offers them: the diagram (nullptr), then the tables.
const state::TableDescription* const kEntries[] = {
    nullptr,
    &state::kTableVectors,
    &state::kTablePrirar,
    &state::kTableMode,
    &state::kTableGruz,
    &state::kTableChuv,
    &state::kTableSpeed,
    &state::kTableLowFreq,
    &state::kTableHighFreq,
    &state::kTableCorelation,
};

QString entryText(const state::TableDescription* table) {
    return table ? table->caption : state::kViewDiagram.caption;
}

void tell(const QString& text) { forms::MsgBox(text, forms::vbExclamation, kTitle); }

// Writes the file by `write` and opens it; every failure is told with the path and
// the reason. A file not written whole is not left behind.
bool writeAndOpen(const QString& suffix, const std::function<bool(const QString&, QString&)>& write) {
    QString error;
    const QString path = NewExportFile(suffix, error);
    if (path.isEmpty()) {
        tell(QStringLiteral("Не удалось создать файл для экспорта:\r\n%1.").arg(error));
        return false;
    }
    bool written = false;
    try {
        written = write(path, error);
    } catch (const dao::Error&) {
        error = QStringLiteral("данные таблицы не прочитаны из базы данных");
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("не хватает памяти");
    } catch (const std::exception&) {
        error = QStringLiteral("внутренняя ошибка программы");
    }
    if (!written) {
        // The name was reserved empty for this export: nothing of it stays.
        QFile::remove(path);
        tell(forms::WriteFailureText(path, error));
        return false;
    }
    if (!forms::interaction().openUrl(QUrl::fromLocalFile(path))) {
        tell(QStringLiteral(
                 "Файл записан, но не открылся программой, назначенной для таких файлов:\r\n%1")
                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

}  // namespace

QString DiagramEntry() { return state::kViewDiagram.caption; }

const QList<ExportSource>& ExportEntries() {
    static const QList<ExportSource> list = [] {
        QList<ExportSource> l;
        for (const state::TableDescription* table : kEntries) l.append({table, entryText(table)});
        return l;
    }();
    return list;
}

QWidget* EntryWindow(const state::TableDescription* table) {
    if (!table || std::find(std::begin(kEntries), std::end(kEntries), table) == std::end(kEntries))
        return nullptr;
    const auto& open = shell::Links().TableWindow;
    return open ? open(*table) : nullptr;
}

TableData WindowTable(const QWidget& window) {
    TableData t;
    t.caption = window.windowTitle();
    const shell::ChildWindow* child = shell::AsChildWindow(&window);
    const forms::DataGrid* grid = child ? child->Grid() : nullptr;
    const forms::DataControl* data = child ? child->Data() : nullptr;
    const dao::Recordset* rows = data ? data->Recordset() : nullptr;
    if (!grid || !rows || data->RecordSource().isEmpty()) return t;
    return ReadTable(t.caption, *grid, *rows);
}

QList<QImage> DiagramPages() { return frmViewPrint::DiagramPagePictures(); }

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
        error = forms::WriteFailureReason(errno, folder);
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
            const QWidget* w = EntryWindow(e.table);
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
                for (const QImage& page : DiagramPages()) doc.Picture(page);
            } else if (const QWidget* w = EntryWindow(e.table)) {
                doc.WordBuildData(WindowTable(*w));
            }
        }
        return WriteDocx(doc, path, error);
    });
}

}  // namespace exchange
