// Key presses and clicks for a test on KWin's Wayland session, through
// KWin's fake input protocol (what its virtual keyboards use): no other way
// reaches a native Wayland window or Plasma's own menus there.
//
// Usage: velkin_kwin_keys STEP...   each step a chord of evdev key codes
// joined by "+" (56+25 is Alt+P), pressed in order and released in reverse;
// or a click "@X,Y,BUTTON": the pointer to X,Y on the screen, then the evdev
// button code (272 left, 273 right) pressed and released.
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {Global, GlobalRemove};

std::vector<uint32_t> Codes(const std::string& chord) {
    std::vector<uint32_t> codes;
    std::size_t start = 0;
    while (start <= chord.size()) {
        const std::size_t end = chord.find('+', start);
        codes.push_back(static_cast<uint32_t>(
            std::strtoul(chord.substr(start, end - start).c_str(), nullptr, 10)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return codes;
}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::fprintf(stderr, "the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "Velkin tests", "keys for the tests");
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '@') {
            double x = 0, y = 0;
            unsigned button = 0;
            if (std::sscanf(argv[i] + 1, "%lf,%lf,%u", &x, &y, &button) != 3) {
                std::fprintf(stderr, "not a click: %s\n", argv[i]);
                return 2;
            }
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
            wl_display_roundtrip(display);
            // The panel sees the pointer over the icon before the press, and
            // the press before the release, as from a hand.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            org_kde_kwin_fake_input_button(fakeInput, button, 1);
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            org_kde_kwin_fake_input_button(fakeInput, button, 0);
            wl_display_roundtrip(display);
            continue;
        }
        const auto codes = Codes(argv[i]);
        for (const uint32_t code : codes) org_kde_kwin_fake_input_keyboard_key(fakeInput, code, 1);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            org_kde_kwin_fake_input_keyboard_key(fakeInput, *it, 0);
        wl_display_roundtrip(display);
    }
    wl_display_disconnect(display);
    return 0;
}
