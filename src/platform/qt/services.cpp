// GIO first: its structs have a member named "signals", which Qt defines as a keyword.
#include <gio/gio.h>

#include "platform/qt/services.h"
#include "platform/qt/qt_widgets.h"

#include <canberra.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "fsys/file_write.h"
#include "fsys/folders.h"
#include "fsys/user_folders.h"

namespace vemaris::platform::qt {

namespace {
// Turns a local path into a file URI and hands it to the default application; any GError is freed
// and only the success flag is returned.
bool launchUriOf(const std::string& path) {
    GFile* f = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(f);
    g_object_unref(f);
    GError* err = nullptr;
    const gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &err);
    g_free(uri);
    if (err) g_error_free(err);
    return ok;
}

bool makeFolders(const std::string& dir) {
    return fsys::MakeFolderTree(dir, fsys::kPrivateFolderMode);
}
} // namespace

// ---- shell

bool GioShell::openFile(const std::string& path) { return !path.empty() && launchUriOf(path); }

bool GioShell::openFolder(const std::string& path) { return !path.empty() && launchUriOf(path); }

bool GioShell::startProgram(const std::vector<std::string>& argv) {
    // An empty program name is refused. The char pointers point into `argv`'s strings, which
    // outlive the call, and the null pointer at the end terminates the list as g_spawn_async
    // requires.
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    GError* err = nullptr;
    // Without DO_NOT_REAP_CHILD glib detaches the child; no shell ever sees the arguments.
    const gboolean ok = g_spawn_async(nullptr, args.data(), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
                                      nullptr, nullptr, nullptr, &err);
    if (err) g_error_free(err);
    return ok;
}

bool GioShell::associatedApp(const std::string& file, AssociatedApp& app) {
    gboolean uncertain = FALSE;
    // The type is guessed from the file name alone, since no data is passed, so the file need not
    // exist.
    char* type = g_content_type_guess(file.c_str(), nullptr, 0, &uncertain);
    if (!type) return false;
    GAppInfo* info = g_app_info_get_default_for_type(type, FALSE);
    g_free(type);
    if (!info) return false;
    const char* exe = g_app_info_get_executable(info);
    std::string name = exe ? exe : "";
    // When there is no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
    // stays. Example: "/usr/bin/foo.bin" becomes "foo.bin", then "foo", then "FOO".
    name = name.substr(name.find_last_of('/') + 1);
    // `dot > 0` keeps a name that starts with a dot, such as ".app", whole.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string icon;
    // The icon is the first themed name when there is one, else the GIcon's serialised string.
    if (GIcon* gi = g_app_info_get_icon(info)) {
        if (G_IS_THEMED_ICON(gi)) {
            const char* const* names = g_themed_icon_get_names(G_THEMED_ICON(gi));
            if (names && names[0]) icon = names[0];
        } else if (char* str = g_icon_to_string(gi)) {
            icon = str;
            g_free(str);
        }
    }
    g_object_unref(info);
    app = {name, icon};
    // An application without an executable gives false even though its icon may be filled in.
    return !name.empty();
}

std::string GioShell::autostartFolder() {
    const std::string config = fsys::ConfigHome();
    return config.empty() ? std::string() : config + "/autostart/";
}

// Example: a"b%c is first quoted as "a\"b%%c", and then its backslash is doubled, so the file
// holds "a\\"b%%c".
std::string GioShell::desktopExecQuote(const std::string& arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';  // field codes
        quoted += c;
    }
    quoted += '"';
    // The value itself is a desktop-entry string, where a backslash is escaped once more.
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool GioShell::writeAutostart(const std::string& name, const std::string& executable) {
    const std::string dir = autostartFolder();
    // The folder is created with private permissions before the entry is written through
    // ReplaceFile.
    if (dir.empty() || !makeFolders(dir)) return false;
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + name +
                             "\nExec=" + desktopExecQuote(executable) + "\n";
    return fsys::ReplaceFile(dir + name + ".desktop", text);
}

bool GioShell::removeAutostart(const std::string& name) {
    const std::string dir = autostartFolder();
    // unlink fails on a missing entry, so removing an absent entry returns false.
    return !dir.empty() && ::unlink((dir + name + ".desktop").c_str()) == 0;
}

