#pragma once
// Shared pieces of the settings sheet's offscreen tests: the application object, fake services,
// finding controls by id and rendering to PNG.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "controls/dialog_units.h"
#include "dialogs/japanese_ui.h"
#include "dialogs/sheet_services.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_messages.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_sound.h"
#include "../support/qt_app.h"

namespace vemaris::test {

// The application with the Japanese button labels and font substitutes the program installs.
inline QApplication& JapaneseApp() {
    static QApplication& app = []() -> QApplication& {
        QApplication& a = App();
        InstallJapaneseUi();
        return a;
    }();
    return app;
}

template <class T = QWidget>
T* Find(const QWidget* root, int id) {
    return root->findChild<T*>(QString::number(id));
}

struct FakeServices {
    platform::fake::FakeMessages messages;
    platform::fake::FakeDialogs dialogs;
    platform::fake::FakeShell shell;
    platform::fake::FakeFiles files;
    platform::fake::FakeScreen screen;
    platform::fake::FakeSound sound;
    std::vector<int> helpContexts;
    platform::fake::FakeClock clock;  // 2024-03-09 07:05:04, a Saturday

    SheetServices services() {
        SheetServices s;
        s.messages = &messages;
        s.dialogs = &dialogs;
        s.shell = &shell;
        s.files = &files;
        s.screen = &screen;
        s.sound = &sound;
        s.help = [this](int c) { helpContexts.push_back(c); };
        s.clock = &clock;
        return s;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : messages.shown) t.push_back(m.text);
        return t;
    }
};

// Writes the widget as it looks now to <build>/ui-renders/<name>.png.
inline bool RenderPng(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(VEMARIS_BIN_DIR "/../ui-renders");
    QDir().mkpath(dir);
    return w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// The text a control shows, if it shows one.
inline QString Caption(const QWidget* c) {
    if (auto* l = qobject_cast<const QLabel*>(c)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(c)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(c)) return g->title();
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
    if (auto* l = qobject_cast<const QComboBox*>(c)) return l->currentText();
    return {};
}

// Pixels of the area that stand out from its commonest colour: the ink of text drawn there,
// greyed text included.
inline int InkPixels(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect r = area & picture.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[picture.pixel(x, y)];
    if (counts.empty()) return 0;
    QRgb paper = counts.begin()->first;
    for (const auto& [colour, n] : counts)
        if (n > counts[paper]) paper = colour;
    int ink = 0;
    for (const auto& [colour, n] : counts)
        if (std::abs(qRed(colour) - qRed(paper)) + std::abs(qGreen(colour) - qGreen(paper)) +
                std::abs(qBlue(colour) - qBlue(paper)) > 60)
            ink += n;
    return ink;
}

// Renders the window or page to <build>/ui-renders/<name>.png and checks the picture: it has the
// given size, every visible control lies wholly inside it, and every control with a text shows
// that text (a few ink pixels per character within its rectangle; for a group box, its title
// strip).
inline void ExpectRendering(QWidget* w, const QString& name, QSize size) {
    ASSERT_TRUE(RenderPng(w, name));
    const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), size) << name.toStdString();
    int captioned = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisibleTo(w)) continue;
        QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        SCOPED_TRACE(name.toStdString() + ": control " + c->objectName().toStdString() + " (" +
                     c->metaObject()->className() + ") at " + std::to_string(r.x()) + "," +
                     std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()));
        EXPECT_TRUE(picture.rect().contains(r));
        const QString text = Caption(c).remove(u'&').simplified().remove(u' ');
        if (text.isEmpty()) continue;
        if (qobject_cast<QGroupBox*>(c)) r.setHeight(c->fontMetrics().height());
        EXPECT_GE(InkPixels(picture, r), 3 * text.size()) << text.toStdString();
        ++captioned;
    }
    EXPECT_GT(captioned, 0) << name.toStdString() << " shows no text at all";
}

// A page or dialog made from a template of `du` dialog units in the dialog font.
inline void ExpectRendering(QWidget* w, const QString& name, int duWidth, int duHeight) {
    ExpectRendering(w, name, DialogUnits(DialogFont()).size(duWidth, duHeight));
}

} // namespace vemaris::test
