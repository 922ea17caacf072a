/*
 * Installs the font substitutes on every call, then loads Qt's Japanese qtbase translation only
 * once. A failed load keeps the static pointer null, so a later call tries again.
 */
#include "dialogs/japanese_ui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "controls/dialog_units.h"

namespace vemaris {

bool InstallJapaneseUi() {
    InstallFontSubstitutes();
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

} // namespace vemaris
