// Watches an X display for the first painted frame of a program's window, from outside the
// program, so that programs we cannot build a probe into are measured the same way as ours.
//
//   FirstPixelsWatch INSTANCE [FRAME.ppm]
//
// Start it before the program. It notes the windows already listed in the window manager's
// _NET_CLIENT_LIST and takes a picture of the whole screen, then prints "ready". From then on,
// every 4 ms, it looks for a new client window whose WM_CLASS instance is INSTANCE and samples
// that window's pixels: 8 rows and 8 columns spread evenly across it. Until the program draws,
// a mapped window shows either what lay beneath it (no background) or one flat background
// colour; so the window counts as painted the first time its samples hold more than one colour
// and some of them differ from the screen beneath it before the start. It then prints
//
//   <window id> <painted> <viewable>
//
// (the times in microseconds of the real-time clock, as FIGURES_LAUNCH_US: when the painted
// samples were read, and when the window could first be read at all, i.e. was mapped), writes
// the window as it is at that moment to FRAME.ppm if asked, and exits 0. Exits 1 when no such
// window is painted within 30 s, 2 when the display cannot be used.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr int kSamples = 8;          // rows and as many columns
constexpr long kPollNs = 4'000'000;  // between two looks
constexpr long long kTimeoutUs = 30'000'000;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

