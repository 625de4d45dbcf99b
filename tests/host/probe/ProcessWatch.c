// Preloaded into a process that loads the plug-in: notes every close() of a descriptor that is
// not open, every child process started and every attempt to connect to a local X server, as
// lines "<event> <pid> <fd> <caller's file>" in the file named by LARK_WATCH_REPORT. A close of a
// number that is not open means an earlier close of the same number already happened: in a host
// whose other threads open files, the second close would have closed one of theirs.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

static void note (const char* event, int fd, void* caller)
{
    const char* path = getenv ("LARK_WATCH_REPORT");

    if (path == NULL)
        return;

    Dl_info info;
    const char* file = (caller != NULL && dladdr (caller, &info) != 0 && info.dli_fname != NULL) ? info.dli_fname : "?";

    char line[1024];
    int length = snprintf (line, sizeof (line), "%s %ld %d %s\n", event, (long) getpid(), fd, file);

    if (length <= 0)
        return;

    if (length >= (int) sizeof (line))
        length = (int) sizeof (line) - 1;

    // The report is written and closed with system calls, never through the wrappers below.
    int out = (int) syscall (SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    if (out >= 0)
    {
        ssize_t written = write (out, line, (size_t) length);
        (void) written;
        syscall (SYS_close, out);
    }
}

static void* next (const char* name)
{
    return dlsym (RTLD_NEXT, name);
}

__attribute__ ((constructor)) static void watching (void)
{
    note ("watching", -1, NULL);
}

int close (int fd)
{
    static int (*real) (int) = NULL;

    if (real == NULL)
        real = (int (*) (int)) next ("close");

    const int saved = errno;

    if (fcntl (fd, F_GETFD) == -1 && errno == EBADF)
        note ("bad-close", fd, __builtin_return_address (0));

    errno = saved;
    return real (fd);
}

pid_t fork (void)
{
    static pid_t (*real) (void) = NULL;

    if (real == NULL)
        real = (pid_t (*) (void)) next ("fork");

    note ("child", -1, __builtin_return_address (0));
    return real();
}

// A wrapper cannot return into a vfork child (it shares the caller's stack); fork does the same job.
pid_t vfork (void)
{
    static pid_t (*real) (void) = NULL;

    if (real == NULL)
        real = (pid_t (*) (void)) next ("fork");

    note ("child", -1, __builtin_return_address (0));
    return real();
}

typedef int (*SpawnFunction) (pid_t*, const char*, const posix_spawn_file_actions_t*,
                              const posix_spawnattr_t*, char* const[], char* const[]);

int posix_spawn (pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    static SpawnFunction real = NULL;

    if (real == NULL)
        real = (SpawnFunction) next ("posix_spawn");

    note ("child", -1, __builtin_return_address (0));
    return real (pid, path, actions, attributes, argv, envp);
}

int posix_spawnp (pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                  const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    static SpawnFunction real = NULL;

    if (real == NULL)
        real = (SpawnFunction) next ("posix_spawnp");

    note ("child", -1, __builtin_return_address (0));
    return real (pid, file, actions, attributes, argv, envp);
}

FILE* popen (const char* command, const char* mode)
{
    static FILE* (*real) (const char*, const char*) = NULL;

    if (real == NULL)
        real = (FILE* (*) (const char*, const char*)) next ("popen");

    note ("child", -1, __builtin_return_address (0));
    return real (command, mode);
}

int system (const char* command)
{
    static int (*real) (const char*) = NULL;

    if (real == NULL)
        real = (int (*) (const char*)) next ("system");

    note ("child", -1, __builtin_return_address (0));
    return real (command);
}

// An X connection is a local socket named /tmp/.X11-unix/X<n>, or that name in the abstract space.
int connect (int fd, const struct sockaddr* address, socklen_t length)
{
    static int (*real) (int, const struct sockaddr*, socklen_t) = NULL;

    if (real == NULL)
        real = (int (*) (int, const struct sockaddr*, socklen_t)) next ("connect");

    if (address != NULL && address->sa_family == AF_UNIX && length > offsetof (struct sockaddr_un, sun_path))
    {
        const struct sockaddr_un* local = (const struct sockaddr_un*) address;
        const size_t pathLength = length - offsetof (struct sockaddr_un, sun_path);

        // An abstract name starts with a zero byte: searched as bytes, both kinds match.
        if (memmem (local->sun_path, pathLength, ".X11-unix/X", 11) != NULL)
            note ("x-connect", fd, __builtin_return_address (0));
    }

    return real (fd, address, length);
}
