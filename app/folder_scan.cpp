// The folder scan: one item per picture of a folder, with its caption.
#include "app/folder_scan.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <vector>

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include "app/Lumivant_MainUnit.h"
#include "app/caption_text.h"
#include "app/shown_name.h"
#include "trovix/encoding.h"
#include "trovix/file_search.h"
#include "trovix/path.h"
#include "trovix/text_file.h"
#include "win32/stdio.h"

using namespace trovix::json;

namespace {

enum class caption_read { absent, read, unreadable };

static_assert(std::endian::native == std::endian::little, "UTF-16 LE units are copied as they are");

// The caption's bytes as UTF-8, the byte-order mark deciding the encoding. Bytes without a
// UTF-16 mark that are no valid UTF-8 are an 8-bit file of an older tool: Windows-1252.
// False for UTF-16 with an odd number of bytes or a surrogate without its partner: a save
// could not give back such a unit.
bool decode_caption(const std::vector<unsigned char>& bytes, trovix::u8string& text)
{
    const trovix::encoding_info* found =
        trovix::detect_encoding(bytes.data(), std::min<std::size_t>(bytes.size(), 8));
    const std::size_t mark = found->bom_length;
    const unsigned char* body = bytes.data() + mark;
    const std::size_t length = bytes.size() - mark;
    switch (found->id) {
    case 1: {
        if (length % 2 != 0)
            return false;
        trovix::u16string units(length / 2, u'\0');
        std::memcpy(units.data(), body, length);
        if (!trovix::is_well_formed_utf16(units))
            return false;
        trovix::utf16_to_utf8(units, text);
        return true;
    }
    case 2: {
        if (length % 2 != 0)
            return false;
        trovix::_intern::u16be_string units(length / 2, u'\0');
        std::memcpy(units.data(), body, length);
        if (!trovix::is_well_formed_utf16be(units))
            return false;
        trovix::utf16be_to_utf8(units, text);
        return true;
    }
    default:
        text = CaptionTextOf(std::string_view(reinterpret_cast<const char*>(body), length));
        return true;
    }
}

// The caption file's text. Absent when the path is no regular file (missing, a folder, a FIFO
// or device: the open refuses those without blocking); unreadable when it is one but its text
// cannot be had whole, so that a save never replaces a caption the user never saw.
caption_read read_caption(const trovix::path_t& path, CaptionOpenCall open_call,
                          trovix::u8string& text)
{
    text.clear();
    errno = 0;
    const trovix::file_ptr file(open_call(path.c_str(), u"rb"));
    if (!file) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ENXIO:
        case ELOOP:
        case ENAMETOOLONG:
            return caption_read::absent;
        default:
            return caption_read::unreadable;
        }
    }
    // Sized before anything is allocated; a file that shrank meanwhile gives what it had.
    struct stat st {};
    if (::fstat(::fileno(file.get()), &st) != 0 || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > CaptionSizeLimit)
        return caption_read::unreadable;
    try {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
        if (!bytes.empty())
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
        if (std::ferror(file.get()) != 0 || !decode_caption(bytes, text)) {
            text.clear();
            return caption_read::unreadable;
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        return caption_read::unreadable; // one caption, not the whole scan
    }
    return caption_read::read;
}

node* append_named(node* parent, const char* name, std::uint8_t type)
{
    node* child = append_child(parent);
    child->data.set_name(name);
    child->data.set_type(type);
    return child;
}

// Deletes every child of a root; any other node becomes jt_none.
void empty_session(node& session)
{
    if (!session.data.check_state_flags(sf_root)) {
        session.data.set_type(jt_none);
        return;
    }
    if (session.data.holds_nodes())
        clear_nodes(*session.data.nodes_ptr());
}

