/*
 * Loads a firmware file whole into memory, refusing it for a wrong extension, a read error, no
 * bytes or a size beyond TFlashLoader::MaxImageSize, and keeps its 8-bit sum computed by
 * TFlashLoader::ImageChecksum. Only the extension check comes before Clear, so a wrongly named
 * file leaves the earlier image loaded, while any later refusal leaves nothing loaded. ErrorText
 * turns each refusal into translated text for the user.
 */
#include "jobs/FirmwareImage.h"

#include "foundation/Translation.h"
#include "jobs/FlashLoader.h"

#include <QFile>
#include <QFileInfo>

bool TFirmwareImage::HasImageExtension(const QString &path)
{
    // QFileInfo's suffix is the text after the last dot, compared without case, so "fw.tar.BIN"
    // matches.
    return QFileInfo(path).suffix().compare(QLatin1String(Extension), Qt::CaseInsensitive) == 0;
}

TFirmwareImage::LoadResult TFirmwareImage::Load(const QString &path)
{
    if (!HasImageExtension(path))
        return LoadResult::WrongExtension;
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    // Checked before reading, so a huge file is not read to be refused.
    if (file.size() > TFlashLoader::MaxImageSize)
        return LoadResult::TooLarge;
    // The bytes actually read are checked again below, since the size reported before reading need
    // not match what readAll returns.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadResult::Unreadable;
    if (bytes.isEmpty())
        return LoadResult::Empty;
    if (bytes.size() > TFlashLoader::MaxImageSize)
        return LoadResult::TooLarge;
    // Summed before the move below empties the local array.
    m_checksum = TFlashLoader::ImageChecksum(AsByteView(bytes));
    m_bytes = std::move(bytes);
    // Set last: IsLoaded tests the path, so only a load that passed every check reports loaded.
    m_path = path;
    return LoadResult::Loaded;
}

void TFirmwareImage::Clear()
{
    m_path.clear();
    m_bytes.clear();
    m_checksum = 0;
}

QString TFirmwareImage::ErrorText(LoadResult result, const QString &path)
{
    switch (result) {
    case LoadResult::Loaded:
        return {};
    case LoadResult::WrongExtension:
        return Tr("The extension of the selected file is invalid.");
    case LoadResult::Unreadable:
        return Tr("Could not read the firmware file %1.").arg(path);
    case LoadResult::Empty:
        return Tr("The firmware file %1 is empty.").arg(path);
    case LoadResult::TooLarge:
        return Tr("The firmware file %1 is too large.").arg(path);
    }
    return {};
}
