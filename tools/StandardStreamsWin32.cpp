// Linked into every program of the Win32 build: standard input, output and errors carry bytes as
// they are, as on Linux, instead of the C runtime's text streams that turn line ends into CR LF.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

namespace {

const bool binaryStreams = [] {
    for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
    return true;
}();

}  // namespace
