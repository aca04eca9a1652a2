// A change of the caption box made in place in the stored UTF-8 caption: the walk to it may
// start at any place known from an earlier change, and must come out the same as from the
// start, beside breaks of every kind, characters of two to four bytes and bytes that are not
// UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/caption_bytes_edit.h"
#include "app/caption_edit.h"
#include "win32/utf.h"

namespace {

// The places of `caption` where a character of the box begins, from a walk one byte at a
// time that does not share the code under test.
std::vector<CaptionPlace> Places(const std::string& caption)
{
    std::vector<CaptionPlace> places{{0, 0}};
    const std::u16string box = BoxTextOf(win32::utf::utf8_to_utf16(caption));
    for (std::size_t byte = 1; byte <= caption.size(); ++byte) {
        const std::u16string head =
            BoxTextOf(win32::utf::utf8_to_utf16(std::string_view(caption).substr(0, byte)));
        // A boundary: the head reads as the start of the whole, and the next byte starts a new
        // character (no CR LF or multi-byte sequence cut).
        const bool cut_pair =
            byte < caption.size() && caption[byte - 1] == '\r' && caption[byte] == '\n';
        const bool cut_sequence =
            byte < caption.size() && (static_cast<unsigned char>(caption[byte]) & 0xC0) == 0x80;
        if (!cut_pair && !cut_sequence && box.compare(0, head.size(), head) == 0)
            places.push_back({byte, head.size()});
    }
    return places;
}

const std::string captions[] = {
    "plain words, eight at a time and more: abcdefghijklmnop",
    "a\r\nb\nc\rd\xE2\x80\xA9"
    "e\xEF\xB7\x90"
    "f\xEF\xB7\x91g",
    "Gr\xC3\xB6\xC3\x9F"
    "e \xF0\x9F\x98\x80 \xE2\x82\xAC\r\n\r\n\n\r\rend",
    "lone \xFF byte, cut \xE2\x82 sequence\nand more text after it",
};

TEST(CaptionBytesEdit, AWalkFromAKnownPlaceEndsWhereOneFromTheStartDoes)
{
    for (const std::string& caption : captions) {
        const std::vector<CaptionPlace> places = Places(caption);
        for (const CaptionPlace& target : places) {
            const CaptionPlace expected = PlaceBefore(caption, target.byte, target.box);
            for (const CaptionPlace& known : places) {
                const CaptionPlace found = PlaceBefore(caption, target.byte, target.box, known);
                EXPECT_EQ(found.byte, expected.byte) << caption << " " << target.byte;
                EXPECT_EQ(found.box, expected.box) << caption << " " << target.byte;
            }
        }
    }
}

TEST(CaptionBytesEdit, AChangeComesOutTheSameFromAnyKnownPlace)
{
    const std::u16string typed[] = {u"x", u"\r\n", u"", u"\u00FCy\r\nz"};
    for (const std::string& caption : captions) {
        const std::vector<CaptionPlace> places = Places(caption);
        const std::u16string lines = BoxTextOf(win32::utf::utf8_to_utf16(caption));
        for (std::size_t at = 0; at < places.size(); ++at) {
            for (const std::u16string& inserted : typed) {
                const std::size_t start = places[at].box;
                const std::size_t removed =
                    at + 1 < places.size() && inserted.empty() ? places[at + 1].box - start : 0;
                std::u16string after = lines;
                after.replace(start, removed, inserted);
                std::string from_start = caption;
                CaptionPlace none;
                const CaptionBytesEdit expected = ApplyBoxChange(
                    from_start, start, removed, inserted, after, LineBreak::lf, none);
                EXPECT_EQ(BoxTextOf(win32::utf::utf8_to_utf16(from_start)), after);
                for (const CaptionPlace& known : places) {
                    std::string edited = caption;
                    CaptionPlace place = known;
                    ApplyBoxChange(edited, start, removed, inserted, after, LineBreak::lf, place);
                    EXPECT_EQ(edited, from_start) << caption << " at " << start;
                    // The place it leaves is one the next walk can start from.
                    const std::vector<CaptionPlace> now = Places(edited);
                    EXPECT_TRUE(std::any_of(now.begin(), now.end(),
                                            [&](const CaptionPlace& p) {
                                                return p.byte == place.byte && p.box == place.box;
                                            }))
                        << caption << " at " << start;
                    TakeBackEdit(edited, expected);
                    EXPECT_EQ(edited, caption);
                }
            }
        }
    }
}

} // namespace
