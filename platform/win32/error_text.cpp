/*
 * Turns Win32 error codes, HRESULTs and errno values into German text by linear lookup in three
 * fixed tables of code and text pairs. hresult_text unwraps an HRESULT in the Win32 facility and
 * tries the Win32 table before its own. errno_text tries its own table, then translates the errno
 * through error_from_errno and reuses error_text. A code found in no table yields "unbekannter
 * Fehler" followed by its number, so every call returns non-empty text.
 */
#include "win32/error_text.h"

#include <cerrno>
#include <cstdio>

#include "win32/system_error.h"

namespace {

// The text is a string literal, so the pointer stays valid for the whole run and find can hand it
// out directly.
struct Words {
    std::uint32_t code;
    const char16_t* text;
};

// Keyed by Win32 error code; hresult_text also uses it for S_OK and for HRESULTs of the 0x8007xxxx
// form, so a code added here gains text in its HRESULT form too.
constexpr Words win32_words[] = {
    {ERROR_SUCCESS, u"kein Fehler"},
    {ERROR_FILE_NOT_FOUND, u"Datei nicht gefunden"},
    {ERROR_PATH_NOT_FOUND, u"Pfad nicht gefunden"},
    {ERROR_TOO_MANY_OPEN_FILES, u"zu viele geöffnete Dateien"},
    {ERROR_ACCESS_DENIED, u"Zugriff verweigert"},
    {ERROR_INVALID_HANDLE, u"ungültiges Handle"},
    {ERROR_NOT_ENOUGH_MEMORY, u"nicht genügend Arbeitsspeicher"},
    {14, u"nicht genügend Arbeitsspeicher"}, // ERROR_OUTOFMEMORY
    {ERROR_NO_MORE_FILES, u"keine weiteren Dateien"},
    {19, u"Datenträger schreibgeschützt"}, // ERROR_WRITE_PROTECT
    {ERROR_WRITE_FAULT, u"Schreibfehler"},
    {ERROR_READ_FAULT, u"Lesefehler"},
    {ERROR_GEN_FAILURE, u"allgemeiner Systemfehler"},
    {ERROR_SHARING_VIOLATION, u"Datei wird gerade verwendet"},
    {ERROR_HANDLE_EOF, u"Dateiende erreicht"},
    {ERROR_NOT_SUPPORTED, u"nicht unterstützt"},
    {ERROR_FILE_EXISTS, u"Datei existiert bereits"},
    {ERROR_INVALID_PARAMETER, u"ungültiger Parameter"},
    {ERROR_DISK_FULL, u"Datenträger voll"},
    {ERROR_INSUFFICIENT_BUFFER, u"Puffer zu klein"},
    {ERROR_INVALID_NAME, u"ungültiger Name"},
    {ERROR_ALREADY_EXISTS, u"eine Datei oder ein Ordner dieses Namens ist schon vorhanden"},
    {ERROR_FILENAME_EXCED_RANGE, u"Name oder Pfad zu lang"},
    {ERROR_DIRECTORY, u"ungültiger Ordnername"},
    {ERROR_NO_UNICODE_TRANSLATION, u"ungültige Zeichen im Namen"},
    {ERROR_CANT_RESOLVE_FILENAME, u"Verknüpfung führt im Kreis"},
};

// The failure codes of COM, the storage functions and the imaging component.
constexpr Words hresult_words[] = {
    {0x80004001u, u"nicht implementiert"},                         // E_NOTIMPL
    {0x80004002u, u"Schnittstelle nicht unterstützt"},             // E_NOINTERFACE
    {0x80004003u, u"ungültiger Zeiger"},                           // E_POINTER
    {0x80004004u, u"Vorgang abgebrochen"},                         // E_ABORT
    {0x80004005u, u"Vorgang fehlgeschlagen"},                      // E_FAIL
    {0x8000FFFFu, u"unerwarteter Fehler"},                         // E_UNEXPECTED
    {0x80010106u, u"COM ist in diesem Thread anders eingestellt"}, // RPC_E_CHANGED_MODE
    {0x80040110u, u"Klasse unterstützt keine Aggregation"},        // CLASS_E_NOAGGREGATION
    {0x80040154u, u"Klasse nicht registriert"},                    // REGDB_E_CLASSNOTREG
    {0x800401F0u, u"COM nicht initialisiert"},                     // CO_E_NOTINITIALIZED
    {0x80030001u, u"ungültige Funktion"},                          // STG_E_INVALIDFUNCTION
    {0x80030005u, u"Zugriff verweigert"},                          // STG_E_ACCESSDENIED
    {0x80030009u, u"ungültiger Zeiger"},                           // STG_E_INVALIDPOINTER
    {0x80030019u, u"Suchfehler in der Datei"},                     // STG_E_SEEKERROR
    {0x8003001Du, u"Schreibfehler"},                               // STG_E_WRITEFAULT
    {0x8003001Eu, u"Lesefehler"},                                  // STG_E_READFAULT
    {0x80030070u, u"Datenträger voll"},                            // STG_E_MEDIUMFULL
    {0x800300FFu, u"ungültige Kennzeichen"},                       // STG_E_INVALIDFLAG
    {0x88982F04u, u"Bildobjekt im falschen Zustand"},              // WINCODEC_ERR_WRONGSTATE
    {0x88982F05u, u"Wert außerhalb des gültigen Bereichs"},        // WINCODEC_ERR_VALUEOUTOFRANGE
    {0x88982F07u, u"unbekanntes Bildformat"},         // WINCODEC_ERR_UNKNOWNIMAGEFORMAT
    {0x88982F0Cu, u"Bildobjekt nicht initialisiert"}, // WINCODEC_ERR_NOTINITIALIZED
    {0x88982F0Du, u"Bild bereits gesperrt"},          // WINCODEC_ERR_ALREADYLOCKED
    {0x88982F50u, u"Bildkomponente nicht gefunden"},  // WINCODEC_ERR_COMPONENTNOTFOUND
    {0x88982F51u, u"Bild zu groß"},                   // WINCODEC_ERR_IMAGESIZEOUTOFRANGE
    {0x88982F60u, u"Bild beschädigt"},                // WINCODEC_ERR_BADIMAGE
    {0x88982F61u, u"Bildkopf beschädigt"},            // WINCODEC_ERR_BADHEADER
    {0x88982F62u, u"Bild ohne Einzelbild"},           // WINCODEC_ERR_FRAMEMISSING
    {0x88982F72u, u"Bild kann nicht gelesen werden"}, // WINCODEC_ERR_STREAMREAD
    {0x88982F80u, u"Pixelformat nicht unterstützt"},  // WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT
    {0x88982F81u, u"Bildvorgang nicht unterstützt"},  // WINCODEC_ERR_UNSUPPORTEDOPERATION
    {0x88982F8Cu, u"Puffer zu klein"},                // WINCODEC_ERR_INSUFFICIENTBUFFER
};

// errno values that say more than their Win32 code.
constexpr Words errno_words[] = {
    {EROFS, u"Datenträger schreibgeschützt"},
    {EISDIR, u"ist ein Ordner"},
    {ENOTDIR, u"ist eine Datei"},        // where a folder should be
    {ENXIO, u"keine gewöhnliche Datei"}, // a FIFO, socket or device where a file should be
    {ENOTEMPTY, u"Ordner nicht leer"},
    {EIO, u"Ein-/Ausgabefehler"},
    {EAGAIN, u"Ressource vorübergehend nicht verfügbar"},
    {EINTR, u"Aufruf unterbrochen"},
    {EXDEV, u"nicht über Dateisysteme hinweg möglich"},
    {EMLINK, u"zu viele Verweise"},
    {EFBIG, u"Datei zu groß"},
    {EOVERFLOW, u"Wert zu groß"},
    {ENODEV, u"Gerät nicht vorhanden"},
    {ETIMEDOUT, u"Zeitüberschreitung"},
    {ENOSYS, u"Funktion nicht verfügbar"},
    {EOPNOTSUPP, u"nicht unterstützt"},
    {EDEADLK, u"Verklemmung vermieden"},
};

// Returns the text of the first row whose code matches, or nullptr; if a code appeared twice, the
// earlier row would win.
template <std::size_t N> const char16_t* find(const Words (&table)[N], std::uint32_t code)
{
    for (const Words& words : table)
        if (words.code == code)
            return words.text;
    return nullptr;
}

// Formats the value with the given printf format and widens the ASCII digits one by one onto the
// prefix: 1234 with "%u" gives "unbekannter Fehler 1234", and S_FALSE with "0x%08X" gives
// "unbekannter Fehler 0x00000001".
std::u16string numbered(const char* format, std::uint32_t value)
{
    char digits[32];
    // The longest output here, ten decimal digits or "0x" plus eight hex digits, fits in 32 bytes,
    // so length counts only written characters.
    const int length = std::snprintf(digits, sizeof digits, format, value);
    std::u16string text = u"unbekannter Fehler ";
    for (int i = 0; i < length; ++i)
        text += static_cast<char16_t>(digits[i]);
    return text;
}

} // namespace

