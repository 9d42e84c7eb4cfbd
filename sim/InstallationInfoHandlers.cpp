/*
 * Answers the installation info family of event 0x34. Reads send the company or e-mail confirm
 * built from the model. Writes parse the whole request and store it only if every field is
 * present, each text is at most MaxTextLength characters, nothing follows the texts and the
 * interval is at most MaxInterval; otherwise nothing changes. The SMTP password is stored, and no
 * request reads it. The model's textsWithoutNul fault applies to the last text of each confirm.
 */
#include "InstallationInfoHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

#include <array>
#include <optional>

namespace {

enum Request : std::uint8_t {
    CompanyInfoRead = 0x20,
    CompanyInfoWrite = 0x21,
    EmailInfoRead = 0x23,
    EmailInfoWrite = 0x24,
    SmtpPasswordWrite = 0x26,
};
constexpr std::uint8_t CompanyInfoCfm = 0x22;
constexpr std::uint8_t EmailInfoCfm = 0x25;

// count texts of at most MaxTextLength characters, nothing after them.
template<std::size_t N> std::optional<std::array<QByteArray, N>> ReadTexts(WireReader &reader)
{
    std::array<QByteArray, N> texts;
    for (QByteArray &text : texts) {
        const auto read = reader.text();
        // A text longer than MaxTextLength, such as 51 characters, refuses the whole write rather
        // than being cut short.
        if (!read || read->size() > InstallationInfoHandlers::MaxTextLength)
            return std::nullopt;
        text = *read;
    }
    // Bytes left after the last text refuse the write too, so a request with an extra text changes
    // nothing.
    if (!reader.atEnd())
        return std::nullopt;
    return texts;
}

} // namespace

InstallationInfoHandlers::InstallationInfoHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
}

void InstallationInfoHandlers::registerOn(SimServer &server)
{
    for (const std::uint8_t code :
         {CompanyInfoRead, CompanyInfoWrite, EmailInfoRead, EmailInfoWrite, SmtpPasswordWrite}) {
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
    // Of the five codes, only the password write is passed to addSecretRequest.
    server.addSecretRequest(Event, SmtpPasswordWrite);
}

void InstallationInfoHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    WireReader reader(data);
    switch (subEvent) {
    case CompanyInfoRead:
        return sendCompany();
    case EmailInfoRead:
        return sendEmail();
    case CompanyInfoWrite:
        // A malformed write changes nothing.
        if (const auto texts = ReadTexts<InstallationModel::CompanyTextCount>(reader))
            m_model.company = *texts;
        return;
    case EmailInfoWrite: {
        const auto interval = reader.byte();
        const auto port = reader.word();
        const auto texts = ReadTexts<InstallationModel::EmailTextCount>(reader);
        // The interval, port and texts are stored together or not at all. An interval of 31
        // refuses the write even when every text is well formed.
        if (interval && port && texts && *interval <= MaxInterval) {
            m_model.emailInterval = *interval;
            m_model.smtpPort = *port;
            m_model.email = *texts;
        }
        return;
    }
    case SmtpPasswordWrite:
        if (const auto texts = ReadTexts<1>(reader))
            m_model.smtpPassword = texts->front();
        return;
    default:
        return;
    }
}

void InstallationInfoHandlers::sendCompany()
{
    WireWriter out;
    for (int i = 0; i < InstallationModel::CompanyTextCount; ++i) {
        const bool last = i == InstallationModel::CompanyTextCount - 1;
        // faults.textsWithoutNul is passed to text() only for the last of the company texts.
        out.text(m_model.company[std::size_t(i)], last && m_model.faults.textsWithoutNul);
    }
    m_server.send(SimServer::makeNdu(Event, CompanyInfoCfm, out.data()));
}

void InstallationInfoHandlers::sendEmail()
{
    WireWriter out;
    // The confirm's layout matches what EmailInfoWrite reads: the interval byte, the port word,
    // then the e-mail texts in model order.
    out.byte(m_model.emailInterval).word(m_model.smtpPort);
    for (int i = 0; i < InstallationModel::EmailTextCount; ++i) {
        const bool last = i == InstallationModel::EmailTextCount - 1;
        out.text(m_model.email[std::size_t(i)], last && m_model.faults.textsWithoutNul);
    }
    m_server.send(SimServer::makeNdu(Event, EmailInfoCfm, out.data()));
}
