#pragma once

// The shared common dialog of the old program: file open and save, colour, printer and
// help. Every one goes through the UserInteraction seam.

#include <QString>
#include <cstdint>
#include <optional>

class QApplication;

namespace forms {

// Converts an old filter ("Файлы диаграммы (*.mdb)|*.mdb|Все файлы (*.*)|*.*") to Qt's
// ("Файлы диаграммы (*.mdb) (*.mdb);;Все файлы (*.*) (*)"). Patterns joined by ";"
// become a blank-separated list; "*.*" means every file, as it did on the old system;
// a description without a pattern gets "*". The dialogs hide the appended list, so
// the person sees the old descriptions unchanged.
QString qtFilter(const QString& oldFilter);

// The open and save dialogs: old-form filter, first filter selected. Return the full
// path chosen, or "" on Cancel.
QString ShowOpen(const QString& title, const QString& filter, const QString& initialFolder,
                 const QString& fileName = {});
QString ShowSave(const QString& title, const QString& filter, const QString& initialFolder,
                 const QString& fileName = {});

// The colour dialog, starting at an &HBBGGRR colour; the chosen colour, or nullopt on
// Cancel.
std::optional<int32_t> ShowColor(int32_t initialColor);

// The printer dialog on the program's printer, optionally offering an orientation
// (1 portrait, 2 landscape). What is accepted becomes the program's printer setting; a
// cancel leaves the setting as it was, preset included. Without a printer nothing is
// shown and the result is false.
bool ShowPrinter(std::optional<int> presetOrientation = std::nullopt);

// Opens a help file in the desktop's viewer. A missing file is told in a message box;
// the result is whether a viewer was started.
bool ShowHelp(const QString& helpFile);

// Russian texts for Qt's own dialogs (file, colour, printer), from the system's Qt
// translations; false, and nothing changed, when they are not installed. Calling it
// again does nothing more.
bool installTranslations(QApplication& app);

}  // namespace forms
