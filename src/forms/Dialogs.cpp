/*
 * Passes each dialog request to the object that interaction() returns and hands its answer back.
 * The file dialogs share one request builder, which converts the old filter through qtFilter and
 * patternList on the way. ShowPrinter changes the shared printer before asking, so it has to undo
 * that on a refusal. The only state kept between calls is the installed translator.
 */
#include "forms/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QPrinter>
#include <QTranslator>
#include <QUrl>
#include <memory>

#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "forms/UserInteraction.h"

namespace forms {

namespace {

// Trims each pattern and drops the empty ones: "*.bmp; *.*;" gives "*.bmp *". When nothing is left
// the result is "*", so the brackets in the filter are not empty.
QString patternList(const QString& oldPatterns) {
    QStringList patterns;
    for (const QString& part : oldPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        patterns.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return patterns.isEmpty() ? QStringLiteral("*") : patterns.join(QLatin1Char(' '));
}

FileRequest fileRequest(const QString& title, const QString& filter, const QString& folder,
                        const QString& fileName) {
    FileRequest request;
    request.title = title;
    request.filter = qtFilter(filter);
    request.folder = folder;
    request.fileName = fileName;
    return request;
}

}  // namespace

// Takes the parts in pairs, description then patterns: "A|*.a;*.b|B" gives "A (*.a *.b);;B (*)".
// An empty description is replaced by its patterns.
QString qtFilter(const QString& oldFilter) {
    const QStringList parts = oldFilter.split(QLatin1Char('|'));
    if (oldFilter.trimmed().isEmpty()) return {};
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString patterns = patternList(i + 1 < parts.size() ? parts[i + 1] : QString());
        QString description = parts[i].trimmed();
        if (description.isEmpty()) description = patterns;
        // Both values go in with one arg call, so a "%2" inside a description stays plain text.
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters.join(QLatin1String(";;"));
}

QString ShowOpen(const QString& title, const QString& filter, const QString& initialFolder,
                 const QString& fileName) {
    return interaction().openFile(fileRequest(title, filter, initialFolder, fileName));
}

QString ShowSave(const QString& title, const QString& filter, const QString& initialFolder,
                 const QString& fileName) {
    return interaction().saveFile(fileRequest(title, filter, initialFolder, fileName));
}

std::optional<int32_t> ShowColor(int32_t initialColor) {
    return interaction().chooseColor(initialColor);
}

bool ShowPrinter(std::optional<int> presetOrientation) {
    if (!hasPrinter()) return false;
    // Read before the preset, which goes straight into the shared printer so that the dialog opens
    // with it; afterwards the old orientation would be lost.
    const int before = printerOrientation();
    if (presetOrientation) setPrinterOrientation(*presetOrientation);
    if (interaction().printerDialog(printer())) return true;
    setPrinterOrientation(before);
    return false;
}

bool ShowHelp(const QString& helpFile) {
    const QFileInfo file(helpFile);
    // A folder of that name counts as not found too.
    if (helpFile.isEmpty() || !file.isFile()) {
        MsgBox(QStringLiteral("Файл справки не найден: ") + QDir::toNativeSeparators(helpFile),
               vbExclamation, QStringLiteral("Справка"));
        return false;
    }
    if (interaction().openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) return true;
    // No program on this computer opens the file: the user must hear why nothing came up.
    MsgBox(QStringLiteral("Не удалось открыть файл справки: ") +
               QDir::toNativeSeparators(file.absoluteFilePath()) +
               QStringLiteral("\nНа компьютере нет программы для просмотра файлов этого типа."),
           vbExclamation, QStringLiteral("Справка"));
    return false;
}

bool installTranslations(QApplication& app) {
    // Owned by the application; the guard empties itself if the application goes.
    static QPointer<QTranslator> installed;
    if (installed) return true;
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!app.installTranslator(translator.get())) return false;
    // Released only once loading and installing have both succeeded: until then an early return
    // deletes the translator, which also detaches it from the application. From here on its parent
    // alone deletes it.
    installed = translator.release();
    return true;
}

}  // namespace forms