void add_item(node* items, const trovix::path_t& folder, const trovix::path_t& name,
              CaptionOpenCall open_call, std::set<trovix::path_t>& unreadable)
{
    node* item = append_child(items);
    item->data.set_type(jt_nodes);

    node* image = append_named(item, "image", jt_string);
    *image->data.string_ptr() = trovix::path_to_utf8(trovix::join_path(folder, name));

    // The caption path comes from "image" as stored, as every later reader builds it.
    trovix::path_t caption_path = trovix::replace_extension(
        trovix::path_t(trovix::path_from_utf8(*image->data.string_ptr())), u".txt");

    trovix::u8string caption;
    const caption_read outcome = read_caption(caption_path, open_call, caption);
    if (outcome != caption_read::absent)
        *append_named(item, "info_text", jt_string)->data.string_ptr() = std::move(caption);
    if (outcome == caption_read::unreadable)
        unreadable.insert(std::move(caption_path));

    append_named(item, "memory", jt_nodes)->data.state_flags |= sf_array;
    append_named(item, "modified", jt_boolean)->data.value.boolean = false;
    // Kept in the session file too, so that a session restored after a crash still never
    // writes over a caption the user could not see.
    if (outcome == caption_read::unreadable)
        append_named(item, "unreadable", jt_boolean)->data.value.boolean = true;
}

// A count as German text: 12.345.
std::u16string german_count(std::size_t count)
{
    const std::string digits = std::to_string(count);
    std::u16string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u'.';
        text += static_cast<char16_t>(digits[i]);
    }
    return text;
}

// The scan's clock: the time spent testing names, and when the scan has run long.
class scan_clock {
public:
    explicit scan_clock(const ScanSetup& setup) : setup_(setup) {}

    // Calls the setup's slow-scan notice once the scan has run long enough; looked at every
    // few entries, so a quick scan reads the clock rarely.
    void entry_done()
    {
        if (slow_told_ || entries_++ % 64 != 0)
            return;
        look_at_scan_time(Clock::now());
    }

    NameTest test(const trovix::path_t& name, const ScanNameFilter& filter,
                  const PatternCalls& calls)
    {
        const auto start = Clock::now();
        const NameTest answer = TestFileName(name, filter.pattern, filter.regex, calls);
        const auto end = Clock::now();
        testing_ += end - start;
        look_at_scan_time(end);
        return answer;
    }

    bool budget_used() const { return testing_ >= setup_.filter_budget; }

private:
    using Clock = std::chrono::steady_clock;

    void look_at_scan_time(Clock::time_point now)
    {
        if (slow_told_ || now - started_ < setup_.slow_after)
            return;
        slow_told_ = true;
        if (setup_.on_slow)
            setup_.on_slow();
    }

    const ScanSetup& setup_;
    const Clock::time_point started_ = Clock::now();
    Clock::duration testing_{};
    std::size_t entries_ = 0;
    bool slow_told_ = false;
};

// The wait cursor over every window of the program until the command that runs the scan
// (an open, "Filter anwenden") has ended: it goes when the event loop runs again.
void show_wait_cursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(0, [] { QGuiApplication::restoreOverrideCursor(); });
}

} // namespace

std::u16string FilterOutcomeText(const FilterOutcome& outcome)
{
    if (outcome.stopped)
        return u"Abgebrochen: zu aufwendig";
    if (outcome.undecided > 0)
        return u"Zu aufwendig für " + german_count(outcome.undecided) + u" Namen";
    return {};
}

NameTest TestFileName(const trovix::path_t& name, const trovix::path_t& pattern, bool regex,
                      const PatternCalls& calls)
{
    if (name.empty())
        return NameTest::no_match;
    if (pattern.empty())
        return NameTest::match;
    constexpr auto max_length = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    trovix::path_t stem = trovix::get_filename(name, true);
    if (HoldsKeptBytes(stem)) // the name as its row shows it
        stem = trovix::path_t(ShownName(stem));
    const PatternMatchCall call = regex ? calls.regex : calls.plain;
    if (call == nullptr || stem.size() > max_length || pattern.size() > max_length)
        return NameTest::no_match;
    switch (call(stem.c_str(), static_cast<std::int32_t>(stem.size()), pattern.c_str(),
                 static_cast<std::int32_t>(pattern.size()))) {
    case 1:
        return NameTest::match;
    case DIDIDIRUVIDOZEV_UNDECIDED:
        return NameTest::undecided;
    default:
        return NameTest::no_match;
    }
}

