/*
 * Builds the password request and rejects a password too long for it before any NDU is made.
 */
#include "ControlEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/Translation.h"

TEventNduPtr TControlEventGateway::EnterPassWordReq(const std::string &password) const
{
    // The limit excludes the added 0 byte, so at most 21 data bytes go out.
    if (password.size() > MaxPasswordLength)
        throw ERequestError(
            Tr("The password is longer than %1 characters.").arg(MaxPasswordLength).toStdString());
    TBuf data;
    ByteBufferHandling::AddString(data, password, true);
    return NewNduWithData(EventCode, EnterPassWordReqCode, 0, data);
}
