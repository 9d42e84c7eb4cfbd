#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One cell of a row to sort: a text of 8-bit characters, a signed 32-bit
// integer or a double. The type is fixed by the value it was made from.
class TSortCell
{
public:
    enum class Type : std::uint8_t { Text = 0, Integer = 1, Float = 2 };
    static constexpr std::size_t MaxTextLength = 100;

    TSortCell() = default;
    TSortCell(std::string_view text) : m_value(std::string(text.substr(0, MaxTextLength))) { }
    TSortCell(const char *text) : TSortCell(std::string_view(text)) { }
    TSortCell(std::int32_t value) : m_value(value) { }
    TSortCell(double value) : m_value(value) { }

    Type type() const { return Type(m_value.index()); }
    const std::string &text() const { return std::get<std::string>(m_value); }
    std::int32_t integer() const { return std::get<std::int32_t>(m_value); }
    double real() const { return std::get<double>(m_value); }

    // Compares by this cell's type: texts by unsigned character codes (a
    // proper prefix is smaller), integers signed, floats numerically. A cell
    // of another type orders by its type.
    bool greaterThan(const TSortCell &other) const;

    bool operator==(const TSortCell &) const = default;

private:
    std::variant<std::string, std::int32_t, double> m_value;
};

// One row of cells.
using TSortData = std::vector<TSortCell>;
