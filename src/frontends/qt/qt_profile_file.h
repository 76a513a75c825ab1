#pragma once

#include <QIODevice>
#include <QSettings>

// The profile file's text, read and written by the program itself in the
// toolkit's INI syntax (sections, `key=value` lines, its quoting and
// escapes), so that files written before read the same and the toolkit's
// own INI reader reads what is written here. A value is a text, a list of
// texts, or a byte record (`@ByteArray(...)`, the window place). The
// toolkit's other encoded forms (`@Variant(`, `@DateTime(`, `@Rect(`,
// `@Size(`, `@Point(`, `@Invalid(` and the like) are never written by the
// program and are never decoded: such a value reads as missing. Decoding
// them is the toolkit's to do, and a hand-edited or corrupted value had it
// reserve room for billions of elements or recurse until the stack ran out.
namespace profile_file {

// For QSettings::registerFormat. Read never fails: a line that is not a
// section, a value or a comment is passed over, as the toolkit does.
bool Read(QIODevice& device, QSettings::SettingsMap& map);
bool Write(QIODevice& device, const QSettings::SettingsMap& map);

}  // namespace profile_file
