#pragma once

#include <cstdint>

// The notifications jobs post to the user interface: a number naming the job
// and two integers, a code (0 success and 1 failure throughout, others are
// progress) and a value.
namespace JobNotification {

enum Number : int {
    WM_STARTUP_TEST_DONE = 0x9389,
    WM_INSTALLATION_SUMMARY_DONE = 0x938A,
    WM_FLASH_LOADER = 0x938B,
    WM_USER_DATA_BACKUP = 0x938C,
    WM_RFP_CONFIG = 0x938D,
    WM_ANALOGUE_CONFIG = 0x938E,
    WM_USER_READ = 0x938F,
    WM_SYSTEM_CONFIG_DONE = 0x9390,
    WM_PP_STATISTIC = 0x9391,
    WM_RFP_WRITE_CONFIG = 0x9392,
    WM_RFP_STATISTIC = 0x9393,

    WM_CONFIG_EXPORT = 0x93A0,
    WM_CONFIG_APPLY = 0x93A1,
};

// Codes every notification uses.
enum Code : int { Success = 0, Failure = 1 };

// WM_FLASH_LOADER: value = bytes of the image sent so far; cancelled is final.
enum FlashLoaderCode : int { FlashProgress = 2, FlashCancelled = 3 };

// WM_USER_DATA_BACKUP: restore progress carries a percentage, backup
// progress the bytes received so far.
enum UserDataBackupCode : int { RestoreProgress = 3, BackupProgress = 4 };
// The value of its failure; any other value is the code the server returned.
enum UserDataBackupError : int { GeneralError = 0, CheckSumError = 1, FileError = 2 };

// WM_USER_READ (value = PPID), WM_PP_STATISTIC (PPID), WM_RFP_STATISTIC (RFP
// number): one entry stored.
enum EntryCode : int { EntryStored = 2 };

// Whether the job's body returns after posting this code.
bool IsFinal(int number, int code);

} // namespace JobNotification
