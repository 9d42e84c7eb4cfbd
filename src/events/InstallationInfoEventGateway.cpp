/*
 * Builds installation info request NDUs. Write requests serialise their fields into a TBuf with
 * ByteBufferHandling and send it with the family's event code and a sub-event code. Every text
 * passes a length check first, so one over-long field aborts the whole request with ERequestError
 * and no NDU is built.
 */
#include "InstallationInfoEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/Translation.h"

namespace {

void AddText(TBuf &buffer, const std::string &text)
{
    // Length is counted in bytes of the std::string; a text of exactly MaxTextLength is accepted.
    if (text.size() > TInstallationInfoEventGateway::MaxTextLength)
        throw ERequestError(Tr("The text \"%1\" is longer than %2 characters.")
                                .arg(QString::fromLatin1(text))
                                .arg(TInstallationInfoEventGateway::MaxTextLength)
                                .toStdString());
    ByteBufferHandling::AddString(buffer, text, true);
}

} // namespace

TEventNduPtr TInstallationInfoEventGateway::CompanyInfoReadReq() const
{
    return NewNdu(EventCode, CompanyInfoReadReqCode, 0);
}

TEventNduPtr TInstallationInfoEventGateway::CompanyInfoWriteReq(const TCompanyInfo &info) const
{
    TBuf data;
    // Texts go out in array order, which is the wire order of CompanyText.
    for (const std::string &text : info)
        AddText(data, text);
    return NewNduWithData(EventCode, CompanyInfoWriteReqCode, 0, data);
}

TEventNduPtr TInstallationInfoEventGateway::EmailInfoReadReq() const
{
    return NewNdu(EventCode, EmailInfoReadReqCode, 0);
}

TEventNduPtr TInstallationInfoEventGateway::EmailInfoWriteReq(const TEmailInfo &info) const
{
    // Interval is unsigned, so only the upper bound can be exceeded: 31 throws, while 0 to 30
    // pass.
    if (info.Interval > MaxInterval)
        throw ERequestError(Tr("The sending interval is %1 days; at most %2 are possible.")
                                .arg(info.Interval)
                                .arg(MaxInterval)
                                .toStdString());
    TBuf data;
    ByteBufferHandling::AddByte(data, info.Interval);
    // The layout is the interval byte, then the port low byte first, then the seven texts.
    ByteBufferHandling::AddWord(data, info.SmtpPort, ByteBufferHandling::LsbFirst);
    for (const std::string &text : info.Texts)
        AddText(data, text);
    return NewNduWithData(EventCode, EmailInfoWriteReqCode, 0, data);
}

TEventNduPtr TInstallationInfoEventGateway::SmtpPasswordWriteReq(const std::string &password) const
{
    // Not cut: the server would keep a password other than the one typed.
    // Not repeated in the error text either.
    if (password.size() > MaxTextLength)
        throw ERequestError(
            Tr("The password is longer than %1 characters.").arg(MaxTextLength).toStdString());
    TBuf data;
    ByteBufferHandling::AddString(data, password, true);
    return NewNduWithData(EventCode, SmtpPasswordWriteReqCode, 0, data);
}
