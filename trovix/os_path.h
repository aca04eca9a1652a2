#pragma once
// Taking apart OS paths (bytes, '/' between the parts).

#include <string>

namespace trovix {

// The folder part of `path`: "." for a bare name, "/" for an entry of the root.
inline std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of `path`.
inline std::string name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace trovix
