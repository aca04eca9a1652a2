// A tiny X client for the smoke test: finds a window by its title, asks it to close the way
// a window manager does (WM_DELETE_WINDOW), and saves a screenshot of the screen.
//   smoke_client find TITLE SECONDS    prints the window id; exit 1 when none appears
//   smoke_client close ID
//   smoke_client shot FILE.png [X Y W H]   the screen, or a part of it
//   smoke_client region X Y W H       prints "<distinct colours> <red pixels> <hash>" of a
//                                      part of the screen (root coordinates)
// Qt first: Xlib's macros (Status, None) break Qt's headers.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string window_title(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                           &rest, &data) == Success &&
        data != nullptr) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        std::string title(name);
        XFree(name);
        return title;
    }
    return {};
}

Window find(Display* display, Window window, const std::string& title)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        window_title(display, window) == title)
        return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = find(display, children[i], title);
    if (children != nullptr)
        XFree(children);
    return found;
}

int close_window(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return 0;
}

// What a part of the screen shows, in three numbers that the journeys compare: how many
// colours, how many clearly red pixels (error texts), and a hash of the pixels.
int region(Display* display, int x, int y, unsigned width, unsigned height)
{
    const Window root = DefaultRootWindow(display);
    XImage* const image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 1;
    std::set<unsigned long> colours;
    unsigned long red = 0;
    unsigned long long hash = 1469598103934665603ull;
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column) {
            const unsigned long pixel =
                XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
            colours.insert(pixel);
            const unsigned long r = (pixel & image->red_mask) >> 16;
            const unsigned long g = (pixel & image->green_mask) >> 8;
            const unsigned long b = pixel & image->blue_mask;
            if (r > 160 && g < 100 && b < 100)
                ++red;
            hash = (hash ^ pixel) * 1099511628211ull;
        }
    }
    XDestroyImage(image);
    std::printf("%zu %lu %llx\n", colours.size(), red, hash);
    return 0;
}

int screenshot(Display* display, const char* file, int left = 0, int top = 0, int width = 0,
               int height = 0)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* const image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 1;
    QImage out(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* const row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = qRgb(static_cast<int>((pixel & image->red_mask) >> 16),
                          static_cast<int>((pixel & image->green_mask) >> 8),
                          static_cast<int>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    if (width > 0 && height > 0)
        out = out.copy(left, top, width, height);
    return out.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "smoke_client: no display\n");
        return 2;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "find" && argc == 4) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
        // Looks at least once, so a wait of 0 seconds checks the windows as they are now.
        for (;;) {
            if (const Window w = find(display.get(), DefaultRootWindow(display.get()), argv[2])) {
                std::printf("%lu\n", static_cast<unsigned long>(w));
                return 0;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (command == "close" && argc == 3)
        return close_window(display.get(), static_cast<Window>(std::strtoul(argv[2], nullptr, 10)));
    if (command == "shot" && argc == 3)
        return screenshot(display.get(), argv[2]);
    if (command == "shot" && argc == 7)
        return screenshot(display.get(), argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                          std::atoi(argv[5]), std::atoi(argv[6]));
    if (command == "region" && argc == 6)
        return region(display.get(), std::atoi(argv[2]), std::atoi(argv[3]),
                      static_cast<unsigned>(std::atoi(argv[4])),
                      static_cast<unsigned>(std::atoi(argv[5])));
    std::fprintf(stderr, "usage: smoke_client find TITLE SECONDS | close ID | shot FILE [X Y W H] "
                         "| region X Y W H\n");
    return 2;
}
