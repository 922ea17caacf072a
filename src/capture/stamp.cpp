#include "capture/stamp.h"

#include <charconv>
#include <functional>

#include "capture/format_text.h"
#include "platform/sysinfo.h"

namespace vemaris {

using detail::FormatText;

std::string FormatStampDate(int index, const CaptureTime& t) {
    switch (index) {
    case 0:
        return FormatText("%d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                          t.minute, t.second);
    case 1: return FormatText("%d/%02d/%02d", t.year, t.month, t.day);
    case 2: return FormatText("%02d:%02d:%02d", t.hour, t.minute, t.second);
    case 3:
        return FormatText("%d年%d月%d日 %d時%d分%d秒", t.year, t.month, t.day, t.hour, t.minute,
                          t.second);
    case 4: return FormatText("%d年%d月%d日", t.year, t.month, t.day);
    case 5: return FormatText("%d時%d分%d秒", t.hour, t.minute, t.second);
    case 6: return FormatText("%d/%d/%d", t.month, t.day, t.year);
    default: return {};
    }
}

namespace {

// One pass for one token: what `value` returns is inserted and never searched again.
std::string ReplaceToken(const std::string& text, const char* token,
                         const std::function<std::string()>& value) {
    std::string result;
    std::size_t from = 0;
    for (auto at = text.find(token, from); at != std::string::npos; at = text.find(token, from)) {
        result.append(text, from, at - from);
        result += value();
        from = at + 2;
    }
    result.append(text, from);
    return result;
}

} // namespace

std::string ExpandStamp(const std::string& text, int dateFormat, const CaptureTime& time,
                        const platform::SystemInfo& system) {
    const std::string date = FormatStampDate(dateFormat, time);
    std::string work = ReplaceToken(text, "$d", [&] { return date; });
    // Both names are read once per call, whether or not the text asks for them.
    const std::string user = system.userName();
    const std::string computer = system.computerName();
    work = ReplaceToken(work, "$u", [&] { return user; });
    work = ReplaceToken(work, "$c", [&] { return computer; });
    return ReplaceToken(work, "$o", [&] { return OsVersionText(system); });
}

std::string WindowsOsVersionText(const std::optional<WindowsVersion>& record) {
    if (!record) return {};
    const WindowsVersion& v = *record;
    std::string name;
    if (v.platformId == 1 && v.major == 4 && v.minor == 0) {
        name = "Windows 95";
        if (v.csd == " C ") name += " OSR2";
    } else if (v.platformId == 1 && v.major == 4 && v.minor == 10) {
        name = "Windows 98";
        if (v.csd == " A ") name += " Second Edition";
    } else if (v.platformId == 1 && v.major == 4 && v.minor == 90) {
        name = "Windows Me";
    } else if (v.platformId == 2 && v.major == 3) {
        name = "Windows NT 3.51";
    } else if (v.platformId == 2 && v.major == 4) {
        name = "Windows NT 4.0";
        if (v.extended) name += v.productType == 1 ? " Workstation" : " Server";
    } else if (v.platformId == 2 && v.major == 5 && v.minor == 0) {
        name = "Windows 2000";
        if (v.productType == 1) name += " Professional";
        else if (v.productType == 3) name += " Server";
    } else if (v.platformId == 2 && v.major == 5 && v.minor == 1) {
        name = "Windows XP";
        if (v.suiteMask & 0x0200) name += " Home Edition";
        else if (v.productType == 1) name += " Professional";
        else if (v.productType == 3) name = "Windows 2002 .NET Server";
    } else {
        return FormatText("Windows Version %d %d %d %d %s", v.major, v.minor, v.build,
                          v.platformId, v.csd.c_str());
    }
    const char* trailing = v.platformId == 2 ? v.csd.c_str() : "";
    return FormatText("%s Version %d.%02d.%d %s", name.c_str(), v.major, v.minor, v.build,
                      trailing);
}

std::string LinuxOsVersionText(const std::string& prettyName, const std::string& kernelRelease) {
    if (kernelRelease.empty()) return {};
    // "6.1.0-18-amd64": up to three dot-separated numbers, then whatever follows them.
    int numbers[3] = {0, 0, 0};
    const char* p = kernelRelease.data();
    const char* const end = p + kernelRelease.size();
    for (int i = 0; i < 3; ++i) {
        const char* start = (i > 0 && p < end && *p == '.') ? p + 1 : p;
        if (i > 0 && start == p) break;
        int value = 0;
        const auto [next, ec] = std::from_chars(start, end, value);
        if (ec != std::errc()) break;
        numbers[i] = value;
        p = next;
    }
    const std::string rest(p, end);
    const std::string name = prettyName.empty() ? std::string("Linux") : prettyName;
    return FormatText("%s Version %d.%02d.%d %s", name.c_str(), numbers[0], numbers[1],
                      numbers[2], rest.c_str());
}

std::string OsVersionText(const platform::SystemInfo& system) {
    return LinuxOsVersionText(system.osPrettyName(), system.kernelRelease());
}

} // namespace vemaris
