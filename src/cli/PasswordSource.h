#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Where halvo-cli takes the login password from, in this order: the file of
// --password-file (its first line), the environment variable HALVO_PASSWORD,
// or a prompt without echo when standard input is a terminal.
class TPasswordSource
{
public:
    static constexpr const char *EnvironmentVariable = "HALVO_PASSWORD";

    explicit TPasswordSource(QString passwordFile) : m_file(std::move(passwordFile)) { }

    // Whether asking again after a refusal can give a different password.
    bool CanAskAgain() const { return m_file.isEmpty() && !qEnvironmentVariableIsSet(EnvironmentVariable); }
    // Empty optional with error set when there is no password to be had.
    std::optional<QByteArray> Password(const QString &prompt, QString *error) const;
    // Before connecting, so a bad source uses up no login try at the
    // server: the file is readable, a given password fits the request and is
    // not empty, and some source exists. A prompt is checked when typed.
    bool Check(QString *error) const;
    // Why the password cannot be sent, or empty when it can.
    static QString Problem(const QByteArray &password);

private:
    static std::optional<QByteArray> PromptWithoutEcho(const QString &prompt);
    QString m_file;
};
