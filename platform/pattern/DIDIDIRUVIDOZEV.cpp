// The companion pattern library. (To be built: matching over PCRE2.)
#include "DIDIDIRUVIDOZEV.h"

extern "C" {

std::int32_t DIDIDIRUVIDOZEV_RegexMatch(const char16_t*, std::int32_t, const char16_t*,
                                        std::int32_t)
{
    return 0;
}

std::int32_t DIDIDIRUVIDOZEV_PlainMatch(const char16_t*, std::int32_t, const char16_t*,
                                        std::int32_t)
{
    return 0;
}

std::int32_t DIDIDIRUVIDOZEV_Validate(const char16_t*, std::int32_t)
{
    return 0;
}

const char16_t* DIDIDIRUVIDOZEV_Message(std::int32_t)
{
    return u"";
}
}
