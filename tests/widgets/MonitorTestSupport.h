#pragma once

#include <QApplication>
#include <QLocale>

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace MonitorTestSupport {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "monitor-tests";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        QLocale::setDefault(QLocale::c());
        static QApplication app(argc, argv);
    }
}

using Bytes = std::vector<std::uint8_t>;

// The password request for "pa", 0x10, "ss" (event 20, sub-event 25).
inline const Bytes PasswordNdu {0x20, 0x25, 0x06, 0x00, 'p', 'a', 0x10, 's', 's', 0x00};
// As the monitors show it: a secret of one fixed length, the length field to
// match.
inline const Bytes PasswordNduMasked {0x20, 0x25, 0x09, 0x00, '*', '*', '*', '*', '*', '*', '*', '*', 0x00};
// The same as a default mode frame: 0x10 doubled, checksum 0x12.
inline const Bytes PasswordFrame {0x00, 0x20, 0x25, 0x06, 0x00, 'p',  'a', 0x10,
                                  0x10, 's',  's',  0x00, 0x10, 0x1E, 0x12};

} // namespace MonitorTestSupport
