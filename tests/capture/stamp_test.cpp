/*
 * Checks the text stamped on captures: FormatStampDate renders a CaptureTime in one of seven
 * numbered layouts, and ExpandStamp replaces $d, $u, $c and $o in user text using that date and a
 * system-info source. The $o text comes from WindowsOsVersionText for a Windows version record or
 * LinuxOsVersionText for a distribution name and kernel release, and OsVersionText on the fake
 * system info gives the Linux form. Every table compares complete strings, so padding, separators
 * and trailing spaces are all part of what is checked.
 */
#include "capture/stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_sysinfo.h"

namespace vemaris {
namespace {

const CaptureTime kTime{2002, 3, 5, 9, 7, 8, 2, 0};

TEST(FormatStampDate, SevenFormats) {
    const char* const expected[] = {
        "2002/03/05 09:07:08", "2002/03/05", "09:07:08", "2002年3月5日 9時7分8秒",
        "2002年3月5日",        "9時7分8秒",  "3/5/2002",
    };
    // Each index below kStampDateFormats has a layout; the numeric ones zero-pad month, day and
    // time, while the 年月日 ones do not.
    for (int i = 0; i < kStampDateFormats; ++i)
        EXPECT_EQ(FormatStampDate(i, kTime), expected[i]) << "format " << i;
    // Any index outside that range, down to INT_MIN, yields an empty string rather than a default
    // layout.
    for (int outside : {-1, 7, 1000, -2147483647 - 1}) EXPECT_EQ(FormatStampDate(outside, kTime), "");
}

TEST(ExpandStamp, TokenPasses) {
    struct Case {
        const char* what;
        const char* text;
        int dateFormat;
        const char* user;
        const char* computer;
        const char* expected;
    };
    // A token is a $ followed by lowercase d, u, c or o; uppercase letters, other letters and a
    // trailing $ are copied as they are. In $$d the first $ is not a token, so only the second
    // pair expands.
    const Case cases[] = {
        {"default text", "現在は $d です。", 0, "taro", "DESK01", "現在は 2002/03/05 09:07:08 です。"},
        {"$d twice", "$d$d", 2, "taro", "DESK01", "09:07:0809:07:08"},
        {"not tokens", "$x $D $U $C $O 100$", 0, "taro", "DESK01", "$x $D $U $C $O 100$"},
        {"lone $ at the end", "$", 0, "taro", "DESK01", "$"},
        {"$$d", "$$d", 1, "taro", "DESK01", "$2002/03/05"},
        {"no tokens", "キャプチャー", 0, "taro", "DESK01", "キャプチャー"},
        {"empty text", "", 0, "taro", "DESK01", ""},
        {"names", "$u@$c", 0, "taro", "DESK01", "taro@DESK01"},
        {"user name holding $c", "[$u]", 0, "a$cb", "DESK01", "[aDESK01b]"},
        {"computer name holding $u is not searched again", "$c", 0, "taro", "x$uy", "x$uy"},
        {"user name holding $d stays", "$u", 0, "$d", "DESK01", "$d"},
        {"date format out of range", "[$d]", 7, "taro", "DESK01", "[]"},
        {"failed name queries", "<$u><$c>", 0, "", "", "<><>"},
        {"all four", "$d $u $c $o", 4, "taro", "DESK01",
         "2002年3月5日 taro DESK01 Debian GNU/Linux 12 (bookworm) Version 6.01.0 -18-amd64"},
    };
    for (const Case& c : cases) {
        // The fake's defaults supply the OS text; only user and computer change per case, with
        // empty strings standing for failed name queries.
        platform::fake::FakeSystemInfo system;
        system.user = c.user;
        system.computer = c.computer;
        // The name rows show the passes run $d, then $u, then $c: a $c inside a user name is
        // expanded by the later pass, while a $d inside a user name and a $u inside the computer
        // name stay literal.
        EXPECT_EQ(ExpandStamp(c.text, c.dateFormat, kTime, system), c.expected) << c.what;
    }
}

TEST(ExpandStamp, UnreadableVersionInsertsNothing) {
    platform::fake::FakeSystemInfo system;
    // An empty kernel release makes the OS text empty, so $o expands to nothing and the brackets
    // around it remain.
    system.kernel.clear();
    EXPECT_EQ(ExpandStamp("($o)", 0, kTime, system), "()");
}

TEST(WindowsOsVersionText, Rows) {
    struct Case {
        WindowsVersion v;
        const char* expected;
    };
    WindowsVersion nt4Basic;
    nt4Basic.extended = false;
    nt4Basic.platformId = 2;
    nt4Basic.major = 4;
    nt4Basic.build = 1381;
    nt4Basic.csd = "Service Pack 6";
    nt4Basic.productType = 1;  // ignored: the basic record has none
    // Aggregate fields run extended, platformId, major, minor, build, csd, productType and one
    // more; the minor number is printed with two digits, so 5.1 becomes 5.01. Unknown major and
    // minor pairs fall back to major, minor, build and platformId separated by spaces, then the
    // service-pack text.
    const Case cases[] = {
        {{true, 2, 5, 1, 2600, "Service Pack 2", 1, 0},
         "Windows XP Professional Version 5.01.2600 Service Pack 2"},
        {{true, 2, 5, 1, 2600, "Service Pack 1", 1, 0x0200},
         "Windows XP Home Edition Version 5.01.2600 Service Pack 1"},
        {{true, 2, 5, 1, 3590, "", 3, 0}, "Windows 2002 .NET Server Version 5.01.3590 "},
        {{true, 2, 5, 1, 2600, "", 2, 0}, "Windows XP Version 5.01.2600 "},
        {{true, 2, 5, 0, 2195, "", 2, 0}, "Windows 2000 Version 5.00.2195 "},
        {{true, 2, 5, 0, 2195, "Service Pack 4", 1, 0},
         "Windows 2000 Professional Version 5.00.2195 Service Pack 4"},
        {{true, 2, 5, 0, 2195, "", 3, 0}, "Windows 2000 Server Version 5.00.2195 "},
        {{true, 2, 4, 0, 1381, "Service Pack 6", 1, 0},
         "Windows NT 4.0 Workstation Version 4.00.1381 Service Pack 6"},
        {{true, 2, 4, 0, 1381, "Service Pack 6", 2, 0},
         "Windows NT 4.0 Server Version 4.00.1381 Service Pack 6"},
        {nt4Basic, "Windows NT 4.0 Version 4.00.1381 Service Pack 6"},
        {{true, 2, 3, 51, 1057, "Service Pack 5", 0, 0},
         "Windows NT 3.51 Version 3.51.1057 Service Pack 5"},
        // 9x reports the version in the build number's high word; it is printed in full, and
        // the service-pack text never follows.
        {{true, 1, 4, 0, 67109975, " C ", 0, 0}, "Windows 95 OSR2 Version 4.00.67109975 "},
        {{true, 1, 4, 0, 67109814, " B ", 0, 0}, "Windows 95 Version 4.00.67109814 "},
        {{true, 1, 4, 0, 67109814, "C", 0, 0}, "Windows 95 Version 4.00.67109814 "},
        {{true, 1, 4, 10, 67766446, " A ", 0, 0},
         "Windows 98 Second Edition Version 4.10.67766446 "},
        {{true, 1, 4, 10, 67766222, "", 0, 0}, "Windows 98 Version 4.10.67766222 "},
        {{true, 1, 4, 90, 73010104, " ", 0, 0}, "Windows Me Version 4.90.73010104 "},
        {{true, 2, 6, 0, 6000, "", 1, 0}, "Windows Version 6 0 6000 2 "},
        {{true, 2, 6, 1, 7601, "Service Pack 1", 1, 0}, "Windows Version 6 1 7601 2 Service Pack 1"},
        {{true, 1, 4, 3, -5, "x", 0, 0}, "Windows Version 4 3 -5 1 x"},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsOsVersionText(c.v), c.expected);
    // With no version record at all the text is empty.
    EXPECT_EQ(WindowsOsVersionText(std::nullopt), "");
}

TEST(LinuxOsVersionText, PrettyNameAndKernelRelease) {
    struct Case {
        const char* pretty;
        const char* kernel;
        const char* expected;
    };
    // The release is read as major.minor.patch and printed with a two-digit minor, then a space
    // and whatever follows the numbers; a missing patch counts as 0. An empty distribution name
    // becomes Linux, and a release that does not start with a number, or whose first number does
    // not fit, gives 0.00.0 with the whole release as the rest. An empty release gives an empty
    // text.
    const Case cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64",
         "Debian GNU/Linux 12 (bookworm) Version 6.01.0 -18-amd64"},
        {"Ubuntu 22.04.4 LTS", "5.15.0-105-generic", "Ubuntu 22.04.4 LTS Version 5.15.0 -105-generic"},
        {"Arch Linux", "6.8.9-arch1-2", "Arch Linux Version 6.08.9 -arch1-2"},
        {"Fedora Linux 40", "6.10", "Fedora Linux 40 Version 6.10.0 "},
        {"", "6.1.0", "Linux Version 6.01.0 "},
        {"X", "weird", "X Version 0.00.0 weird"},
        {"X", "99999999999.1.2", "X Version 0.00.0 99999999999.1.2"},
        {"X", "6.1.", "X Version 6.01.0 ."},
        {"X", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinuxOsVersionText(c.pretty, c.kernel), c.expected) << c.kernel;
    platform::fake::FakeSystemInfo system;
    // The fake's default distribution name and kernel release give the same text as the first row
    // above.
    EXPECT_EQ(OsVersionText(system), "Debian GNU/Linux 12 (bookworm) Version 6.01.0 -18-amd64");
}

} // namespace
} // namespace vemaris
