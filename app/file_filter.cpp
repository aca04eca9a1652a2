// The file filter: its controls, the live validation and "Filter anwenden".
#include "app/file_filter.h"

#include <limits>

#include "app/Lumivant_MainUnit.h"
#include "app/session_document.h"
#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/binary.h"

using namespace trovix::json;

namespace {

// Only a test replaces the library's calls, for the lifetime of its scope.
const ValidationCalls* active_calls = &LibraryValidationCalls;

constexpr std::uint32_t ErrorMark = 0xF0000000u;

FilterControls ControlsOf(const TLumivant_MainForm& form)
{
    return {form.chkUseFilter->Checked, form.chkUseRegex->Checked,
            UnicodeString(form.edtFilter->Text).str()};
}

} // namespace

const ValidationCalls& ActiveValidationCalls()
{
    return *active_calls;
}

ScopedValidationCalls::ScopedValidationCalls(const ValidationCalls& calls) : previous_(active_calls)
{
    active_calls = &calls;
}

ScopedValidationCalls::~ScopedValidationCalls()
{
    active_calls = previous_;
}

ValidationLabel ValidateFilterText(const FilterControls& controls, const ValidationCalls& calls)
{
    if (!controls.use_filter || !controls.use_regex || controls.text.empty())
        return {};
    if (controls.text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return {true, InvalidPatternText};
    const std::int32_t code =
        calls.validate(controls.text.c_str(), static_cast<std::int32_t>(controls.text.size()));
    if (code == 0)
        return {};
    if ((static_cast<std::uint32_t>(code) & ErrorMark) != ErrorMark)
        return {true, InvalidPatternText};
    // The library's text lives only until its next call: copied at once.
    const char16_t* const message = calls.message(code);
    return {true, message != nullptr ? std::u16string(message) : std::u16string()};
}

void StoreFilterState(node& session, const FilterControls& controls)
{
    if (node* use_filter = MakeTypedNode(&session, "use_filter", jt_boolean))
        use_filter->data.value.boolean = controls.use_filter;
    if (node* use_regex = MakeTypedNode(&session, "use_regex", jt_boolean))
        use_regex->data.value.boolean = controls.use_regex;
    if (node* filter = MakeTypedNode(&session, "filter", jt_string)) {
        trovix::u8string text;
        trovix::utf16_to_utf8(trovix::u16string(controls.text), text);
        *filter->data.string_ptr() = std::move(text);
    }
}

void TLumivant_MainForm::edtFilterChange(TObject*)
{
    // From here the label says what the pattern's validation says, not a filter's outcome.
    FFilterOutcomeShown = false;
    const ValidationLabel label = ValidateFilterText(ControlsOf(*this), ActiveValidationCalls());
    if (label.visible)
        lblRegexError->Caption = UnicodeString(label.caption);
    lblRegexError->Visible = label.visible;
}

void TLumivant_MainForm::chkUseFilterClick(TObject* Sender)
{
    const bool filtering = chkUseFilter->Checked;
    chkUseRegex->Enabled = filtering;
    btnFilter->Enabled = filtering;
    edtFilterChange(Sender);
    // While an open restores the controls from its session file, switching the box off only
    // brings the controls into line with the document just read: nothing is applied.
    if (!filtering && !FRestoringFilter)
        btnFilterClick(Sender);
}

void TLumivant_MainForm::chkUseRegexClick(TObject* Sender)
{
    edtFilterChange(Sender);
}

void TLumivant_MainForm::btnFilterClick(TObject*)
{
    if (!ConfirmSaveChanges())
        return;
    OpenFolder(FFolder);
    ResetItemList();
    RebuildItemViews();
    UpdateModifiedStatus();
    if (!trovix::is_file(FSessionFile))
        return;
    StoreFilterState(FSession, ControlsOf(*this));
    save_json_binary(FSessionFile, &FSession);
}
