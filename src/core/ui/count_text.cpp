/*
 * Reads the number at the start of a count field in two ways on top of one scanner, which only
 * marks the sign and the range of digits. ReadExchangedCount converts that range and refuses what
 * does not fit, while CountTextIsNonzero only looks for a digit other than 0. The two can
 * therefore differ: "99999999999" is nonzero, yet gives no count.
 */
#include "ui/count_text.h"

#include <cstddef>

namespace {

// White space as the "C" locale's isspace sees it.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct LeadingNumber {
    bool negative = false;
    std::size_t firstDigit = 0;
    std::size_t endOfDigits = 0;  // == firstDigit when there are no digits
};

LeadingNumber FindLeadingNumber(std::string_view text) {
    LeadingNumber n;
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    // Takes one sign only, so "+-5" has no digits.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i] == '-';
        ++i;
    }
    n.firstDigit = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    n.endOfDigits = i;
    return n;
}

}  // namespace

std::optional<std::int32_t> ReadExchangedCount(std::string_view text) {
    constexpr std::size_t kReadLimit = 63;
    const LeadingNumber n = FindLeadingNumber(text.substr(0, kReadLimit));
    if (n.firstDigit == n.endOfDigits) return std::nullopt;

    // Accumulate towards the sign so that -2147483648 still fits.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (std::size_t i = n.firstDigit; i < n.endOfDigits; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Checking after every digit keeps the 64-bit sum from overflowing, however many digits
        // follow.
        if (magnitude > kLimit) return std::nullopt;
    }
    // 2147483648 passes the loop's limit but fits only with a minus sign.
    if (!n.negative && magnitude == kLimit) return std::nullopt;
    return static_cast<std::int32_t>(n.negative ? -magnitude : magnitude);
}

bool CountTextIsNonzero(std::string_view text) {
    const LeadingNumber n = FindLeadingNumber(text);
    for (std::size_t i = n.firstDigit; i < n.endOfDigits; ++i) {
        if (text[i] != '0') return true;
    }
    return false;
}
