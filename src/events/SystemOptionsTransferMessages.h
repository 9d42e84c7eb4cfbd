#pragma once

#include "events/BoundedString.h"
#include "events/NduReader.h"

#include <cstdint>
#include <vector>

// Confirms and indications of the transfers of the system options family:
// firmware code loading, file loading and system log retrieval.

// Transfer actions shared by file loading and log retrieval.
enum TransferAction : std::uint8_t {
    lrfaFilePartFollows = 1,
    lrfaEndOfFile = 2,
    lrfaFileStartAcknowledged = 3,
    lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged = 4,
    lrfaFilePartAcknowledged = 5,
    lrfaFilePartIsNotAcknowledged = 6,
    lrfaTerminateTheFileTransfer = 7
};

// Transfer channels of file loading and the file types they carry.
enum TransferChannel : std::uint32_t { RfpSoftwareChannel = 0, PhoneBookChannel = 1 };
enum LoadFileType : std::uint8_t { RfpSoftwareType1 = 1, RfpSoftwareType2 = 2, CsvPhoneBookType = 3 };

struct TReadyForCodeRecCfm
{
    static constexpr std::uint8_t SubEventCode = 0x62;
    static constexpr const char *ErrorText = "Exception in ReadyForCodeRecCfm!";
    // Any other status asks the tool to stop.
    static constexpr std::uint8_t Ready = 0;

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader) { Status = reader.byte(); }
    bool operator==(const TReadyForCodeRecCfm &) const = default;
};

struct TLoadFileCfm
{
    static constexpr std::uint8_t SubEventCode = 0xA9;
    static constexpr const char *ErrorText = "Exception in LoadFileCfm!";

    std::uint32_t Channel = 0;
    std::uint32_t BytesHeld = 0;
    std::uint8_t Action = 0;

    void Decode(TNduReader &reader)
    {
        Channel = reader.longWord();
        BytesHeld = reader.longWord();
        Action = reader.byte();
    }
    bool operator==(const TLoadFileCfm &) const = default;
};

struct TGetSystemLogsCfm
{
    static constexpr std::uint8_t SubEventCode = 0xA1;
    static constexpr const char *ErrorText = "Exception in GetSystemLogsCfm!";
    enum : std::uint8_t { CollectingStarted = 0, AllLogsRetrieved = 1, TaskAlreadyRunning = 2 };

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader)
    {
        reader.requireSize(1);
        Status = reader.byte();
    }
    bool operator==(const TGetSystemLogsCfm &) const = default;
};

struct TGetSystemLogsInd
{
    static constexpr std::uint8_t SubEventCode = 0xA2;
    static constexpr const char *ErrorText = "Exception in GetSystemLogsInd!";

    std::uint32_t BytesCollected = 0;

    void Decode(TNduReader &reader) { BytesCollected = reader.longWord(); }
    bool operator==(const TGetSystemLogsInd &) const = default;
};

// The file name is the server's: whoever writes the file must keep it inside
// the chosen folder.
struct TGetSystemLogFileStartInd
{
    static constexpr std::uint8_t SubEventCode = 0xA3;
    static constexpr const char *ErrorText = "Exception in GetSystemLogFileStartInd!";

    std::uint32_t FileNumber = 0;
    TBoundedString<100> FileName;

    void Decode(TNduReader &reader)
    {
        FileNumber = reader.longWord();
        FileName = reader.text();
    }
    bool operator==(const TGetSystemLogFileStartInd &) const = default;
};

struct TGetSystemLogFileInd
{
    static constexpr std::uint8_t SubEventCode = 0xA4;
    static constexpr const char *ErrorText = "Exception in GetSystemLogFileInd!";
    static constexpr std::size_t HeaderLength = 9;

    std::uint32_t FileNumber = 0;
    std::uint32_t Offset = 0;
    std::uint8_t Reserved = 0;
    // Everything behind the nine header bytes.
    std::vector<std::uint8_t> Content;

    void Decode(TNduReader &reader)
    {
        FileNumber = reader.longWord();
        Offset = reader.longWord();
        Reserved = reader.byte();
        const auto content = reader.rest();
        Content.assign(content.begin(), content.end());
    }
    bool operator==(const TGetSystemLogFileInd &) const = default;
};
