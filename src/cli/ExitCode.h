#pragma once

// What halvo-cli returns; scripts rely on these numbers, so they never change.
enum class ExitCode : int {
    Success = 0,
    InternalError = 1,
    BadInput = 2,
    CannotConnect = 3,
    LoginRefused = 4,
    Timeout = 5,
    RequestRefused = 6,
    ConnectionLost = 7,
    // The serial link's server rejects every frame sent (15 02).
    FramesRejected = 8,
    // config diff (and apply --dry-run): the file and the server differ.
    DifferencesFound = 9,
};
