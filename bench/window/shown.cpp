// Starts a program and times its window from the outside, as the X server sees it: from the
// exec to the moment its top-level window is viewable and painted all over. For
// bench/window.sh:
//   bench_window_shown [--dump DIR] RESULT TITLE PROGRAM [ARGS...]
// This process becomes PROGRAM by exec, so the process id the caller started is the program's,
// to signal and to wait for. A watcher forked just before, and detached from both, sees the
// window come: the first top-level window whose _NET_WM_PID is the program's and whose title is
// TITLE. It first sets the root window's background to a colour no widget draws (#ff00fe): a
// toolkit window has no background of its own (None), so until its client draws in it, it
// shows what the screen held beneath, the root's colour. Once none of that colour is left in
// the window's image, the window is painted.
// RESULT (a file or a FIFO) gets one line, in one write:
//   PAINTED VIEWABLE WINDOW WIDTH HEIGHT LOOKS UNPAINTED FIRST
// the seconds from the exec to painted and to viewable, the window's id and size, how many
// times its image was looked at and how many of those still showed the root's colour, and in
// how many of its pixels the first look did; or "none WHY" when no painted window came within a
// minute, or the program ended first.
// --dump DIR: also writes the first look at the window as DIR/first.ppm, the painted one as
// DIR/painted.ppm, and two seconds later DIR/later.ppm and, in DIR/later.txt, how many pixels
// differ between those two and the box that holds them.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
constexpr std::uint32_t kRootColour = 0xff00fe;
constexpr double kGiveUpSeconds = 60;
constexpr int kLookPauseMs = 3; // between two looks at a window not painted yet

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template<typename T>
Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

double seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void pauseMs(int milliseconds)
{
    const timespec pause{milliseconds / 1000, milliseconds % 1000 * 1'000'000L};
    nanosleep(&pause, nullptr);
}

// Whether the process is still running (a zombie has ended).
bool running(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    char text[512] = {};
    const size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const std::string stat(text, size);
    const size_t end = stat.rfind(')'); // the command name may hold anything
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z' &&
           stat[end + 2] != 'X';
}

void report(const char* path, const std::string& line)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::perror(path);
    if (fd >= 0)
        close(fd);
}

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB

    long rootColoured() const
    {
        return std::count_if(pixels.begin(), pixels.end(),
                             [](std::uint32_t pixel) { return pixel == kRootColour; });
    }
};

void writePpm(const std::string& path, const Image& image)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (const std::uint32_t pixel : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, sizeof rgb, file);
    }
    std::fclose(file);
}

class Watcher
{
public:
    Watcher(xcb_connection_t* connection, pid_t program, std::string title)
        : m_c(connection), m_program(program), m_title(std::move(title))
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_rootDepth = xcb_setup_roots_iterator(setup).data->root_depth;
        m_msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
    }

    bool usable() const { return m_rootDepth == 24; }

    // The root's background in the colour no window draws, and the root's children watched.
    void prepare()
    {
        const std::uint32_t colour = kRootColour;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(m_c, 0, m_root, 0, 0, 0, 0);
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &events);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    // The program's window once it is viewable; nothing, with why in *why, when it does not come.
    std::optional<xcb_window_t> awaitWindow(double deadline, std::string* why)
    {
        std::vector<xcb_window_t> candidates;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const auto type = event->response_type & ~0x80;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (created->parent == m_root && created->override_redirect == 0) {
                        const std::uint32_t events =
                            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
                        xcb_change_window_attributes(m_c, created->window, XCB_CW_EVENT_MASK,
                                                     &events);
                        candidates.push_back(created->window);
                    }
                } else if (type == XCB_DESTROY_NOTIFY) {
                    const auto* gone = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
                    std::erase(candidates, gone->window);
                }
                std::free(event);
            }
            if (xcb_connection_has_error(m_c) != 0) {
                *why = "x-connection-lost";
                return std::nullopt;
            }
            for (const xcb_window_t window : candidates) {
                if (viewable(window) && ours(window))
                    return window;
            }
            if (!running(m_program)) {
                *why = "program-ended";
                return std::nullopt;
            }
            if (seconds() > deadline) {
                *why = "no-window-within-a-minute";
                return std::nullopt;
            }
            pollfd x{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&x, 1, 20);
        }
    }

    bool viewable(xcb_window_t window)
    {
        const auto attributes = owned(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
               attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    }

    std::optional<std::pair<int, int>> size(xcb_window_t window)
    {
        const auto geometry =
            owned(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
        if (!geometry)
            return std::nullopt;
        return std::pair<int, int>(geometry->width, geometry->height);
    }

    // The window's pixels in the rectangle, or nothing when it cannot be read (not viewable).
    std::optional<Image> grab(xcb_window_t window, int x, int y, int width, int height)
    {
        const auto reply = owned(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0U),
            nullptr));
        if (!reply)
            return std::nullopt;
        const int length = xcb_get_image_data_length(reply.get());
        if (length != width * height * 4) {
            std::fprintf(stderr,
                         "bench_window_shown: %d bytes for %dx%d pixels, not 32 bits each\n",
                         length, width, height);
            std::exit(2);
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        Image image{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width * height))};
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const std::uint8_t* p = data + 4 * i;
            const std::uint32_t value =
                m_msbFirst ? (std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                           : (std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
            image.pixels[i] = value;
        }
        return image;
    }

    void dropEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c))
            std::free(event);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        const auto reply = owned(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name)
    {
        return owned(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
    }

    bool ours(xcb_window_t window)
    {
        const auto pid = property(window, m_pidAtom);
        if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) != 4)
            return false;
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(pid.get()), sizeof value);
        if (value != static_cast<std::uint32_t>(m_program))
            return false;
        for (const xcb_atom_t name : {m_nameAtom, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
            const auto title = property(window, name);
            if (title && title->format == 8 &&
                std::string(static_cast<const char*>(xcb_get_property_value(title.get())),
                            static_cast<size_t>(xcb_get_property_value_length(title.get()))) ==
                    m_title)
                return true;
        }
        return false;
    }

    xcb_connection_t* m_c;
    pid_t m_program;
    std::string m_title;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_rootDepth = 0;
    bool m_msbFirst = false;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_nameAtom = XCB_ATOM_NONE;
};

