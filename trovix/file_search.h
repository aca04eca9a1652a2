#pragma once
// Folder search with filters: the entries of a folder that match a pattern, one per call,
// leaving out those that the search's filter rejects.

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

#include "trovix/intern.h"
#include "trovix/not_copyable.h"
#include "trovix/path_t.h"
#include "win32/find.h"

namespace trovix {

template <typename Char> struct find_fileinfo_t;

// Decides whether a found entry is handed out.
class basic_filter : not_copyable {
public:
    basic_filter() = default;
    virtual ~basic_filter() = default;
    // The name in UTF-8; a name that does not convert is seen as empty.
    virtual bool match(find_fileinfo_t<char>& info) = 0;
    virtual bool match(find_fileinfo_t<char16_t>& info) = 0;
};

// Entry flags: exactly one of these after an entry was taken.
inline constexpr std::uint32_t find_flag_directory = 1;
inline constexpr std::uint32_t find_flag_file = 2;

// One search: the current entry, the platform's search handle and the filter it owns.
template <typename Char> struct find_fileinfo_t {
    std::uint32_t flags = 0;
    Char name[MAX_PATH] = {}; // zero-terminated, at most MAX_PATH - 1 units
    HANDLE handle = nullptr;
    std::unique_ptr<basic_filter> filter;
};

namespace _intern {
// Ends the search of a record (deletes its filter, closes its handle); the record itself
// lives elsewhere and is not freed.
struct find_file_deleter {
    void operator()(find_fileinfo_t<char16_t>* info) const;
};
} // namespace _intern

class find_file_guard
    : public std::unique_ptr<find_fileinfo_t<char16_t>, _intern::find_file_deleter> {
public:
    using unique_ptr::unique_ptr;
};

// Accepts an entry when "all bits of mask are in flags" equals expected.
struct check_attribute {
    std::uint32_t mask;
    bool expected;

    bool operator()(std::uint32_t flags, const path_t&) const
    {
        return ((flags & mask) == mask) == expected;
    }
};

// Every unit has its own copies.
constexpr check_attribute check_directory{find_flag_directory, true};
constexpr check_attribute check_file{find_flag_file, true};

// Accepts an entry whose extension is one of a ';'-separated list (see has_extension).
struct has_ext {
    path_t extensions;
    bool ignore_case;

    bool operator()(std::uint32_t flags, const path_t& name) const;
};

// A filter of this operator accepts an entry when every part does.
struct filter_operator_and {
    template <typename... Parts>
    static bool apply(std::uint32_t flags, const path_t& name, const Parts&... parts)
    {
        return (parts(flags, name) && ...);
    }
};

namespace _intern {
// The library form of an entry name (bytes that are not UTF-8 kept).
path_t name_from_utf8(const char* name);
} // namespace _intern

template <typename Operator, typename... Parts> class filter : public basic_filter {
public:
    explicit filter(Parts... parts) : parts_(std::move(parts)...) {}

    bool match(find_fileinfo_t<char>& info) override
    {
        return accepts(info.flags, _intern::name_from_utf8(info.name));
    }
    bool match(find_fileinfo_t<char16_t>& info) override
    {
        name_.assign(info.name); // reuses its storage from entry to entry
        return accepts(info.flags, name_);
    }

private:
    bool accepts(std::uint32_t flags, const path_t& name) const
    {
        return std::apply(
            [&](const Parts&... parts) { return Operator::apply(flags, name, parts...); }, parts_);
    }

    _intern::tuple<Parts...> parts_;
    path_t name_;
};

template <typename Operator, typename... Parts>
std::unique_ptr<basic_filter> make_filter(Operator, Parts... parts)
{
    return std::make_unique<filter<Operator, Parts...>>(std::move(parts)...);
}

// Copies one platform entry into the record; false for an empty name.
bool fill_find_info(const WIN32_FIND_DATAW& data, find_fileinfo_t<char16_t>& info);

// Opens the search and takes its first entry, without a filter. An empty pattern, or one
// holding U+0000, gives false without asking the platform.
bool find_first_file(const path_t& pattern, find_fileinfo_t<char16_t>& info);

// First accepted entry. A search the record still holds is ended first. The filter (may be
// empty) is taken over: on true the record owns it; on false it is deleted and no search
// is left open.
bool find_first(const path_t& pattern, find_fileinfo_t<char16_t>& info,
                std::unique_ptr<basic_filter>& filter);
bool find_first(const path_t& pattern, find_fileinfo_t<char16_t>& info,
                std::unique_ptr<basic_filter>&& filter);

// Next accepted entry; false at the end (the search stays open until it is closed).
bool find_next(find_fileinfo_t<char16_t>& info);

bool find_close(HANDLE handle);

} // namespace trovix
