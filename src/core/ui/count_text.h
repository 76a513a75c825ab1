#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How the dialog reads its four count edits.

// The data exchange's reading: at most the first 63 characters, leading
// white space, an optional sign and decimal digits; whatever follows is
// ignored. Nothing when no number can be read, and also when the number does
// not fit 32 bits (it would otherwise wrap into a different count).
std::optional<std::int32_t> ReadExchangedCount(std::string_view text);

// The count rule's reading, as atoi does it but without its undefined
// overflow: true when the text starts with a number that is not zero.
bool CountTextIsNonzero(std::string_view text);
