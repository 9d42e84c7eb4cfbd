#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A text field of a decoded record: 8-bit characters with a fixed capacity,
// stored inline. A longer text is cut to the capacity.
template<std::size_t N> class TBoundedString
{
public:
    static constexpr std::size_t Capacity = N;

    TBoundedString() = default;
    TBoundedString(std::string_view text) { assign(text); }

    void assign(std::string_view text)
    {
        m_size = std::uint16_t(text.size() < N ? text.size() : N);
        text.copy(m_chars.data(), m_size);
    }
    TBoundedString &operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }

    std::string_view view() const { return {m_chars.data(), m_size}; }
    std::string str() const { return std::string(view()); }
    QString toQString() const { return QString::fromLatin1(m_chars.data(), m_size); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    bool operator==(const TBoundedString &other) const { return view() == other.view(); }
    bool operator==(std::string_view text) const { return view() == text; }

private:
    static_assert(N <= 0xFFFF);
    std::array<char, N> m_chars {};
    std::uint16_t m_size = 0;
};
