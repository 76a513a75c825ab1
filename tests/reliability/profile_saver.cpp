// Saves the Linux program's profile through its own adapter without end:
// every value of the profile, in turns from two complete sets (A, B), each
// write its own save to disk as the program's are. The crash injector kills
// it at random moments and reads back what is left.
//   velkin_profile_saver        (HOME / XDG_CONFIG_HOME say where)
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "profile_values.h"
#include "qt_profile.h"
#include "qt_text.h"
#include "settings/profile_layout.h"

namespace names = profile_names;

namespace {

using profile_values::kValues;
using profile_values::Value;

// Set A and set B differ in every value; the texts are long enough that a
// write takes more than one block.
void Write(QtProfile& profile, const Value& v, int set) {
    switch (v.kind) {
        case Value::kInt:
            profile.WriteProfileInt(v.section, v.entry, set == 0 ? 1 : 2);
            break;
        case Value::kText: {
            std::string text =
                set == 0 ? "A: tea is ready; \"quoted\" ümlaut €" : "B: back\\slash %20";
            text.append(static_cast<std::size_t>(set == 0 ? 3000 : 5000), set == 0 ? 'a' : 'b');
            profile.WriteProfileString(v.section, v.entry, text);
            break;
        }
        case Value::kBytes:
            profile.WriteProfileBinary(v.section, v.entry,
                                       std::vector<std::uint8_t>(44, set == 0 ? 0x0a : 0xb0));
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QtProfile profile(ToQString(names::kRegistryRoot), QStringLiteral("Velkin"));
    // "--once A|B": one whole set, then end (the injector's starting state).
    if (argc == 3 && std::string(argv[1]) == "--once") {
        for (const Value& v : kValues) Write(profile, v, argv[2][0] == 'B' ? 1 : 0);
        return 0;
    }
    std::puts("saving");
    std::fflush(stdout);
    for (int set = 0;; set ^= 1) {
        for (const Value& v : kValues) Write(profile, v, set);
    }
}
