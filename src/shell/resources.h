#pragma once
// The program's own resources (icons, bitmaps, the menu and toolbar templates), compiled in.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

namespace vemaris::shell {

// The bytes of resource file `name`; empty when there is none.
QByteArray LoadResourceBytes(const QString& name);
// Icon resource `id` with its 16 x 16 and 32 x 32 pictures; null when missing.
QIcon LoadIconResource(int id);
// Bitmap resource `id`; null when missing.
QImage LoadBitmapResource(int id);

}  // namespace vemaris::shell
