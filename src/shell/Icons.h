#pragma once

// The program's pictures: its own icon and the pictures of its commands, drawn once as
// scalable pictures in the resources, so that they stay crisp at any screen scale.

#include <QIcon>
#include <QString>

namespace shell {

// The program's icon, carried by every window.
QIcon ProgramIcon();

// Our picture `name` (":/icons/<name>.svg"). Given a theme name, the desktop theme's
// picture of that standard command comes first and ours stands in where it has none.
QIcon ResourceIcon(const QString& name, const QString& themeName = {});

// The resource name of a toolbar key's picture and the theme name of the standard
// command it stands for (empty for our own commands); both empty for an unknown key.
struct CommandPicture {
    QString resource;
    QString theme;
};
CommandPicture PictureOfButton(const QString& key);

// The picture of a toolbar key (the theme's first for a standard command); null for an
// unknown key.
QIcon CommandIcon(const QString& key);
// The symbol of measurement direction 1…6.
QIcon DirectionIcon(int direction);

}  // namespace shell
