// German words for the system's error codes: nothing the user reads falls back to English.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "win32/error_text.h"
#include "win32/system_error.h"

namespace {

// Encodes each UTF-16 unit on its own into one to three UTF-8 bytes, which is enough for the text
// compared here. For example, ä (U+00E4) becomes 0xC0|3 = 0xC3, then 0x80|0x24 = 0xA4.
std::string utf8(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

TEST(ErrorText, KnownCodesInEveryFormGiveTheSameGermanWords)
{
    struct Case {
        std::u16string text;
        const char* wanted;
    };
    // Each expected text comes from every form its code can take: a Win32 error, that error
    // wrapped as an HRESULT, a matching COM code, or one or more errno values. All layers must
    // therefore meet at the same words.
    const Case cases[] = {
        {win32::error_text(ERROR_ACCESS_DENIED), "Zugriff verweigert"},
        {win32::hresult_text(E_ACCESSDENIED), "Zugriff verweigert"},
        {win32::hresult_text(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), "Zugriff verweigert"},
        {win32::errno_text(EACCES), "Zugriff verweigert"},
        {win32::errno_text(EPERM), "Zugriff verweigert"},
        {win32::error_text(ERROR_DISK_FULL), "Datenträger voll"},
        {win32::errno_text(ENOSPC), "Datenträger voll"},
        {win32::errno_text(EROFS), "Datenträger schreibgeschützt"},
        {win32::errno_text(ENOENT), "Datei nicht gefunden"},
        {win32::errno_text(EISDIR), "ist ein Ordner"},
        {win32::errno_text(ENOTDIR), "ist eine Datei"},
        {win32::errno_text(ENXIO), "keine gewöhnliche Datei"},
        {win32::hresult_text(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)), "Pfad nicht gefunden"},
        {win32::hresult_text(E_OUTOFMEMORY), "nicht genügend Arbeitsspeicher"},
        {win32::errno_text(ENOMEM), "nicht genügend Arbeitsspeicher"},
        {win32::hresult_text(E_FAIL), "Vorgang fehlgeschlagen"},
        {win32::hresult_text(std::int32_t(0x88982F60u)), "Bild beschädigt"},
        {win32::errno_text(ENAMETOOLONG), "Name oder Pfad zu lang"},
        {win32::errno_text(ELOOP), "Verknüpfung führt im Kreis"},
        {win32::hresult_text(HRESULT_FROM_WIN32(ERROR_CANT_RESOLVE_FILENAME)),
         "Verknüpfung führt im Kreis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(c.text), c.wanted);
}

TEST(ErrorText, AnUnknownCodeGetsGermanWordsWithItsNumber)
{
    // Win32 and errno numbers print in decimal, while HRESULTs print as 0x followed by eight
    // upper-case hex digits.
    EXPECT_EQ(utf8(win32::error_text(4242)), "unbekannter Fehler 4242");
    EXPECT_EQ(utf8(win32::hresult_text(std::int32_t(0x80AB0001u))),
              "unbekannter Fehler 0x80AB0001");
    // A Win32 code without words in its HRESULT form still names the whole code.
    EXPECT_EQ(utf8(win32::hresult_text(HRESULT_FROM_WIN32(4242))), "unbekannter Fehler 0x80071092");
    // An errno that the layers report as the general failure keeps its own number.
    EXPECT_EQ(utf8(win32::errno_text(EPROTO)), "unbekannter Fehler " + std::to_string(EPROTO));
    // EIO is checked by substring only, so its text may carry more around those words.
    EXPECT_NE(utf8(win32::errno_text(EIO)).find("Ein-/Ausgabefehler"), std::string::npos);
}

// Every errno the layers map has words of its own, never the general failure's.
TEST(ErrorText, EveryMappedErrnoHasWords)
{
    // Scans errno values 1 through 133. Values that error_from_errno sends to ERROR_GEN_FAILURE
    // are skipped, because those are the ones that get the unknown-code text with their number, as
    // the EPROTO check shows.
    for (int number = 1; number < 134; ++number) {
        if (win32::error_from_errno(number) == ERROR_GEN_FAILURE)
            continue;
        EXPECT_EQ(utf8(win32::errno_text(number)).find("unbekannter"), std::string::npos)
            << "errno " << number;
    }
}

} // namespace
