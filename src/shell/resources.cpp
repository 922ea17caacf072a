/*
 * Reads the compiled-in files under ":/vemaris/" and decodes icons and bitmaps from numbered
 * names: icon 128 reads icon128-16.png and icon128-32.png. A missing or undecodable file only
 * leaves its picture out.
 */
#include "shell/resources.h"

#include <QFile>

namespace vemaris::shell {

QByteArray LoadResourceBytes(const QString& name) {
    QFile f(QStringLiteral(":/vemaris/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QIcon LoadIconResource(int id) {
    QIcon icon;
    for (int size : {16, 32}) {
        QImage img;
        if (img.loadFromData(LoadResourceBytes(QStringLiteral("icon%1-%2.png").arg(id).arg(size)), "PNG"))
            icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

QImage LoadBitmapResource(int id) {
    QImage img;
    img.loadFromData(LoadResourceBytes(QStringLiteral("bitmap%1.bmp").arg(id)), "BMP");
    return img;
}

}  // namespace vemaris::shell