bool GioShell::autostartExists(const std::string& name) {
    struct stat st {};
    return ::stat((autostartFolder() + name + ".desktop").c_str(), &st) == 0;
}

// ---- help

bool GioHelp::open(const std::string& page) {
    const std::string path = folder_ + "/" + page;
    struct stat st {};
    // Only a regular file is opened; a missing page or a directory returns false and launches
    // nothing.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return launchUriOf(path);
}

bool GioHelp::showContext(int context) {
    // A negative context is refused; context 42 opens "42.html" in the help folder.
    return context >= 0 && open(std::to_string(context) + ".html");
}

bool GioHelp::showIndex() { return open("index.html"); }

// ---- sound

namespace {
// Canberra cancels by id, so a distinct id lets a playing file be stopped without touching the
// bell.
constexpr std::uint32_t kFileSound = 1;
constexpr std::uint32_t kBell = 2;
} // namespace

CanberraSound::CanberraSound() {
    // If creation fails, ctx_ stays null and every later call does nothing or returns false.
    if (ca_context_create(&ctx_) != CA_SUCCESS) ctx_ = nullptr;
    if (ctx_)
        ca_context_change_props(ctx_, CA_PROP_APPLICATION_NAME, "Vemaris", CA_PROP_APPLICATION_ID,
                                "Vemaris.Application", nullptr);
}

CanberraSound::~CanberraSound() {
    if (ctx_) ca_context_destroy(ctx_);
}

bool CanberraSound::play(const std::string& path) {
    // Any sound still playing is cancelled first, so only one file plays at a time.
    close();
    if (!ctx_ || path.empty()) return false;
    // Cache control "never" makes Canberra read the file at each play.
    playing_ = ca_context_play(ctx_, kFileSound, CA_PROP_MEDIA_FILENAME, path.c_str(),
                               CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr) == CA_SUCCESS;
    return playing_;
}

void CanberraSound::close() {
    if (ctx_ && playing_) ca_context_cancel(ctx_, kFileSound);
    playing_ = false;
}

void CanberraSound::beep() {
    if (ctx_) ca_context_play(ctx_, kBell, CA_PROP_EVENT_ID, "bell", nullptr);
}

// ---- automation

AutomationService::AutomationService(AutomationBus::Handlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)),
      watcher_(new QDBusServiceWatcher(this)) {
    // The watcher reports callers that leave the session bus, so releaseCaller can drop their
    // objects.
    watcher_->setConnection(QDBusConnection::sessionBus());
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationService::releaseCaller);
}

QDBusObjectPath AutomationService::CreateObject() {
    const QString caller = calledFromDBus() ? message().service() : QString();
    // An object nobody on the bus could release would hold the program for good.
    if (caller.isEmpty()) return {};
    // Counts objects per caller and starts watching a caller at its first object only. Example: a
    // second CreateObject from the same caller raises its count to 2 and adds no second watch.
    if (held_[caller]++ == 0) watcher_->addWatchedService(caller);
    if (handlers_.objectCreated) handlers_.objectCreated();
    // next_ only makes each path distinct; releases are counted by caller, not by path.
    return QDBusObjectPath(QStringLiteral("/Vemaris/Application/%1").arg(next_++));
}

void AutomationService::Release() {
    // A call that did not arrive over D-Bus releases nothing.
    if (calledFromDBus()) releaseOne(message().service());
}

void AutomationService::releaseOne(const QString& caller) {
    const auto it = held_.find(caller);
    if (it == held_.end()) return;
    // An unknown caller is ignored. When a caller's count reaches zero its entry and its watch are
    // dropped, and objectReleased runs once for each released object.
    if (--*it == 0) {
        held_.erase(it);
        watcher_->removeWatchedService(caller);
    }
    if (handlers_.objectReleased) handlers_.objectReleased();
}

// Runs when a caller leaves the bus: its objects are released one at a time, so a caller holding
// three objects gives three objectReleased calls.
void AutomationService::releaseCaller(const QString& caller) {
    while (held_.contains(caller)) releaseOne(caller);
}

DBusAutomation::~DBusAutomation() {
    // service_ is set only after a successful serve, so only what was registered is unregistered.
    if (service_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QStringLiteral("/"));
        bus.unregisterService(QString::fromLatin1(kAutomationName));
    }
}

