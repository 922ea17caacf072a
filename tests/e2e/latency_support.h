#pragma once
// Measurement helpers for the capture-latency figures (printed by scripts/measure-wayland, never
// asserted): the time from a trigger until a picture file of a folder is closed after writing.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vemaris::test {

// Milliseconds from calling `trigger` until a file whose name ends in `suffix` is closed after
// writing in `folder`; a negative number when none is within `limitMs`.
inline double MsUntilClosed(const QString& folder, const QString& suffix, const std::function<void()>& trigger,
                            int limitMs = 15000) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, folder.toLocal8Bit().constData(), IN_CLOSE_WRITE) < 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    QElapsedTimer t;
    t.start();
    trigger();
    double result = -1;
    alignas(inotify_event) char buf[4096];
    while (result < 0 && t.elapsed() < limitMs) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            if (ev->len && QString::fromLocal8Bit(ev->name).endsWith(suffix)) result = double(t.nsecsElapsed()) / 1e6;
            off += ssize_t(sizeof(inotify_event)) + ev->len;
        }
    }
    close(fd);
    return result;
}

// How many runs a figure takes: VEMARIS_LATENCY_RUNS, at least one.
inline int LatencyRuns() { return std::max(1, std::atoi(qgetenv("VEMARIS_LATENCY_RUNS").constData())); }

// Milliseconds from starting `exe --capture` until a BMP is closed in `folder`; negative when none came.
inline double MsForCaptureCommand(const QString& exe, const QString& folder) {
    QProcess trigger;
    const double ms = MsUntilClosed(folder, QStringLiteral(".bmp"), [&] { trigger.start(exe, {QStringLiteral("--capture")}); });
    trigger.waitForFinished(10000);
    return ms;
}

// One row of the figures: "LATENCY <what> median <m> min <a> max <b> runs <n>" (ms).
inline void PrintLatency(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("LATENCY %-44s median %8.1f min %8.1f max %8.1f runs %zu\n", what, median, ms.front(), ms.back(), ms.size());
    std::fflush(stdout);
}

}  // namespace vemaris::test
