/*
 * Decodes and describes the answers of the RFP management family. Each Decode pulls fields in wire
 * order from a TNduReader, whose reads throw when the data run short. Each Describe turns the
 * decoded fields into a one-line text. Several sub-events share a base decoder, so one Decode
 * serves a read/write or NVM/RAM pair.
 */
#include "RfpManagementMessages.h"

#include "foundation/Translation.h"

#include <algorithm>

namespace {

// The status is shown as its number; the text form comes from RfpManagementStatusToStr.
QString RfpStatus(std::uint16_t rfp, std::uint8_t status)
{
    return QStringLiteral("rfp=%1 status=%2").arg(rfp).arg(status);
}

} // namespace

void TRfpMemoryDump::Decode(TNduReader &reader)
{
    // Takes exactly DataLength (133) bytes, so either the whole array is filled or the read
    // throws; any bytes past 133 are left unread.
    const auto data = reader.bytes(DataLength);
    std::copy(data.begin(), data.end(), Bytes.begin());
}

QString TRfpMemoryDump::Describe() const
{
    // Shows the bytes as upper-case hex pairs separated by spaces: 0x0A, 0xFF shows as "0A FF".
    return QStringLiteral("bytes=%1")
        .arg(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(Bytes.data()), qsizetype(Bytes.size()))
                .toHex(' ')
                .toUpper()));
}

void TRfpMemoryWriteAnswer::Decode(TNduReader &reader)
{
    Value = reader.longWord();
    Extra = reader.word();
}

QString TRfpMemoryWriteAnswer::Describe() const
{
    // Each value is zero-padded to the full width of its field, with lower-case hex digits: Value
    // 0x1A shows as value=0x0000001a.
    return QStringLiteral("value=0x%1 extra=0x%2")
        .arg(Value, 8, 16, QChar('0'))
        .arg(Extra, 4, 16, QChar('0'));
}

void TRfpWriteAnswer::Decode(TNduReader &reader)
{
    Rfp = reader.word();
    Status = reader.byte();
}

QString TRfpWriteAnswer::Describe() const
{
    return RfpStatus(Rfp, Status);
}

void TRfpReadAnswer::Decode(TNduReader &reader)
{
    Rfp = reader.word();
    Status = reader.byte();
    Value = reader.byte();
}

QString TRfpReadAnswer::Describe() const
{
    return RfpStatus(Rfp, Status) + QStringLiteral(" value=%1").arg(Value);
}

void TRFPResetCfm::Decode(TNduReader &reader)
{
    // The status is read before the RFP number here, the reverse of the other RFP answers.
    Status = reader.byte();
    Rfp = reader.word();
}

QString TRFPResetCfm::Describe() const
{
    return RfpStatus(Rfp, Status);
}

void TRFPHwPcsReadCfm::Decode(TNduReader &reader)
{
    Rfp = reader.word();
    Status = reader.byte();
    // boundedText throws once TNduReader::TextLimit characters pass without a terminating 0.
    Pcs = reader.boundedText();
}

QString TRFPHwPcsReadCfm::Describe() const
{
    return RfpStatus(Rfp, Status) + QStringLiteral(" pcs=\"%1\"").arg(Pcs.toQString());
}

QString RfpUpdateStatusToStr(std::uint8_t status)
{
    switch (status) {
    case RfpUpdateInProgress:
        return Tr("ERROR: RFP update in progress!");
    case RfpUpdateWrongGeneration:
        return Tr("ERROR: Wrong RFP generation value!");
    case RfpUpdateEmptyList:
        return Tr("ERROR: List of RFP numbers is empty!");
    case RfpUpdateNotPossible:
        return Tr("ERROR: Not possible to update RFPs!");
    case RfpUpdateStxMissing:
        return Tr("ERROR: STX is missing from RFP!");
    case RfpUpdateAckMissing:
        return Tr("ERROR: ACK is missing from RFP!");
    case RfpUpdateNoModemMode:
        return Tr("ERROR: RFP will not enter modem mode!");
    case RfpUpdateNoDriverResponse:
        return Tr("ERROR: No response from RFP driver!");
    case RfpUpdateMonitorOrCrcError:
        return Tr("ERROR: Monitor error on RFP4 or CRC error on RFP5!");
    case RfpUpdateRfpDead:
        return Tr("ERROR: RFP is dead. Use RurizovErid!");
    case RfpUpdateSucceeded:
        return Tr("RFP successfully upgraded!");
    // Covers RfpUpdateProgress (0), a plain progress report, as well as every value above 11.
    default:
        return {};
    }
}

void TUpdateRfpSwProgressInd::Decode(TNduReader &reader)
{
    UpdateStatus = reader.byte();
    Rfp = reader.word();
    Percent = reader.byte();
}

QString TUpdateRfpSwProgressInd::Describe() const
{
    // On the end-of-update indication (RFP 0xFFFF), only the status is shown; the RFP number and
    // percent are left out.
    if (EndsUpdate())
        return QStringLiteral("status=%1 end of update").arg(UpdateStatus);
    return QStringLiteral("status=%1 rfp=%2 percent=%3").arg(UpdateStatus).arg(Rfp).arg(Percent);
}

void TEmbeddedRfpSwDesCfm::Decode(TNduReader &reader)
{
    Generation = reader.byte();
    Description = reader.boundedText();
}

QString TEmbeddedRfpSwDesCfm::Describe() const
{
    return QStringLiteral("generation=%1 description=\"%2\"").arg(Generation).arg(Description.toQString());
}
