#pragma once

#include <QByteArray>

#include <initializer_list>

// Byte vectors written by hand in tests: bytes({0x10, 0x02, 'A'}).
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}