struct Options
{
    const char* dump = nullptr;
    const char* result = nullptr;
    const char* title = nullptr;
    char** program = nullptr;
};

// The watcher's whole life: ready tells the program's side that the root is watched, from which
// it reads the moment of the exec.
int watch(const Options& options, pid_t program, int ready, int start)
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c) != 0) {
        report(options.result, "none cannot-open-the-display\n");
        return 1;
    }
    Watcher watcher(c, program, options.title);
    if (!watcher.usable()) {
        report(options.result, "none root-window-not-24-bits-deep\n");
        return 1;
    }
    watcher.prepare();
    double execAt = 0;
    if (write(ready, "x", 1) != 1 || read(start, &execAt, sizeof execAt) != sizeof execAt) {
        report(options.result, "none program-not-started\n");
        return 1;
    }
    const double deadline = execAt + kGiveUpSeconds;
    std::string why;
    const std::optional<xcb_window_t> window = watcher.awaitWindow(deadline, &why);
    if (!window) {
        report(options.result, "none " + why + "\n");
        return 1;
    }
    const double viewableAt = seconds();
    const auto size = watcher.size(*window);
    if (!size) {
        report(options.result, "none window-gone\n");
        return 1;
    }
    const auto [width, height] = *size;
    // A look is one row across the middle while that still shows the root's colour, the whole
    // window once it does not: Qt draws a window's first frame in one piece.
    int looks = 0;
    int unpainted = 0;
    long first = -1;
    std::optional<Image> painted;
    for (;;) {
        ++looks;
        long left = 0;
        std::optional<Image> whole;
        if (looks > 1) {
            const auto row = watcher.grab(*window, 0, height / 2, width, 1);
            left = row ? row->rootColoured() : 1;
        }
        if (left == 0 || looks == 1) {
            whole = watcher.grab(*window, 0, 0, width, height);
            left = whole ? whole->rootColoured() : 1;
        }
        if (looks == 1) {
            first = whole ? left : -1;
            if (options.dump != nullptr && whole)
                writePpm(std::string(options.dump) + "/first.ppm", *whole);
        }
        if (left == 0) {
            painted = std::move(whole);
            break;
        }
        ++unpainted;
        if (seconds() > deadline || !running(program)) {
            report(options.result, "none not-painted\n");
            return 1;
        }
        watcher.dropEvents();
        pauseMs(kLookPauseMs);
    }
    const double paintedAt = seconds();
    char line[256];
    std::snprintf(line, sizeof line, "%.4f %.4f 0x%x %d %d %d %d %ld\n", paintedAt - execAt,
                  viewableAt - execAt, *window, width, height, looks, unpainted, first);
    report(options.result, line);
    if (options.dump == nullptr)
        return 0;
    const std::string dir = options.dump;
    writePpm(dir + "/painted.ppm", *painted);
    pauseMs(2000);
    const auto later = watcher.grab(*window, 0, 0, width, height);
    if (!later) {
        report((dir + "/later.txt").c_str(), "gone\n");
        return 0;
    }
    writePpm(dir + "/later.ppm", *later);
    long differing = 0;
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (later->pixels[i] != painted->pixels[i]) {
                ++differing;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    std::snprintf(line, sizeof line, "%ld %dx%d+%d+%d\n", differing, right - left + 1,
                  bottom - top + 1, left, top);
    report((dir + "/later.txt").c_str(), differing == 0 ? "0 none\n" : line);
    xcb_disconnect(c);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    Options options;
    int next = 1;
    if (next + 1 < argc && std::strcmp(argv[next], "--dump") == 0) {
        options.dump = argv[next + 1];
        next += 2;
    }
    if (argc - next < 3) {
        std::fprintf(stderr,
                     "usage: bench_window_shown [--dump DIR] RESULT TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    options.result = argv[next];
    options.title = argv[next + 1];
    options.program = argv + next + 2;

    int ready[2];
    int start[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(start, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        return 1;
    }
    const pid_t program = getpid();
    // The watcher is the child of a child that ends at once: it belongs to neither the caller nor
    // the program, which therefore has no child of its own to leave unreaped.
    const pid_t middle = fork();
    if (middle < 0) {
        std::perror("fork");
        return 1;
    }
    if (middle == 0) {
        const pid_t watcher = fork();
        if (watcher != 0)
            _exit(watcher < 0 ? 1 : 0);
        close(ready[0]);
        close(start[1]);
        _exit(watch(options, program, ready[1], start[0]));
    }
    int status = 0;
    waitpid(middle, &status, 0);
    close(ready[1]);
    close(start[0]);
    char byte = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || read(ready[0], &byte, 1) != 1) {
        std::fprintf(stderr, "bench_window_shown: the watcher did not start\n");
        return 1;
    }
    const double execAt = seconds();
    if (write(start[1], &execAt, sizeof execAt) != sizeof execAt) {
        std::perror("write");
        return 1;
    }
    execvp(options.program[0], options.program);
    std::perror(options.program[0]);
    return 127;
}
