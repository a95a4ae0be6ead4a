/*
 * Turns command keys and picture names into icons. CommandIcon looks a key up with PictureOfButton
 * and hands the names it gets to ResourceIcon, which loads the SVG from the resources and, given a
 * theme name, lets the desktop theme's picture go first. An unknown key travels through as empty
 * names and ends as a null icon.
 */
#include "shell/Icons.h"

#include <QFile>

namespace shell {

QIcon ProgramIcon() { return ResourceIcon(QStringLiteral("korvanta")); }

QIcon ResourceIcon(const QString& name, const QString& themeName) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    // The file is tested first so that a missing picture gives a null icon, which callers can
    // detect with isNull().
    const QIcon own = QFile::exists(path) ? QIcon(path) : QIcon();
    return themeName.isEmpty() ? own : QIcon::fromTheme(themeName, own);
}

CommandPicture PictureOfButton(const QString& key) {
    struct Entry {
        const char* key;
        const char* resource;
        const char* theme;
    };
    // The theme's names are those of the freedesktop icon naming rules, for the
    // standard commands only: the rest are this program's own.
    static const Entry entries[] = {
        {"List", "list", nullptr},
        {"Remark", "remark", nullptr},
        {"Export", "export", nullptr},
        {"Open", "open", "document-open"},
        {"PrintView", "print-preview", "document-print-preview"},
        {"Print", "print", "document-print"},
        {"Filter", "filter", nullptr},
        {"Cut", "cut", "edit-cut"},
        {"Copy", "copy", "edit-copy"},
        {"Paste", "paste", "edit-paste"},
        {"Vector", "layer-vector", nullptr},
        {"Prirar", "layer-increment", nullptr},
        {"Mode", "layer-regime", nullptr},
        {"Value", "layer-value", nullptr},
        {"Scale", "limit-circles", nullptr},
        {"FullScreen", "fullscreen", "view-fullscreen"},
        {"ViewTableVectors", "table-vectors", nullptr},
        {"ViewTableMode", "table-regimes", nullptr},
        {"ViewTablePrirar", "table-increments", nullptr},
        {"ViewTableGruz", "table-weights", nullptr},
        {"ViewTableChuv", "table-sensitivity", nullptr},
        {"ViewTableSpeed", "table-velocity", nullptr},
        {"ViewTableLowFreq", "table-low", nullptr},
        {"ViewTableHighFreq", "table-high", nullptr},
        {"TableCorelation", "table-correlation", nullptr},
        {"ViewDiagram", "diagram", nullptr},
        {"ViewLine", "shaft-line", nullptr},
        {"ViewGraphik", "chart", nullptr},
        {"ViewPicture", "unit-scheme", nullptr},
        {"ViewColorVector", "vector-style", nullptr},
        {"ViewMode", "regimes-shown", nullptr},
        {"ViewPrognoz", "balancing", nullptr},
        {"WinCascad", "windows-cascade", nullptr},
        {"WinHorizont", "windows-tile-horizontal", nullptr},
        {"WinVertikal", "windows-tile-vertical", nullptr},
        {"WinClose", "windows-close", nullptr},
        {"Help", "help", "help-contents"},
    };
    // The match is exact and case-sensitive. "Open" gives "open" with "document-open"; "List"
    // gives "list" with an empty theme name, because its null theme pointer becomes an empty
    // QString, and that makes ResourceIcon skip the theme.
    for (const Entry& e : entries)
        if (key == QLatin1String(e.key))
            return {QString::fromLatin1(e.resource),
                    e.theme ? QString::fromLatin1(e.theme) : QString()};
    return {};
}

QIcon CommandIcon(const QString& key) {
    const CommandPicture p = PictureOfButton(key);
    // An empty resource name marks an unknown key, so no lookup of a nameless file is tried.
    return p.resource.isEmpty() ? QIcon() : ResourceIcon(p.resource, p.theme);
}

QIcon DirectionIcon(int direction) {
    // A direction out of range is clamped, not refused: 0 shows the symbol of 1, and 9 that of 6.
    return ResourceIcon(QStringLiteral("direction-%1").arg(qBound(1, direction, 6)));
}

}  // namespace shell
