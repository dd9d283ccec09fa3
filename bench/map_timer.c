/* Starts a program and times it to the moment the X server maps its window,
 * without polling: the root window's substructure events report the map.
 * Then, once the first paint has settled, takes the program's peak resident
 * memory, and stops it.
 *   map-timer TITLE SETTLE_MS PROGRAM [ARGUMENTS...]
 * prints "MILLISECONDS,PEAK_KIB". */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Read from the monotonic clock, so a change of the wall time during a run cannot distort a span;
   only the difference of two readings means anything. */
static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Matches the whole title exactly, first against the UTF-8 _NET_WM_NAME, then against the older
   WM_NAME for a window whose first name is missing or different. */
static int has_title(Display* display, Window window, const char* title) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int match = 0;
  /* The length counts 32-bit units, so up to 4096 bytes are read; Xlib adds a zero byte after
     them, which lets strcmp take the value as a string. */
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &value) == Success && value != NULL) {
    match = strcmp((const char*)value, title) == 0;
    XFree(value);
  }
  if (!match) {
    char* name = NULL;
    if (XFetchName(display, window, &name) && name != NULL) {
      match = strcmp(name, title) == 0;
      XFree(name);
    }
  }
  return match;
}

/* VmHWM is the kernel's high-water mark of resident memory; -1 means the file or that line was not
   there. */
static long peak_kib(pid_t pid) {
  char path[64], line[256];
  long kib = -1;
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (status == NULL) return -1;
  while (fgets(line, sizeof line, status))
    if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  fclose(status);
  return kib;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: map-timer TITLE SETTLE_MS PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const char* title = argv[1];
  const int settle_ms = atoi(argv[2]);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "map-timer: no X display\n");
    return 1;
  }
  /* Selected and synced before the fork, so the server already reports maps when the child starts
     and a fast window is not missed. */
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    /* Its chatter is not ours to print. */
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[3], argv + 3);
    /* _exit skips the exit handlers and stdio buffers copied from the parent. */
    _exit(127);
  }
  double mapped = -1;
  struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
  while (mapped < 0) {
    /* Xlib may already hold events it has read from the socket, which poll would not see, so its
       queue is emptied before each wait. */
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && has_title(display, event.xmap.window, title)) {
        mapped = now_ms();
        break;
      }
    }
    if (mapped >= 0) break;
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "map-timer: %s ended before its window was mapped\n", argv[3]);
      return 1;
    }
    if (now_ms() - start > 20000) {
      fprintf(stderr, "map-timer: no window \"%s\" within 20 s\n", title);
      kill(child, SIGKILL);
      return 1;
    }
    /* An event ends the wait at once; the 100 ms limit only lets the checks for an ended child and
       the 20 s deadline run on a quiet display. */
    poll(&x, 1, 100);
  }
  usleep((useconds_t)settle_ms * 1000);
  /* Read while the child still runs, since an ended process no longer has its memory figures in
     /proc. */
  const long kib = peak_kib(child);
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  printf("%.2f,%ld\n", mapped - start, kib);
  XCloseDisplay(display);
  return 0;
}