namespace win32 {

std::u16string error_text(DWORD code)
{
    if (const char16_t* text = find(win32_words, code))
        return text;
    return numbered("%u", code);
}

std::u16string hresult_text(HRESULT result)
{
    // Taken as unsigned so the masks and the hex keys of hresult_words compare by bit pattern; as
    // a signed value, every failure code would be negative.
    const auto code = static_cast<std::uint32_t>(result);
    // S_OK is checked first because HRESULT_FROM_WIN32 maps ERROR_SUCCESS to 0; 0 therefore gets
    // the Win32 table's text for no error.
    if (result == S_OK)
        return find(win32_words, ERROR_SUCCESS);
    // The Win32 codes in their HRESULT form.
    if ((code & 0xFFFF0000u) == 0x80070000u)
        if (const char16_t* text = find(win32_words, code & 0xFFFFu))
            return text;
    // Also reached by a Win32-facility HRESULT whose low code is unlisted; that kind of value, and
    // success codes other than S_OK such as S_FALSE, find nothing here and end in the hex form.
    if (const char16_t* text = find(hresult_words, code))
        return text;
    return numbered("0x%08X", code);
}

std::u16string errno_text(int error_number)
{
    // Tried before the translation, so EISDIR, for example, reads "ist ein Ordner" rather than the
    // text of the Win32 code it maps to.
    if (const char16_t* text = find(errno_words, static_cast<std::uint32_t>(error_number)))
        return text;
    const DWORD code = error_from_errno(error_number);
    // Every errno without a code of its own comes back as the general failure.
    if (code == ERROR_GEN_FAILURE)
        return numbered("%u", static_cast<std::uint32_t>(error_number));
    // A mapped code that the Win32 table lacks comes out as "unbekannter Fehler" followed by the
    // Win32 number, not the errno.
    return error_text(code);
}

} // namespace win32
