/*
 * Turns a WindowPlacement into its 44-byte profile record and back. Both directions build each
 * field by shifting, so the record does not depend on the byte order of the machine. The order in
 * Fields must match the indexes read in FromBytes, or a saved position comes back with its values
 * swapped.
 */
#include "settings/window_placement.h"

namespace {

constexpr std::size_t kFieldCount = WindowPlacement::kSize / 4;

// The fields in their stored order.
std::array<std::uint32_t, kFieldCount> Fields(const WindowPlacement& p) {
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    return {p.length,       p.flags,          p.showCmd,        u(p.minX),
            u(p.minY),      u(p.maxX),        u(p.maxY),        u(p.normalLeft),
            u(p.normalTop), u(p.normalRight), u(p.normalBottom)};
}

}  // namespace

std::array<std::uint8_t, WindowPlacement::kSize> WindowPlacement::ToBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    const auto fields = Fields(*this);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            // The lowest byte goes first: a length of 44 is stored as 44, 0, 0, 0.
            bytes[i * 4 + b] = static_cast<std::uint8_t>(fields[i] >> (8 * b));
        }
    }
    return bytes;
}

std::optional<WindowPlacement> WindowPlacement::FromBytes(std::span<const std::uint8_t> bytes) {
    // The loop below reads all 44 bytes without further checks, so the size must be settled here.
    if (bytes.size() != kSize) return std::nullopt;
    std::array<std::uint32_t, kFieldCount> f{};
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            f[i] |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
        }
    }
    auto s = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    WindowPlacement p;
    p.length = f[0];
    p.flags = f[1];
    p.showCmd = f[2];
    p.minX = s(f[3]);
    p.minY = s(f[4]);
    p.maxX = s(f[5]);
    p.maxY = s(f[6]);
    p.normalLeft = s(f[7]);
    p.normalTop = s(f[8]);
    p.normalRight = s(f[9]);
    p.normalBottom = s(f[10]);
    return p;
}
