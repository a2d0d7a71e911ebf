/* The input-to-pixels measurement: the time from an input the X server takes as the user's (the
   XTEST extension, as a keyboard or a mouse would give it) until the window whose class is CLASS
   shows a change in the watched area. Polls the area about every 0.2 ms.
     InputToPixels CLASS click X1 Y1 X2 Y2 COUNT
       Clicks at (X1, Y1) and (X2, Y2) in the window in turn (two tab buttons: each click changes
       the page), watching 60 x 12 pixels around the point clicked. The pointer is moved there
       first and the window left to settle, so the hover's own repaint is not counted.
     InputToPixels CLASS key X Y COUNT
       Presses and releases the space key, watching 60 x 12 pixels around (X, Y).
   Prints each time in ms, then "median P50 p95 P95 ms over N". Status 1 when an input changed
   nothing within a second, 2 for a usage, display or XTEST fault. XTEST is loaded at run time
   (libXtst.so.6), so the build needs no headers of it. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef int (*FakeKey)(Display*, unsigned int, int, unsigned long);
typedef int (*FakeButton)(Display*, unsigned int, int, unsigned long);
typedef int (*FakeMotion)(Display*, int, int, int, unsigned long);

static FakeKey sFakeKey;
static FakeButton sFakeButton;
static FakeMotion sFakeMotion;

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static void PauseMs(long ms) {
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

static Window FindByClass(Display* display, Window parent, const char* wanted) {
    Window root, up, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XClassHint hint;
        if (XGetClassHint(display, children[i], &hint)) {
            if ((hint.res_class != NULL && strcmp(hint.res_class, wanted) == 0) ||
                (hint.res_name != NULL && strcmp(hint.res_name, wanted) == 0)) {
                found = children[i];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (found == 0) {
            found = FindByClass(display, children[i], wanted);
        }
    }
    if (children != NULL) {
        XFree(children);
    }
    return found;
}

enum { kAreaWidth = 60, kAreaHeight = 12 };

/* The watched area's pixels into out (kAreaWidth x kAreaHeight); 0 when they could not be read. */
static int ReadArea(Display* display, Window window, int x, int y, unsigned long* out) {
    XImage* image = XGetImage(display, window, x - kAreaWidth / 2, y - kAreaHeight / 2, kAreaWidth,
                              kAreaHeight, AllPlanes, ZPixmap);
    if (image == NULL) {
        return 0;
    }
    for (int row = 0; row < kAreaHeight; ++row) {
        for (int column = 0; column < kAreaWidth; ++column) {
            out[row * kAreaWidth + column] = XGetPixel(image, column, row);
        }
    }
    XDestroyImage(image);
    return 1;
}

static int CompareTimes(const void* a, const void* b) {
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int main(int argc, char** argv) {
    const int click = argc == 8 && strcmp(argv[2], "click") == 0;
    const int key = argc == 6 && strcmp(argv[2], "key") == 0;
    if (!click && !key) {
        fprintf(stderr, "usage: InputToPixels CLASS click X1 Y1 X2 Y2 COUNT | CLASS key X Y COUNT\n");
        return 2;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == NULL) {
        fprintf(stderr, "InputToPixels: no XTEST library: %s\n", dlerror());
        return 2;
    }
    sFakeKey = (FakeKey)dlsym(xtst, "XTestFakeKeyEvent");
    sFakeButton = (FakeButton)dlsym(xtst, "XTestFakeButtonEvent");
    sFakeMotion = (FakeMotion)dlsym(xtst, "XTestFakeMotionEvent");
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || sFakeKey == NULL || sFakeButton == NULL || sFakeMotion == NULL) {
        fprintf(stderr, "InputToPixels: no display or no XTEST\n");
        return 2;
    }
    const Window window = FindByClass(display, DefaultRootWindow(display), argv[1]);
    if (window == 0) {
        fprintf(stderr, "InputToPixels: no window of class %s\n", argv[1]);
        return 2;
    }
    const int count = atoi(argv[click ? 7 : 5]);
    int points[2][2];
    points[0][0] = atoi(argv[3]);
    points[0][1] = atoi(argv[4]);
    points[1][0] = click ? atoi(argv[5]) : points[0][0];
    points[1][1] = click ? atoi(argv[6]) : points[0][1];
    double* times = calloc((size_t)(count > 0 ? count : 1), sizeof(double));
    unsigned long before[kAreaWidth * kAreaHeight];
    unsigned long now[kAreaWidth * kAreaHeight];
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    int status = 0;
    for (int i = 0; i < count; ++i) {
        const int x = points[i % 2][0];
        const int y = points[i % 2][1];
        int screenX = 0;
        int screenY = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
        if (click) {
            sFakeMotion(display, -1, screenX, screenY, CurrentTime);
        } else {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
        XSync(display, False);
        /* The hover, the focus and any blink settle. */
        PauseMs(150);
        if (!ReadArea(display, window, x, y, before)) {
            status = 2;
            break;
        }
        const double start = NowMs();
        if (click) {
            sFakeButton(display, 1, True, CurrentTime);
            sFakeButton(display, 1, False, CurrentTime);
        } else {
            sFakeKey(display, space, True, CurrentTime);
            sFakeKey(display, space, False, CurrentTime);
        }
        XFlush(display);
        int changed = 0;
        while (!changed && NowMs() - start < 1000.0) {
            const struct timespec pause = {0, 200000};
            nanosleep(&pause, NULL);
            if (ReadArea(display, window, x, y, now)) {
                changed = memcmp(before, now, sizeof before) != 0;
            }
        }
        if (!changed) {
            fprintf(stderr, "InputToPixels: input %d changed nothing within a second\n", i + 1);
            status = 1;
            break;
        }
        times[i] = NowMs() - start;
        printf("%.2f\n", times[i]);
    }
    if (status == 0 && count > 0) {
        qsort(times, (size_t)count, sizeof(double), CompareTimes);
        int p95 = (int)(0.95 * count);
        if (p95 >= count) {
            p95 = count - 1;
        }
        printf("median %.2f p95 %.2f ms over %d\n", times[count / 2], times[p95], count);
    }
    free(times);
    XCloseDisplay(display);
    return status;
}
