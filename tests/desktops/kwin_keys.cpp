// Key presses for a test on KWin's Wayland session, through KWin's fake
// input protocol (what its virtual keyboards use): no other way reaches a
// native Wayland window there.
//
// Usage: velkin_kwin_keys CHORD...   each chord is evdev key codes joined by
// "+" (56+25 is Alt+P): pressed in order, released in reverse.
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
        const auto codes = Codes(argv[i]);
        for (const uint32_t code : codes) org_kde_kwin_fake_input_keyboard_key(fakeInput, code, 1);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            org_kde_kwin_fake_input_keyboard_key(fakeInput, *it, 0);
        wl_display_roundtrip(display);
    }
    wl_display_disconnect(display);
    return 0;
}
