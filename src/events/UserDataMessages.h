#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Messages of the user data family (event code 0x22) that the tool decodes.

// The bits of the 32-bit user field mask: bit n announces field n.
namespace UserField {
enum Bit : unsigned {
    Ipei = 0,
    LocalNumber = 1,
    Name = 2,
    StandbyText = 3,
    PresentationText = 4,
    AccessCode = 5,
    LineType = 6,
    Lid = 8,
    Card = 9,
    Shelf = 10,
    ServiceStatus = 12,
    AuthenticationUser = 13,
    AuthenticationPassword = 14,
    SipUserName = 15,
    CfuNumber = 16,
    TextFieldA = 17,
    TextFieldB = 18,
    TextFieldC = 19,
    PbxConnection = 20,
    PpPartNumber = 21,
    PpPcs = 22,
    // In requests the PPID key; in confirms a text the tool skips.
    Ppid = 23,
    // A text the tool skips, read without the bounded reader's limit.
    UnboundedText = 24,
    TextFieldD = 25,
    TextFieldE = 26,
    SipStatus = 27,
    // Stored in the place of TextFieldA.
    TextFieldAlternate = 29,
};

constexpr std::uint32_t Mask(unsigned bit)
{
    return std::uint32_t(1) << bit;
}

// The fields the user job reads: 0 to 6, 8 to 10, 12 to 16, 20 to 22, 27.
constexpr std::uint32_t UserReadFields = 0x0871F77F;
} // namespace UserField

namespace UserLineType {
constexpr char Analogue = 'A';
constexpr char DectToDect = 'D';
constexpr char Sip = 'S';
} // namespace UserLineType

// Where an analogue user sits: an index into line tables only when in range.
struct TLinePosition
{
    static constexpr std::uint8_t MaxPort = 15;
    static constexpr std::uint8_t MinCard = 1;
    static constexpr std::uint8_t MaxCard = 8;
    static constexpr std::uint8_t MinShelf = 1;
    static constexpr std::uint8_t MaxShelf = 8;

    std::uint8_t Shelf = 0;
    std::uint8_t Card = 0;
    // The LID: connector * 4 + pair - 1.
    std::uint8_t Port = 0;

    bool IsValid() const
    {
        return Port <= MaxPort && Card >= MinCard && Card <= MaxCard && Shelf >= MinShelf
            && Shelf <= MaxShelf;
    }
    bool operator==(const TLinePosition &) const = default;
};

// One user as the read confirm carries it, and as the create and change
// requests take it. Absent texts are empty, absent numbers 0.
struct TUserRecord
{
    static constexpr std::size_t IpeiLength = 13;
    static constexpr std::size_t ShortTextLength = 24;
    static constexpr std::size_t AccessCodeLength = 8;
    static constexpr std::size_t ServiceStatusLength = 30;
    static constexpr std::size_t LongTextLength = 50;
    static constexpr std::size_t PpPartNumberLength = 8;
    static constexpr std::size_t PpPcsLength = 3;

    std::uint16_t Ppid = 0;
    // 0: the user exists; the texts of UserDataErrorToStr otherwise.
    std::uint8_t ErrorCode = 0;
    std::uint32_t FieldMask = 0;
    TBoundedString<IpeiLength> Ipei;
    TBoundedString<ShortTextLength> LocalNumber;
    TBoundedString<ShortTextLength> Name;
    TBoundedString<ShortTextLength> StandbyText;
    TBoundedString<ShortTextLength> PresentationText;
    TBoundedString<AccessCodeLength> AccessCode;
    char LineType = UserLineType::Analogue;
    // Analogue users only; as the server sent them, checked by LinePosition.
    std::uint8_t Lid = 0;
    std::uint8_t Card = 0;
    std::uint8_t Shelf = 0;
    TBoundedString<ServiceStatusLength> ServiceStatus;
    TBoundedString<LongTextLength> AuthenticationUser;
    TBoundedString<LongTextLength> AuthenticationPassword;
    TBoundedString<LongTextLength> SipUserName;
    TBoundedString<LongTextLength> CfuNumber;
    TBoundedString<LongTextLength> TextFieldA;
    TBoundedString<LongTextLength> TextFieldB;
    TBoundedString<LongTextLength> TextFieldC;
    TBoundedString<LongTextLength> PbxConnection;
    TBoundedString<PpPartNumberLength> PpPartNumber;
    TBoundedString<PpPcsLength> PpPcs;
    TBoundedString<LongTextLength> TextFieldD;
    TBoundedString<LongTextLength> TextFieldE;
    TBoundedString<LongTextLength> SipStatus;

