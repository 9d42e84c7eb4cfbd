#pragma once

#include "foundation/Translation.h"

#include <clocale>
#include <cstdlib>

// Switches the texts to LANGUAGE as a user's environment would. The
// catalogues come from HALVO_LOCALEDIR, which CTest sets to the build tree's
// locale folder.
inline void UseLanguage(const char *language)
{
    setenv("LANGUAGE", language, 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    Translation::InitTranslation();
    std::setlocale(LC_ALL, "C.UTF-8");
}
