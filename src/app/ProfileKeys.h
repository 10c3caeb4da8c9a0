/*
 * Declares each setting as a constant ProfileKey record that CConfig takes whole. The file field
 * picks the path, and section and key address the entry. Which read is made, text or integer,
 * decides whether defText or defInt applies.
 */
#pragma once

// Every section, key and default of the two profile files, in one place: no
// caller spells a section, key or default of its own.

namespace brivex {

// CConfig::FilePath maps Dialer to kDialerIni and every other value to kSysqorIni.
enum class ProfileFileId { Dialer, Sysqor };

struct ProfileKey {
    ProfileFileId file;
    const char* section;
    const char* key;
    const char* defText;   // default of a string read
    // Only an integer read uses it; most keys leave it 0.
    int defInt;            // default of an integer read
    unsigned bufferSize;   // buffer of a string read, terminator included
};

// These are file names only; CConfig puts the system directory in front of them.
inline constexpr const char* kDialerIni = "fer_dialer.ini";
inline constexpr const char* kSysqorIni = "sysqor.ini";

// The default dial-up account: the operator's provisioned user at its realm.
inline constexpr const char* kDefaultUserName = "cdma@corvana.example";

namespace keys {

using F = ProfileFileId;
// clang-format off
inline constexpr ProfileKey PhoneNumber   {F::Dialer, "phonenumber",     "text",        "#777",   0,  64};
// Its default is the account constant above rather than a literal of its own.
inline constexpr ProfileKey UserName      {F::Dialer, "username",        "text",        kDefaultUserName, 0, 64};
inline constexpr ProfileKey Password      {F::Dialer, "password",        "text",        "KWD",    0,  64};
inline constexpr ProfileKey BaudRate      {F::Dialer, "baudrate",        "num",         "115200", 0,  64};
// By the buffer rule, 11 leaves room for at most 10 characters of port name; the default is empty.
inline constexpr ProfileKey ComPort       {F::Dialer, "comport",         "num",         "",       0,  11};
inline constexpr ProfileKey Top           {F::Dialer, "top",             "num",         "0",      0,  64};
// Both defaults are -1, so when the key is missing CConfig::DtmfMode sees a number other than 0
// and returns 0.
inline constexpr ProfileKey DtmfLen       {F::Dialer, "dtmf_len",        "num",         "-1",    -1,  64};
// pref_mode and hybrid use the same -1 defaults as dtmf_len.
inline constexpr ProfileKey PrefMode      {F::Dialer, "pref_mode",       "num",         "-1",    -1,  64};
inline constexpr ProfileKey Hybrid        {F::Dialer, "hybrid",          "num",         "-1",    -1,  64};
inline constexpr ProfileKey ChgUsb        {F::Dialer, "chg_usb",         "num",         "0",      0,  64};
inline constexpr ProfileKey CallbackMax   {F::Dialer, "callback_max",    "num",         "",       0,  64};
inline constexpr ProfileKey UnicodeMax    {F::Dialer, "unicode_max",     "num",         "",       0,  64};
inline constexpr ProfileKey AsciiMax      {F::Dialer, "ascii_max",       "num",         "",       0,  64};
inline constexpr ProfileKey SmsCount      {F::Dialer, "SmsC",            "smscnt",      "",       0,  64};
inline constexpr ProfileKey CallId        {F::Dialer, "call_id",         "num",         "",       0,  64};
inline constexpr ProfileKey ChvEnable     {F::Dialer, "chv_enable",      "num",         "0",      0,  64};
inline constexpr ProfileKey Chv1Count     {F::Dialer, "chv1_cnt",        "num",         "0",      0,  64};
inline constexpr ProfileKey Chv1PukCount  {F::Dialer, "chv1_pukcnt",     "num",         "0",      0,  64};
// Buffers of 9 cap this key and the next at 8 characters.
inline constexpr ProfileKey Chv1          {F::Dialer, "chv1",            "num",         "5960",   0,   9};
inline constexpr ProfileKey Chv1Temp      {F::Dialer, "chv1_temp",       "num",         "",       0,   9};
// The four rssi keys share one section and differ only by key and default.
inline constexpr ProfileKey RssiOneEvdo   {F::Dialer, "rssi",            "OneEVDO",     "16",     0,  64};
inline constexpr ProfileKey RssiOneOne    {F::Dialer, "rssi",            "OneOne",      "9",      0,  64};
inline constexpr ProfileKey RssiOne       {F::Dialer, "rssi",            "One",         "16",     0,  64};
inline constexpr ProfileKey RssiEvdo      {F::Dialer, "rssi",            "EVDO",        "21",     0,  64};
inline constexpr ProfileKey ModemSwVer    {F::Dialer, "modem",           "sw_ver",      " ",      0,  64};
inline constexpr ProfileKey ModemCompDate {F::Dialer, "modem",           "comp_date",   "",       0,  64};
inline constexpr ProfileKey ModemHwVer    {F::Dialer, "modem",           "hw_ver",      "",       0,  64};
inline constexpr ProfileKey ModemMin      {F::Dialer, "modem",           "min",         "",       0,  64};
inline constexpr ProfileKey ModemEsn      {F::Dialer, "modem",           "esn",         "",       0,  64};
inline constexpr ProfileKey ModemMdn      {F::Dialer, "modem",           "mdn",         "",       0,  64};
inline constexpr ProfileKey UserFlag      {F::Dialer, "userflag",        "num",         "0",      0,  64};
// A buffer of 6 caps the stored count at 5 characters.
inline constexpr ProfileKey HistoryNum    {F::Dialer, "history_num",     "num",         "0",      0,   6};
// The text and integer defaults agree, so Text, Int and Number all give 50 when the key is
// missing.
inline constexpr ProfileKey DownloadMax   {F::Dialer, "UserSetMaxLimit", "DownloadMax", "50",    50,  64};
inline constexpr ProfileKey UploadMax     {F::Dialer, "UserSetMaxLimit", "UploadMax",   "50",    50,  64};
// This is the largest buffer of the set.
inline constexpr ProfileKey CurDir        {F::Dialer, "Curdir",          "dir",         "",       0, 260};
// It is the only key kept in the sysqor file.
inline constexpr ProfileKey SysinfSleep   {F::Sysqor, "sysinf",          "slps",        "5",      5,  64};
// clang-format on

}  // namespace keys
}  // namespace brivex