    bool Has(unsigned bit) const { return FieldMask & UserField::Mask(bit); }
    // The analogue line of the user, only when the record carries all three
    // numbers and each lies in its range; nothing for other users.
    std::optional<TLinePosition> LinePosition() const;

    bool operator==(const TUserRecord &) const = default;
};

struct TCreateUserDataCfm
{
    static constexpr std::uint8_t SubEventCode = 0x2D;
    static constexpr const char *ErrorText = "Exception in CreateUserDataCfm!";

    std::uint16_t Ppid = 0;
    std::uint8_t ErrorCode = 0;

    // Fields that may follow a success are not used.
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TCreateUserDataCfm &) const = default;
};

struct TReadUserDataCfm : TUserRecord
{
    static constexpr std::uint8_t SubEventCode = 0x2F;
    static constexpr const char *ErrorText = "Exception in ReadUserDataCfm!";

    void Decode(TNduReader &reader);
    // The authentication password shows masked.
    QString Describe() const;
    bool operator==(const TReadUserDataCfm &) const = default;
};

struct TChangeUserDataCfm
{
    static constexpr std::uint8_t SubEventCode = 0x31;
    static constexpr const char *ErrorText = "Exception in ChangeUserDataCfm!";

    std::uint16_t Ppid = 0;
    std::uint8_t ErrorCode = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TChangeUserDataCfm &) const = default;
};

struct TRemoveUserDataCfm
{
    static constexpr std::uint8_t SubEventCode = 0x33;
    static constexpr const char *ErrorText = "Exception in RemoveUserDataCfm!";
    static constexpr std::size_t LocalNumberLength = 12;

    // Exactly one of bits 0, 1, 8 and 23; its key value below.
    std::uint32_t KeyMask = 0;
    bool Failed = false;
    std::uint16_t Ppid = 0;
    TBoundedString<LocalNumberLength> LocalNumber;
    TBoundedString<TUserRecord::IpeiLength> Ipei;
    std::uint8_t Lid = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRemoveUserDataCfm &) const = default;
};

// One part of the user database image, in either direction. A part without
// image bytes ends the transfer.
struct TUserDataBackupRecInd
{
    static constexpr std::uint8_t SubEventCode = 0x38;
    static constexpr const char *ErrorText = "Exception in UserDataBackupRecInd!";
    static constexpr std::size_t MaxPart = 1001;

    std::uint8_t Checksum = 0;
    std::vector<std::uint8_t> Image;

    std::uint16_t Count() const { return std::uint16_t(Image.size()); }
    // A longer part is an error, never cut: a cut image would restore wrong.
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TUserDataBackupRecInd &) const = default;
};

struct TUserDataBackupRecRes
{
    static constexpr std::uint8_t SubEventCode = 0x39;
    static constexpr const char *ErrorText = "Exception in UserDataBackupRecRes!";
    static constexpr std::uint8_t Accepted = 0;

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader) { Status = reader.byte(); }
    QString Describe() const;
    bool operator==(const TUserDataBackupRecRes &) const = default;
};

using TUserDataMessages = TMessageList<TCreateUserDataCfm, TReadUserDataCfm, TChangeUserDataCfm,
                                       TRemoveUserDataCfm, TUserDataBackupRecInd, TUserDataBackupRecRes>;
