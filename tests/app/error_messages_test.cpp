// The reason of a failure in the user's words: the library's COM failures by their code,
// the standard exceptions in German, never an exception's English text.
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "app/error_messages.h"
#include "trovix/error.h"
#include "vcl/gui_environment.h"
#include "wic/wincodec.h"

namespace {

// Runs raise and gives the reason text for whatever it throws. CurrentErrorReason is called inside
// the catch block, while the exception is still being handled. If raise returns normally, the
// marker string makes the comparison below fail visibly.
template <class Throw> std::string ReasonOf(Throw raise)
{
    try {
        raise();
    } catch (...) {
        return CurrentErrorReason().utf8();
    }
    return "nothing thrown";
}

TEST(ErrorReason, EveryKindOfFailureGetsGermanWords)
{
    struct Case {
        std::string reason;
        const char* wanted;
    };
    // Each reason is computed while the array is built, so every throw has already run before the
    // first comparison. An HRESULT with no German text keeps its code in hex, as in 0x80AB0001. A
    // thrown int gets the same words without any code.
    const Case cases[] = {
        {ReasonOf([] {
             throw trovix::windows::error_hresult("image.last_error()", WINCODEC_ERR_BADIMAGE, "a",
                                                  "b", 1);
         }),
         "Bild beschädigt"},
        {ReasonOf([] { throw trovix::windows::error_hresult("x", E_OUTOFMEMORY, "a", "b", 1); }),
         "nicht genügend Arbeitsspeicher"},
        {ReasonOf(
             [] { throw trovix::windows::error_hresult("x", HRESULT(0x80AB0001u), "a", "b", 1); }),
         "unbekannter Fehler 0x80AB0001"},
        {ReasonOf([] { trovix::check_assertion(false, "x > 0", "a", "f::g", 7); }),
         "interner Fehler"},
        {ReasonOf([] { throw std::bad_alloc(); }), "nicht genügend Arbeitsspeicher"},
        {ReasonOf([] { throw std::system_error(EROFS, std::generic_category()); }),
         "Datenträger schreibgeschützt"},
        {ReasonOf([] { throw std::runtime_error("bitmap is locked"); }), "interner Fehler"},
        {ReasonOf([] { throw 1; }), "unbekannter Fehler"},
    };
    // The loop has no trace or streamed message per case, so a failure shows only the two strings.
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, c.wanted);
}

} // namespace
