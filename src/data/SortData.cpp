/*
 * Orders two cells by type index first, Text below Integer below Float, and then by the value of
 * their shared type.
 */
#include "data/SortData.h"

bool TSortCell::greaterThan(const TSortCell &other) const
{
    if (other.type() != type())
        return type() > other.type();
    switch (type()) {
    case Type::Text:
        // std::string compares char_traits<char>, which orders as unsigned char.
        return text().compare(other.text()) > 0;
    case Type::Integer:
        return integer() > other.integer();
    case Type::Float:
        return real() > other.real();
    }
    return false;
}
