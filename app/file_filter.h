#pragma once
// The file filter without a window: the live validation of a regular expression and the
// filter state that "Filter anwenden" keeps in the session document.

#include <cstdint>
#include <string>

#include "pattern/DIDIDIRUVIDOZEV.h"
#include "trovix/json/node.h"

// Ordinals 3 and 4 of the companion library as plain function pointers, so that a test
// can count or script them.
struct ValidationCalls {
    std::int32_t (*validate)(const char16_t* pattern, std::int32_t length);
    const char16_t* (*message)(std::int32_t code);
};

inline constexpr ValidationCalls LibraryValidationCalls{&DIDIDIRUVIDOZEV_Validate,
                                                        &DIDIDIRUVIDOZEV_Message};

// The calls the main window validates with: the library's, or a test's for its lifetime.
const ValidationCalls& ActiveValidationCalls();
class ScopedValidationCalls {
public:
    explicit ScopedValidationCalls(const ValidationCalls& calls);
    ~ScopedValidationCalls();
    ScopedValidationCalls(const ScopedValidationCalls&) = delete;
    ScopedValidationCalls& operator=(const ScopedValidationCalls&) = delete;

private:
    const ValidationCalls* previous_;
};

// The state of the three filter controls.
struct FilterControls {
    bool use_filter = false; // "Filter für die Dateien-Suche"
    bool use_regex = true;   // "Regulärer Ausdruck"
    std::u16string text;     // the pattern
};

// The caption shown for a rejection that carries no message of the library.
inline constexpr const char16_t* InvalidPatternText = u"Ungültiger Ausdruck";

// What the red validation label shows.
struct ValidationLabel {
    bool visible = false;
    std::u16string caption; // only when visible
};

// Validates the text only when the filter and the regular-expression box are both on and
// the text is not empty (plain patterns are never validated, and nothing else calls the
// library). A rejection with the top four bits set shows the library's message (a null
// message as the empty text); any other rejection shows InvalidPatternText.
ValidationLabel ValidateFilterText(const FilterControls& controls, const ValidationCalls& calls);

// Writes "use_filter", "use_regex" (booleans) and "filter" (UTF-8 string) at the session
// root, making or converting each key; one that cannot be made is skipped.
void StoreFilterState(trovix::json::node& session, const FilterControls& controls);
