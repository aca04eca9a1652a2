#include "trovix/temporary_name.h"

#include <climits>

#include "trovix/os_path.h"
#include "win32/utf.h"

namespace trovix {

namespace {

constexpr std::string_view temporary_suffix = ".tmp";
constexpr std::size_t random_length = 12;
// "." random ".tmp" after the start's name part and its dot.
constexpr std::size_t after_start = random_length + temporary_suffix.size();

// The target's name as far as it fits into a temporary's name of at most NAME_MAX bytes
// beside the `extra` bytes; cut between characters, not inside one. Bytes that are not
// UTF-8 (an 8-bit name) count one by one, so the part is never empty.
std::string name_part(const std::string& target, std::size_t extra)
{
    std::string name = name_of(target);
    const std::size_t room = NAME_MAX - extra;
    if (name.size() <= room)
        return name;
    std::size_t length = 0;
    for (std::size_t at = 0; at < room;) {
        bool valid = true;
        const std::size_t start = at;
        win32::utf::decode_utf8(name, at, valid);
        if (!valid)
            at = start + 1;
        if (at > room)
            break;
        length = at;
    }
    name.resize(length);
    return name;
}

} // namespace

std::string temporary_name_start(const std::string& target)
{
    // Appended, not added up: GCC 12 at -O3 warns falsely about `"." + std::string`.
    const std::string part = name_part(target, 2 + after_start);
    std::string start;
    start.reserve(part.size() + 2);
    start += '.';
    start += part;
    start += '.';
    return start;
}

std::string temporary_name(const std::string& target, std::uint64_t random)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string name = temporary_name_start(target);
    for (std::size_t i = 0; i < random_length; ++i, random >>= 4)
        name += digits[random % 16];
    return name + std::string(temporary_suffix);
}

bool is_temporary_name(std::string_view name) noexcept
{
    // "." name "." random ".tmp". The name part may be empty: earlier versions cut an 8-bit
    // name to nothing, and what a crash left of such a save must go too.
    constexpr std::size_t fixed = 1 + 1 + after_start;
    if (name.size() < fixed || name.front() != '.' || !name.ends_with(temporary_suffix))
        return false;
    name.remove_suffix(temporary_suffix.size());
    const std::string_view random = name.substr(name.size() - random_length);
    name.remove_suffix(random_length);
    return name.back() == '.' &&
           random.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string_view temporary_name_start_of(std::string_view name) noexcept
{
    return name.substr(0, name.size() - after_start);
}

} // namespace trovix
