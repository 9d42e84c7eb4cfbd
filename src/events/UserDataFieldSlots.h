/*
 * Maps user field bits to the TUserRecord members holding their texts, and to display names.
 * WithText picks one bounded-string member by bit and passes it to a callback. Callers can then
 * write one piece of code for slots of differing capacity, as the request builder does with each
 * slot's Capacity. FieldName gives the label for monitors and logs. Both switch on the same
 * UserField constants, so a new field needs a case in each.
 */
#pragma once

#include "events/UserDataMessages.h"

// The text slot of each user field bit, shared by the decoder, the request
// builders and the descriptions. Bits without a slot (the line type and
// numbers, skipped texts) give nothing.
namespace UserDataFieldSlots {

// Calls f with the bounded text of the bit; Record is TUserRecord, const or not.
template<class Record, class F> void WithText(Record &r, unsigned bit, F f)
{
    using namespace UserField;
    // f is called at most once and is instantiated for every slot's type, so it must accept any of
    // them, such as a lambda with an auto parameter.
    switch (bit) {
    case Ipei:
        f(r.Ipei);
        break;
    case LocalNumber:
        f(r.LocalNumber);
        break;
    case Name:
        f(r.Name);
        break;
    case StandbyText:
        f(r.StandbyText);
        break;
    case PresentationText:
        f(r.PresentationText);
        break;
    case AccessCode:
        f(r.AccessCode);
        break;
    case ServiceStatus:
        f(r.ServiceStatus);
        break;
    case AuthenticationUser:
        f(r.AuthenticationUser);
        break;
    case AuthenticationPassword:
        f(r.AuthenticationPassword);
        break;
    case SipUserName:
        f(r.SipUserName);
        break;
    case CfuNumber:
        f(r.CfuNumber);
        break;
    // TextFieldAlternate shares the TextFieldA slot, so both bits read and write the same member.
    case TextFieldA:
    case TextFieldAlternate:
        f(r.TextFieldA);
        break;
    case TextFieldB:
        f(r.TextFieldB);
        break;
    case TextFieldC:
        f(r.TextFieldC);
        break;
    case PbxConnection:
        f(r.PbxConnection);
        break;
    case PpPartNumber:
        f(r.PpPartNumber);
        break;
    case PpPcs:
        f(r.PpPcs);
        break;
    case TextFieldD:
        f(r.TextFieldD);
        break;
    case TextFieldE:
        f(r.TextFieldE);
        break;
    case SipStatus:
        f(r.SipStatus);
        break;
    // The line type, port, card and shelf bits land here, so callers that need them must handle
    // those bits themselves, as AddUserFields does.
    default:
        break;
    }
}

// The field's name in monitors and logs.
inline const char *FieldName(unsigned bit)
{
    using namespace UserField;
    // Unlike WithText, this also covers the line type and the line numbers.
    switch (bit) {
    case Ipei:
        return "ipei";
    case LocalNumber:
        return "number";
    case Name:
        return "name";
    case StandbyText:
        return "standby";
    case PresentationText:
        return "presentation";
    case AccessCode:
        return "access";
    case LineType:
        return "line";
    case Lid:
        return "lid";
    case Card:
        return "card";
    case Shelf:
        return "shelf";
    case ServiceStatus:
        return "service";
    case AuthenticationUser:
        return "authUser";
    case AuthenticationPassword:
        return "authPassword";
    case SipUserName:
        return "sipUser";
    case CfuNumber:
        return "cfu";
    case TextFieldA:
        return "textA";
    case TextFieldB:
        return "textB";
    case TextFieldC:
        return "textC";
    case PbxConnection:
        return "pbx";
    case PpPartNumber:
        return "ppPartNumber";
    case PpPcs:
        return "ppPcs";
    case TextFieldD:
        return "textD";
    case TextFieldE:
        return "textE";
    case SipStatus:
        return "sipStatus";
    // Both text A bits show as "textA", so a log line cannot tell them apart.
    case TextFieldAlternate:
        return "textA";
    // An unknown bit gets the generic "field" label and does not fail.
    default:
        return "field";
    }
}

} // namespace UserDataFieldSlots
