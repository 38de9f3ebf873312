// Loaded into a program with LD_PRELOAD: writes the time of every buffer swap
// (CLOCK_MONOTONIC, in seconds, one line each) to the file SWAP_TIMES names,
// so a benchmark can see the frames a program draws without changing it.
// The program's own call to SDL_GL_SwapBuffers comes here, and goes on to
// SDL's.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapBuffers() {
    using Swap = void (*)();
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
    static const int out = [] {
        const char* path = std::getenv("SWAP_TIMES");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (real) real();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[40];
    const int length = std::snprintf(line, sizeof line, "%.6f\n",
                                     static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9);
    if (out >= 0 && length > 0) {
        const ssize_t written = write(out, line, static_cast<size_t>(length));
        (void)written;
    }
}
