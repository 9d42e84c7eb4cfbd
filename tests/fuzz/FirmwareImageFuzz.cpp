// A firmware file as the user picks it: a .bin file loads whole, its check
// byte is the 8-bit sum of its bytes, an empty one is refused, and a file of
// another extension leaves the image loaded before untouched.
#include "FuzzFile.h"
#include "jobs/FirmwareImage.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FuzzFolder folder;
    const QString image = folder.write(QStringLiteral("image.bin"), data, size);

    TFirmwareImage firmware;
    const TFirmwareImage::LoadResult result = firmware.Load(image);
    if (size == 0) {
        FUZZ_CHECK(result == TFirmwareImage::LoadResult::Empty);
        FUZZ_CHECK(!firmware.IsLoaded() && firmware.Bytes().isEmpty());
        return 0;
    }
    FUZZ_CHECK(result == TFirmwareImage::LoadResult::Loaded);
    FUZZ_CHECK(firmware.IsLoaded() && firmware.Path() == image);
    FUZZ_CHECK(firmware.Size() == qint64(size));
    FUZZ_CHECK(
        std::equal(data, data + size, reinterpret_cast<const std::uint8_t *>(firmware.Bytes().constData())));
    FUZZ_CHECK(firmware.Checksum() == std::uint8_t(std::accumulate(data, data + size, 0u)));
    FUZZ_CHECK(TFirmwareImage::ErrorText(result, image).isEmpty());

    // Same bytes, other names: only the extension decides, in any case.
    const QString upper = folder.write(QStringLiteral("IMAGE.BIN"), data, size);
    TFirmwareImage again;
    FUZZ_CHECK(again.Load(upper) == TFirmwareImage::LoadResult::Loaded
               && again.Checksum() == firmware.Checksum());
    const QString text = folder.write(QStringLiteral("image.bin.txt"), data, size);
    FUZZ_CHECK(firmware.Load(text) == TFirmwareImage::LoadResult::WrongExtension);
    FUZZ_CHECK(firmware.Path() == image && firmware.Size() == qint64(size));
    return 0;
}
