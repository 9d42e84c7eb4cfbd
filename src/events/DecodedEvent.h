#pragma once

#include "events/CommandModeMessages.h"
#include "events/ControlMessages.h"
#include "events/DecodedRecord.h"
#include "events/GainSettingMessages.h"
#include "events/InstallationInfoMessages.h"
#include "events/IwuCardConfigurationMessages.h"
#include "events/MessageList.h"
#include "events/MsfMessages.h"
#include "events/RfpManagementMessages.h"
#include "events/SipSettingsMessages.h"
#include "events/StatisticMessages.h"
#include "events/SystemOptionsMessages.h"
#include "events/TraceMessages.h"
#include "events/UserDataMessages.h"

#include <memory>

using TEventPayload
    = TPayloadVariant<TControlMessages, TMsfMessages, TUserDataMessages, TSystemOptionsMessages,
                      TStatisticMessages, TRfpManagementMessages, TCommandModeMessages, TTraceMessages,
                      TInstallationInfoMessages, TIwuCardConfigurationMessages, TGainSettingMessages,
                      TSipSettingsMessages>;

using TDecodedEvent = TDecodedRecord<TEventPayload>;

// Ownership passes from the decoder to its caller.
using TDecodedEventPtr = std::unique_ptr<TDecodedEvent>;
// A received event decoded once and read by everyone it concerns: the jobs
// (on their threads), the pages and the front ends.
using TSharedEvent = std::shared_ptr<const TDecodedEvent>;