bool MatchFileName(const trovix::path_t& name, const trovix::path_t& pattern, bool regex,
                   const PatternCalls& calls)
{
    return TestFileName(name, pattern, regex, calls) == NameTest::match;
}

bool ScanPictureFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                       node& session, const ScanSetup& setup, std::set<trovix::path_t>& unreadable)
{
    FilterOutcome outcome;
    return ScanPictureFolder(folder, extensions, session, setup, unreadable, outcome);
}

bool ScanPictureFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                       node& session, const ScanSetup& setup, std::set<trovix::path_t>& unreadable,
                       FilterOutcome& outcome)
{
    unreadable.clear();
    outcome = {};
    scan_clock clock(setup);
    const CaptionOpenCall open_call = setup.open_caption != nullptr ? setup.open_caption : _wfopen;
    try {
        const trovix::path_t pattern = trovix::join_path(folder, u"*");
        empty_session(session);
        if (!session.data.holds_nodes())
            return false;
        node* items = append_named(&session, "items", jt_nodes);
        items->data.state_flags |= sf_array;

        trovix::find_fileinfo_t<char16_t> info;
        if (trovix::find_first(pattern, info,
                               trovix::make_filter(trovix::filter_operator_and{}, RegularFileTest,
                                                   trovix::has_ext{extensions, true}))) {
            const trovix::find_file_guard search(&info);
            trovix::path_t name;
            bool more = true;
            while (more) {
                name.assign(info.name);
                bool listed = true;
                if (setup.filter.enabled) {
                    const NameTest answer = clock.test(name, setup.filter, setup.patterns);
                    listed = answer == NameTest::match;
                    outcome.undecided += answer == NameTest::undecided ? 1 : 0;
                }
                if (listed)
                    add_item(items, folder, name, open_call, unreadable);
                clock.entry_done();
                more = trovix::find_next(info);
                if (more && setup.filter.enabled && clock.budget_used()) {
                    outcome.stopped = true;
                    break;
                }
            }
        }
        return session.data.holds_nodes() && !session.data.nodes_ptr()->empty();
    } catch (...) {
        return false;
    }
}

std::optional<trovix::u8string> ReadCaptionText(const trovix::path_t& path)
{
    trovix::u8string text;
    if (read_caption(path, _wfopen, text) != caption_read::read)
        return std::nullopt;
    return text;
}

bool TLumivant_MainForm::ScanFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                                    trovix::json::node& session)
{
    FSharedCaptions.Clear(); // the items it knows are about to go
    // No event runs during the scan, so the filter controls are read once.
    ScanSetup setup;
    setup.filter.enabled = chkUseFilter->Checked;
    if (setup.filter.enabled) {
        setup.filter.regex = chkUseRegex->Checked;
        setup.filter.pattern = trovix::path_t(edtFilter->Text.get().str());
    }
    setup.patterns = FPatternCalls;
    setup.filter_budget = FFilterTimeBudget;
    setup.slow_after = FSlowScanAfter;
    setup.on_slow = &show_wait_cursor;
    FilterOutcome outcome;
    const bool scanned =
        ScanPictureFolder(folder, extensions, session, setup, FUnreadableCaptions, outcome);
    ShowFilterOutcome(outcome);
    return scanned;
}

void TLumivant_MainForm::ShowFilterOutcome(const FilterOutcome& outcome)
{
    const std::u16string text = FilterOutcomeText(outcome);
    if (!text.empty()) {
        lblRegexError->Caption = UnicodeString(text);
        lblRegexError->Visible = true;
        FFilterOutcomeShown = true;
    } else if (FFilterOutcomeShown) {
        // The label goes back to what the validation of the pattern says.
        FFilterOutcomeShown = false;
        edtFilterChange(this);
    }
}

bool MatchFileName(const trovix::path_t& name, const trovix::path_t& pattern, bool regex)
{
    return MatchFileName(name, pattern, regex, LibraryPatternCalls);
}
