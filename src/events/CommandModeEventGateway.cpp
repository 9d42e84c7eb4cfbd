/*
 * Builds the Command mode text request: the text plus a terminating 0 byte as data, mode switch 0.
 */
#include "CommandModeEventGateway.h"

#include "events/ByteBufferHandling.h"

TEventNduPtr TCommandModeEventGateway::CommandModeTextReq(const std::string &text) const
{
    TBuf data;
    ByteBufferHandling::AddString(data, text, true);
    return NewNduWithData(EventCode, CommandModeTextReqCode, 0, data);
}