std::string DBusAutomation::activationFile() {
    const std::string data = fsys::DataHome();
    return data.empty() ? std::string() : data + "/dbus-1/services/" + kAutomationName + ".service";
}

bool DBusAutomation::registerServer(const std::string& executable) {
    if (executable.empty()) return false;
    const std::string file = activationFile();
    if (file.empty() || !makeFolders(file.substr(0, file.find_last_of('/')))) return false;
    // The bus splits Exec with shell quoting rules: single quotes keep the path whole.
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : executable) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    return fsys::ReplaceFile(file, std::string("[D-BUS Service]\nName=") + kAutomationName + "\nExec=" + quoted +
                                         " -Embedding\n");
}

bool DBusAutomation::serve(Handlers handlers) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    auto service = std::make_unique<AutomationService>(std::move(handlers));
    // The object is exported at the root path before the name is claimed. If claiming the name
    // fails, the export is undone, so nothing is left half registered.
    if (!bus.registerObject(QStringLiteral("/"), service.get(), QDBusConnection::ExportAllSlots)) return false;
    if (!bus.registerService(QString::fromLatin1(kAutomationName))) {
        bus.unregisterObject(QStringLiteral("/"));
        return false;
    }
    // Ownership moves to service_ only on full success; on failure the service is destroyed here.
    service_ = std::move(service);
    return true;
}

// ---- printers

namespace {
class QtPrintJob : public PrintJob {
public:
    explicit QtPrintJob(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}
    ~QtPrintJob() override {
        // Ends painting if the job is dropped without end().
        if (painter_.isActive()) painter_.end();
    }
    std::string printerName() override { return printer_->printerName().toStdString(); }
    void setOrientation(Orientation o) override {
        printer_->setPageOrientation(o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    int dpiX() override { return printer_->resolution(); }
    int dpiY() override { return printer_->resolution(); }
    Rect printableArea() override {
        // The page's paint rectangle in device pixels at the printer's resolution, moved so that
        // it starts at 0,0.
        const QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
        return {0, 0, r.width(), r.height()};
    }
    bool begin(const std::string& documentName) override {
        printer_->setDocName(QString::fromStdString(documentName));
        // Beginning a QPainter on the printer starts the print job, under the document name set
        // just before.
        return painter_.begin(printer_.get());
    }
    void drawPicture(const Picture& picture, const Rect& source, const Rect& target, const Rect& clip) override {
        if (!painter_.isActive() || picture.empty()) return;
        // The QImage uses the picture's pixels and stride in place, read as 32-bit RGB.
        const QImage img(picture.data(), picture.width(), picture.height(),
                         static_cast<qsizetype>(picture.stride()), QImage::Format_RGB32);
        painter_.save();
        painter_.setClipRect(QRect(clip.left, clip.top, clip.width(), clip.height()));
        // Smooth transform is off, so enlarged pixels stay sharp instead of blurring.
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.drawImage(QRect(target.left, target.top, target.width(), target.height()), img,
                           QRect(source.left, source.top, source.width(), source.height()));
        // Restoring drops the clip and the hint, so the next picture starts from a clean painter
        // state.
        painter_.restore();
    }
    // Returns false when painting was never begun.
    bool end() override { return painter_.isActive() && painter_.end(); }

private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
};
} // namespace

std::unique_ptr<PrintJob> QtPrinters::defaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Returns null when there is no default printer, so callers must check.
    if (info.isNull()) return nullptr;
    return std::make_unique<QtPrintJob>(std::make_unique<QPrinter>(info, QPrinter::HighResolution));
}

std::unique_ptr<PrintJob> QtPrinters::choosePrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog gets the same owner as the other dialogs, so it opens above any open modal
    // window.
    QWidget* parent = DialogOwner(mainWindow_ ? mainWindow_() : nullptr);
    QPrintDialog dlg(printer.get(), parent);
    FollowOwnersLayer(&dlg, parent);
    // Selection, page range, current page and print-to-file are turned off, so the dialog offers
    // only whole-document printing to a real printer.
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    // A cancelled dialog returns null; only an accepted one passes its configured printer on to
    // the job.
    if (dlg.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<QtPrintJob>(std::move(printer));
}

} // namespace vemaris::platform::qt
