// Loaded into the desktop program by the pad tests (LD_PRELOAD): a FIFO
// that stands in for a Linux joystick cannot answer how many buttons it
// has, and SDL then takes it for a pad of two. Here a FIFO answers
// GAMESIFTER_TEST_PAD_BUTTONS; every other question goes to the C library.
#include <dlfcn.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

extern "C" int ioctl(int fd, unsigned long request, ...) __THROW
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const char* buttons = getenv("GAMESIFTER_TEST_PAD_BUTTONS");
    struct stat status;
    if (request == JSIOCGBUTTONS && buttons != nullptr && fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
        *static_cast<unsigned char*>(argument) = static_cast<unsigned char>(atoi(buttons));
        return 0;
    }
    typedef int (*Ioctl)(int, unsigned long, ...);
    static Ioctl next = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    return next(fd, request, argument);
}
