#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A firmware file for the server's CPU, read whole: the tool does not look
// inside it, it only sends it and sums it. The dialog and halvo-cli load
// images through this one path, so both refuse the same files.
class TFirmwareImage
{
public:
    // Without the leading dot.
    static constexpr const char *Extension = "bin";

    enum class LoadResult {
        Loaded,
        // Another extension; the image loaded before stays.
        WrongExtension,
        // Unreadable, empty or too large; the image is discarded.
        Unreadable,
        Empty,
        TooLarge,
    };

    // Reads the file whole and computes its check byte.
    LoadResult Load(const QString &path);
    void Clear();

    bool IsLoaded() const { return !m_path.isEmpty(); }
    QString Path() const { return m_path; }
    const QByteArray &Bytes() const { return m_bytes; }
    qint64 Size() const { return m_bytes.size(); }
    // The 8-bit sum of all bytes, for BurnFlashReq.
    std::uint8_t Checksum() const { return m_checksum; }

    static bool HasImageExtension(const QString &path);
    // The user's text for a result other than Loaded; the path is named
    // where it helps.
    static QString ErrorText(LoadResult result, const QString &path);

private:
    QString m_path;
    QByteArray m_bytes;
    std::uint8_t m_checksum = 0;
};
