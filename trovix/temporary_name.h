#pragma once
// The names of the temporary files a replacement writes beside its target:
// "." + the target's name (cut to fit 255 bytes) + "." + 12 lowercase hex digits + ".tmp".

#include <cstdint>
#include <string>
#include <string_view>

namespace trovix {

// What every temporary's name for the OS path `target` starts with: "." name ".".
std::string temporary_name_start(const std::string& target);

// A temporary's name for `target`, its hex digits taken from `random`.
std::string temporary_name(const std::string& target, std::uint64_t random);

// Whether `name` is the name of a temporary file that a replacement creates.
bool is_temporary_name(std::string_view name) noexcept;

// The start of `name`, a name that is_temporary_name: temporary_name_start of its target.
std::string_view temporary_name_start_of(std::string_view name) noexcept;

} // namespace trovix
