// The factory's life, the default factory and the binding of bitmaps.
#include <atomic>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "trovix/error.h"
#include "trovix/image.h"
#include "win32/thread.h"

namespace trovix::windows::image {

namespace {
// Where the picture layer's raised failures say they come from.
constexpr const char* header_name = "trovix/image.h";
constexpr const char* source_name = "trovix/_image.cpp";
constexpr unsigned int line_create_factory = 190;
constexpr unsigned int line_default_factory = 642;
constexpr unsigned int line_bind = 650;
constexpr unsigned int line_get_factory = 666;

constexpr const char* resources_left = "There are still resources associated with the factory.";

// The default factory lives in static storage that no static destructor touches: it is
// destroyed by exit_library_globals, on the main thread, or not at all.
alignas(default_factory) unsigned char default_storage[sizeof(default_factory)];
std::atomic<bool> default_built{false};

default_factory* stored_default() noexcept
{
    return std::launder(reinterpret_cast<default_factory*>(default_storage));
}
} // namespace

factory::factory(DWORD coinit) : com(coinit)
{
    const HRESULT result = create_instance(ptr_, CLSID_WICImagingFactory);
    if (result != S_OK)
        throw error_hresult("_Inherited::create_instance(ptr_, CLSID_WICImagingFactory)", result,
                            header_name, "factory::factory", line_create_factory);
}

factory::~factory()
{
    if (count() != 0) {
        std::fprintf(stderr, "trovix: %s (%u bound bitmaps); the factory is leaked\n",
                     resources_left, static_cast<unsigned>(count()));
        // Keep the interface alive for whatever still uses it.
        if (ptr_)
            ptr_->AddRef();
    }
}

void factory::check_no_resources() const
{
    if (count() != 0)
        throw std::runtime_error(resources_left);
}

bool factory::bind_bitmap(const bitmap&) noexcept
{
    return bound_counter::raise() != count_change::refused;
}

void factory::unbind_bitmap(const bitmap&) noexcept
{
    (void)bound_counter::lower();
}

default_factory::default_factory(DWORD coinit) : creator_(GetCurrentThreadId()), factory_(coinit) {}

default_factory* default_factory::instance() noexcept
{
    if (!default_built.load(std::memory_order_acquire))
        return nullptr;
    default_factory* const built = stored_default();
    return built->creator_ == GetCurrentThreadId() ? built : nullptr;
}

factory& default_factory::get()
{
    default_factory* const _default_factory = instance();
    check_assertion(_default_factory != nullptr, "_default_factory != nullptr", source_name,
                    "default_factory::get", line_default_factory);
    return _default_factory->factory_;
}

default_factory* default_factory::ensure_created()
{
    if (!default_built.load(std::memory_order_acquire)) {
        // A raising construction leaves the flag clear, so a later call tries again.
        new (default_storage) default_factory(COINIT_APARTMENTTHREADED);
        default_built.store(true, std::memory_order_release);
    }
    return instance();
}

void default_factory::destroy()
{
    if (!default_built.load(std::memory_order_acquire))
        return;
    default_factory* const built = stored_default();
    built->factory_.check_no_resources();
    default_built.store(false, std::memory_order_release);
    built->~default_factory();
}

void bitmap::bind(factory& fac)
{
    check_assertion(fac.bind_bitmap(*this), "fac.bind_bitmap(*this)", source_name, "bitmap::bind",
                    line_bind);
    fac_ = &fac;
}

factory& bitmap::get_factory() const
{
    check_assertion(fac_ != nullptr, "fac_ != nullptr", source_name, "bitmap::get_factory",
                    line_get_factory);
    return *fac_;
}

} // namespace trovix::windows::image
