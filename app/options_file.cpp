// The options file option.json: read once when the window is built, written once when it
// goes. No message is ever shown for it.
#include "app/options_file.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "app/Lumivant_MainUnit.h"
#include "app/session_document.h"
#include "app/session_file.h"
#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/node_path.h"
#include "trovix/json/text_reader.h"
#include "trovix/json/text_writer.h"
#include "trovix/path.h"
#include "trovix/stale_temporaries.h"
#include "vcl/screens.h"
#include "win32/native_path.h"

using namespace trovix::json;

namespace {

constexpr const char* EncodingKey = "@/application/output/encoding";
constexpr const char* LeftKey = "@/application/window/left";
constexpr const char* TopKey = "@/application/window/top";
constexpr const char* WidthKey = "@/application/window/width";
constexpr const char* HeightKey = "@/application/window/height";
constexpr const char* LastOpenKey = "@/last_open";
constexpr const char* PreviewKey = "@/application/gui/preview";
constexpr const char* ScrollPageKey = "@/application/gui/scroll_page";
// The objects that hold the keys, parents first.
constexpr const char* SettingsGroups[] = {"@/application", "@/application/output",
                                          "@/application/window", "@/application/gui"};

const node* find(const node& options, const char* key)
{
    return find_node_by_path(&options, trovix::u8string(key));
}

std::int64_t read_integer(const node& options, const char* key, std::int64_t fallback)
{
    const node* const found = find(options, key);
    return found != nullptr && found->data.is_type(jt_integer) ? found->data.value.integer
                                                               : fallback;
}

// A position or size: the low 32 bits as a signed value, within the coordinates a display
// has (16 bits), so that no sum of a position and a size overflows.
int read_int32(const node& options, const char* key, int fallback)
{
    const auto low = static_cast<std::uint32_t>(read_integer(options, key, fallback));
    return std::clamp(static_cast<std::int32_t>(low), -32768, 32767);
}

bool read_boolean(const node& options, const char* key, bool fallback)
{
    const node* const found = find(options, key);
    return found != nullptr && found->data.is_type(jt_boolean) ? found->data.value.boolean
                                                               : fallback;
}

void write_integer(node& options, const char* key, std::int64_t value)
{
    if (node* const target = MakeTypedNode(&options, trovix::u8string(key), jt_integer))
        target->data.value.integer = value;
}

void write_boolean(node& options, const char* key, bool value)
{
    if (node* const target = MakeTypedNode(&options, trovix::u8string(key), jt_boolean))
        target->data.value.boolean = value;
}

void write_string(node& options, const char* key, const trovix::u8string& value)
{
    if (node* const target = MakeTypedNode(&options, trovix::u8string(key), jt_string))
        *target->data.string_ptr() = value;
}

// A settings group of another type becomes an empty object in its place. An array would
// otherwise take another copy of the keys at every run, and a number or null none at all.
void make_group_object(node& options, const char* group)
{
    node* const found = find_node_by_path(&options, trovix::u8string(group));
    if (found == nullptr || found->data.check_state_flags(sf_root))
        return;
    if (!found->data.holds_nodes()) {
        found->data.set_type(jt_nodes);
    } else if (found->data.check_state_flags(sf_array)) {
        clear_nodes(*found->data.nodes_ptr());
        found->data.state_flags &= static_cast<std::uint16_t>(~sf_array);
    }
}

bool overlaps(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

bool LoadOptionsFile(const trovix::path_t& file, node& options)
{
    if (load_json_text(file, options))
        return true;
    // What the reader took in before the damage would be written back alone at the end.
    clear_nodes(*options.data.nodes_ptr());
    options.data.state_flags &= static_cast<std::uint16_t>(~sf_array);
    return false;
}

bool IsKeptOptionsFile(const trovix::path_t& file)
{
    struct stat info {};
    const std::optional<std::string> native = win32::to_native_path(file);
    // Nothing there, nothing in it, or no file (the write refuses that): nothing to keep.
    return native && ::stat(native->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size > 0;
}

trovix::path_t OptionsFilePath(const trovix::path_t& config_folder)
{
    return trovix::append_path(config_folder, u"option.json");
}

WindowOptions ReadWindowOptions(const node& options)
{
    WindowOptions values;
    // The whole 64-bit value counts: 2^32 + 1 is no "UTF-8 mit BOM".
    const std::int64_t encoding = read_integer(options, EncodingKey, 0);
    values.encoding = encoding >= 1 && encoding <= 3 ? static_cast<int>(encoding) : 0;
    values.left = read_int32(options, LeftKey, values.left);
    values.top = read_int32(options, TopKey, values.top);
    values.width = read_int32(options, WidthKey, values.width);
    values.height = read_int32(options, HeightKey, values.height);
    values.preview = read_boolean(options, PreviewKey, values.preview);
    values.scroll_page = read_boolean(options, ScrollPageKey, values.scroll_page);
    return values;
}

trovix::path_t ReadLastOpen(const node& options)
{
    const node* const found = find(options, LastOpenKey);
    if (found == nullptr || !found->data.is_type(jt_string))
        return {};
    return trovix::path_from_utf8(*found->data.string_ptr());
}

void WriteWindowOptions(node& options, const WindowOptions& values, const trovix::path_t* last_open)
{
    for (const char* group : SettingsGroups)
        make_group_object(options, group);
    write_integer(options, EncodingKey, values.encoding);
    write_integer(options, LeftKey, values.left);
    write_integer(options, TopKey, values.top);
    write_integer(options, WidthKey, values.width);
    write_integer(options, HeightKey, values.height);
    write_boolean(options, PreviewKey, values.preview);
    write_boolean(options, ScrollPageKey, values.scroll_page);
    if (last_open != nullptr) {
        write_string(options, LastOpenKey, trovix::path_to_utf8(*last_open));
    }
}

TPoint VisibleWindowPosition(const TRect& bounds, const std::vector<TRect>& work_areas,
                             const TRect& primary)
{
    if (work_areas.empty())
        return {bounds.Left, bounds.Top};
    for (const TRect& area : work_areas)
        if (overlaps(bounds, area))
            return {bounds.Left, bounds.Top};
    return {primary.Left, primary.Top};
}

void TLumivant_MainForm::LoadOptions()
{
    try {
        const trovix::path_t file = OptionsFilePath(FConfigFolder);
        // What a crash while option.json was written left beside it.
        trovix::remove_stale_temporaries(FConfigFolder);
        FOptionsUnreadable = false;
        if (!LoadOptionsFile(file, FOptions)) {
            FOptionsUnreadable = IsKeptOptionsFile(file);
            return;
        }
        const WindowOptions values = ReadWindowOptions(FOptions);
        TMenuItem* const encodings[] = {UTF81, UTF8mitBOM1, UTF16LE1, UTF16BE1};
        encodings[values.encoding]->Checked = true;
        Left = values.left;
        Top = values.top;
        Width = values.width;
        Height = values.height;

        // A window restored off every screen (a monitor that was unplugged) could not be
        // reached: it goes to the primary screen, keeping its size.
        std::vector<TRect> work_areas;
        TRect primary;
        for (int i = 0; i < Screen->MonitorCount; ++i) {
            const TMonitor monitor = Screen->Monitors[i];
            work_areas.push_back(monitor.WorkareaRect);
            if (monitor.Primary || i == 0)
                primary = monitor.WorkareaRect;
        }
        const TPoint at = VisibleWindowPosition(BoundsRect, work_areas, primary);
        if (at.X != Left || at.Y != Top)
            SetBounds(at.X, at.Y, Width, Height);

        // A folder that cannot be opened again must not keep the program from starting:
        // the list stays empty and the other settings still apply.
        try {
            OpenFolder(ReadLastOpen(FOptions));
        } catch (...) {
        }

        Vorschaubild1->Checked = values.preview;
        Seitenweisescrollen1->Checked = values.scroll_page;
    } catch (const std::exception&) {
        // The options are a convenience: what could not be read keeps the designed values.
    }
}

void TLumivant_MainForm::SaveOptions()
{
    try {
        WindowOptions values;
        values.encoding = UTF8mitBOM1->Checked ? 1
                          : UTF16LE1->Checked  ? 2
                          : UTF16BE1->Checked  ? 3
                                               : 0;
        values.left = Left;
        values.top = Top;
        values.width = Width;
        values.height = Height;
        values.preview = Vorschaubild1->Checked;
        values.scroll_page = Seitenweisescrollen1->Checked;
        // A folder that is gone keeps the one read at the start.
        const bool folder_exists = !FFolder.empty() && trovix::is_directory(FFolder);
        WriteWindowOptions(FOptions, values, folder_exists ? &FFolder : nullptr);
        const trovix::path_t file = OptionsFilePath(FConfigFolder);
        // The file that could not be read is the user's: it is kept under another name
        // first, and when it cannot be moved, it is not written over.
        if (FOptionsUnreadable) {
            if (SetAsideUnreadable(file).empty() && IsKeptOptionsFile(file))
                return;
            FOptionsUnreadable = false;
        }
        save_json_text(file, &FOptions, false);
    } catch (const std::exception&) {
        // Nothing to tell: the next start simply finds the old options.
    }
}
