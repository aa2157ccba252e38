// os2test_prf.h - profile saving under failure, for tests.
#pragma once
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include <cstddef>

namespace os2test {

// The next profile save fails with errno err after writing
// bytesBeforeFailure bytes of the temporary file (err 0 disarms).
void injectSaveFailure(int err, size_t bytesBeforeFailure);

} // namespace os2test

#pragma GCC visibility pop
