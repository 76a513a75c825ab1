// The program's own terminate handler. libstdc++'s default one prints the
// uncaught exception's demangled type to stderr, which a windowed program
// does not have, and it brings along a C++ name demangler and a printf with
// floating point: about 70 KB of the executable. Ending the way that handler
// ends, without the message, keeps Velkin.exe small.
#include <cxxabi.h>

#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
