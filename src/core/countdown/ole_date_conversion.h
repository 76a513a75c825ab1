#pragma once

#include <optional>

// Calendar fields of an OLE date, the time of day taken to the nearest
// whole second.
struct OleDateFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int dayOfWeek = 0;  // 0 = Sunday
    int dayOfYear = 0;  // 1 = 1 January
};

// Dates outside 1 January 100 .. 31 December 9999 have no fields; this also
// holds when rounding to the second carries a value past the last day.
std::optional<OleDateFields> OleDateToFields(double date);

// The OLE date of the given fields, or nothing when a field is out of its
// range or the day does not exist in its month (31 April stays invalid
// rather than rolling over into May).
std::optional<double> OleDateFromFields(unsigned year, unsigned month, unsigned day, unsigned hour,
                                        unsigned minute, unsigned second);