long long NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// Pixels of one ZPixmap image of 32 bits a pixel (depth 24 or 32), colour bits alone.
std::vector<uint32_t> Pixels(xcb_get_image_reply_t* image) {
  const int length = xcb_get_image_data_length(image) / 4;
  std::vector<uint32_t> pixels(static_cast<size_t>(length));
  std::memcpy(pixels.data(), xcb_get_image_data(image), pixels.size() * 4);
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

class TWatch {
 public:
  TWatch(xcb_connection_t* Connection, xcb_window_t Root, std::string Instance)
      : FConnection(Connection), FRoot(Root), FInstance(std::move(Instance)) {
    FClientList = Atom("_NET_CLIENT_LIST");
  }

  // Notes the windows there are and the screen's pixels. False when the screen cannot be read.
  bool Begin() {
    for (xcb_window_t w : Clients()) FKnown.insert(w);
    auto geometry =
        Own(xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FRoot), nullptr));
    if (!geometry) return false;
    FScreenWidth = geometry->width;
    FScreenHeight = geometry->height;
    auto image =
        Own(xcb_get_image_reply(FConnection,
                                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, 0, 0,
                                              FScreenWidth, FScreenHeight, ~0u),
                                nullptr));
    if (!image || xcb_get_image_data_length(image.get()) != FScreenWidth * FScreenHeight * 4)
      return false;
    FScreen = Pixels(image.get());
    return true;
  }

  // One look: true once the program's window is painted (then Window() names it).
  bool Look() {
    if (!FWindow) FindWindow();
    if (!FWindow) return false;
    return Painted();
  }

  xcb_window_t Window() const { return FWindow; }
  long long Viewable() const { return FViewable; }

  // The window's pixels now, as a binary PPM.
  bool Save(const char* Path) const {
    auto geometry =
        Own(xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FWindow), nullptr));
    if (!geometry) return false;
    auto image =
        Own(xcb_get_image_reply(FConnection,
                                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr));
    if (!image) return false;
    const std::vector<uint32_t> pixels = Pixels(image.get());
    if (pixels.size() != static_cast<size_t>(geometry->width) * geometry->height) return false;
    FILE* file = std::fopen(Path, "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", geometry->width, geometry->height);
    for (uint32_t p : pixels) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
  }

 private:
  xcb_atom_t Atom(const char* Name) {
    auto reply = Own(xcb_intern_atom_reply(
        FConnection,
        xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  std::vector<xcb_window_t> Clients() {
    auto reply = Own(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, FRoot, FClientList, XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
  }

  // WM_CLASS is "instance\0class\0".
  bool IsInstance(xcb_window_t Window) {
    auto reply = Own(xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, 0, Window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    if (!reply) return false;
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::string wmClass(value,
                              static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    return wmClass.substr(0, wmClass.find('\0')) == FInstance;
  }

  void FindWindow() {
    for (xcb_window_t w : Clients()) {
      if (FKnown.count(w)) continue;
      if (IsInstance(w)) {
        FWindow = w;
        return;
      }
      FKnown.insert(w);  // another program's, or one without its class yet: look again later
      FPending.push_back(w);
    }
    // A window listed before its class was set.
    for (auto it = FPending.begin(); it != FPending.end(); ++it) {
      if (IsInstance(*it)) {
        FWindow = *it;
        FPending.erase(it);
        return;
      }
    }
  }

  bool Painted() {
    auto geometry =
        Own(xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FWindow), nullptr));
    auto origin = Own(xcb_translate_coordinates_reply(
        FConnection, xcb_translate_coordinates(FConnection, FWindow, FRoot, 0, 0), nullptr));
    if (!geometry || !origin || geometry->width == 0 || geometry->height == 0) return false;
    const int width = geometry->width;
    const int height = geometry->height;
    const int left = origin->dst_x;
    const int top = origin->dst_y;

    // All requests first, then the replies: one round trip for the whole look.
    struct TStrip {
      int X, Y, Width, Height;
      xcb_get_image_cookie_t Cookie;
    };
    std::vector<TStrip> strips;
    for (int i = 0; i < kSamples; ++i) {
      const int y = height * (2 * i + 1) / (2 * kSamples);
      const int x = width * (2 * i + 1) / (2 * kSamples);
      strips.push_back({0, y, width, 1, {}});
      strips.push_back({x, 0, 1, height, {}});
    }
    for (TStrip& s : strips) {
      s.Cookie =
          xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, static_cast<int16_t>(s.X),
                        static_cast<int16_t>(s.Y), static_cast<uint16_t>(s.Width),
                        static_cast<uint16_t>(s.Height), ~0u);
    }
    bool readable = true;
    std::set<uint32_t> colours;
    int differing = 0;
    for (TStrip& s : strips) {
      xcb_generic_error_t* error = nullptr;
      auto image = Own(xcb_get_image_reply(FConnection, s.Cookie, &error));
      if (error) std::free(error);  // not viewable yet, or being resized
      if (!image) {
        readable = false;
        continue;
      }
      const std::vector<uint32_t> pixels = Pixels(image.get());
      if (pixels.size() != static_cast<size_t>(s.Width) * s.Height) {
        readable = false;
        continue;
      }
      for (size_t k = 0; k < pixels.size(); ++k) {
        const int sx = left + s.X + (s.Width > 1 ? static_cast<int>(k) : 0);
        const int sy = top + s.Y + (s.Height > 1 ? static_cast<int>(k) : 0);
        colours.insert(pixels[k]);
        if (sx >= 0 && sy >= 0 && sx < FScreenWidth && sy < FScreenHeight &&
            FScreen[static_cast<size_t>(sy) * FScreenWidth + sx] != pixels[k]) {
          ++differing;
        }
      }
    }
    if (!readable) return false;
    if (!FViewable) FViewable = NowUs();
    return colours.size() > 1 && differing > 0;
  }

  xcb_connection_t* FConnection;
  xcb_window_t FRoot;
  std::string FInstance;
  xcb_atom_t FClientList = XCB_ATOM_NONE;
  std::set<xcb_window_t> FKnown;
  std::vector<xcb_window_t> FPending;
  int FScreenWidth = 0;
  int FScreenHeight = 0;
  std::vector<uint32_t> FScreen;
  xcb_window_t FWindow = 0;
  long long FViewable = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s INSTANCE [FRAME.ppm]\n", argv[0]);
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  TWatch watch(connection, screens.data->root, argv[1]);
  if (!watch.Begin()) {
    std::fprintf(stderr, "%s: cannot read the screen (32 bits a pixel wanted)\n", argv[0]);
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  const long long deadline = NowUs() + kTimeoutUs;
  const timespec pause{0, kPollNs};
  while (!watch.Look()) {
    if (NowUs() > deadline || xcb_connection_has_error(connection)) {
      std::fprintf(stderr, "%s: no painted window of instance %s\n", argv[0], argv[1]);
      return 1;
    }
    nanosleep(&pause, nullptr);
  }
  const long long painted = NowUs();
  std::printf("%u %lld %lld\n", watch.Window(), painted, watch.Viewable());
  std::fflush(stdout);
  if (argc == 3 && !watch.Save(argv[2]))
    std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[2]);
  xcb_disconnect(connection);
  return 0;
}
