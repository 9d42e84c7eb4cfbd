#pragma once

#include <QString>

// Every user-visible text goes through Tr: it is looked up in the gettext
// catalogue of the text domain "halvo" and comes back as written when there
// is no translation.
QString Tr(const char *text);
// The same lookup in another text domain (the serial monitor has its own).
QString TrDomain(const char *domain, const char *text);
// Marks a text for the catalogue where it is only stored (a table of
// headers, say): xgettext collects it, and Tr translates it where it is shown.
constexpr const char *TrNoop(const char *text)
{
    return text;
}

namespace Translation {

inline constexpr const char *TextDomain = "halvo";
inline constexpr const char *SerialMonitorDomain = "serialmonitor";

// Binds the text domains to the folder holding the compiled catalogues and
// takes the language from the environment. Call once at start-up.
void InitTranslation();
// The folder searched: $HALVO_LOCALEDIR, the installed folder next to the
// program, the build tree, then the install prefix.
QString LocaleDir();

} // namespace Translation
