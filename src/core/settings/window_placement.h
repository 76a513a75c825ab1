#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The dialog's window placement as the profile stores it: eleven 32-bit
// little-endian fields, 44 bytes. The frontends fill and apply it in their
// platform's placement coordinates; the core only keeps it.
struct WindowPlacement {
    static constexpr std::size_t kSize = 44;

    std::uint32_t length = kSize;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t normalLeft = 0, normalTop = 0, normalRight = 0, normalBottom = 0;

    std::array<std::uint8_t, kSize> ToBytes() const;
    // Nothing unless the record is exactly 44 bytes long.
    static std::optional<WindowPlacement> FromBytes(std::span<const std::uint8_t> bytes);

    bool operator==(const WindowPlacement&) const = default;
};
