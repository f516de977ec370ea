/* For the window tests under Wine: drags files from an X program and drops
 * them on an X window, as a Linux file manager does (the XDND protocol,
 * version 5, offering text/uri-list), so that Wine turns the drop into the
 * window's WM_DROPFILES.
 * usage: xdnd-drop WINDOW X Y FILE...   (X, Y on the screen, inside WINDOW)
 * Prints "accepted" when the window takes the drop (and then drops it) or
 * "refused" (and then leaves); exit status 0 when the protocol ran to its
 * end, 1 when the window did not answer within 10 s. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

static Display* display;
static Window source;
static Atom xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished, xdndLeave, xdndSelection,
    xdndActionCopy, uriList;

static void sendMessage(Window target, Atom type, long l1, long l2, long l3, long l4) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/* The next event, or 0 after 10 s. */
static int nextEvent(XEvent* event) {
    for (int waited = 0; waited < 100; ++waited) {
        if (XPending(display)) {
            XNextEvent(display, event);
            return 1;
        }
        struct timeval tenth = {0, 100000};
        int fd = ConnectionNumber(display);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        select(fd + 1, &fds, NULL, NULL, &tenth);
    }
    return 0;
}

/* Answers the target's request for the files' URIs. */
static void giveData(const XSelectionRequestEvent* request, const char* uris) {
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    reply.xselection.property = None;
    if (request->target == uriList) {
        XChangeProperty(display, request->requestor, request->property, uriList, 8, PropModeReplace,
                        (const unsigned char*)uris, (int)strlen(uris));
        reply.xselection.property = request->property;
    }
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

static void internAtoms(void) {
    xdndEnter = XInternAtom(display, "XdndEnter", False);
    xdndPosition = XInternAtom(display, "XdndPosition", False);
    xdndStatus = XInternAtom(display, "XdndStatus", False);
    xdndDrop = XInternAtom(display, "XdndDrop", False);
    xdndFinished = XInternAtom(display, "XdndFinished", False);
    xdndLeave = XInternAtom(display, "XdndLeave", False);
    xdndSelection = XInternAtom(display, "XdndSelection", False);
    xdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);
}

/* The files as text/uri-list: "file://PATH" and CR LF each. */
static void uriListOf(int count, char** files, char* uris, size_t size) {
    uris[0] = '\0';
    for (int i = 0; i < count; ++i) {
        strncat(uris, "file://", size - strlen(uris) - 1);
        strncat(uris, files[i], size - strlen(uris) - 1);
        strncat(uris, "\r\n", size - strlen(uris) - 1);
    }
}

/* Enters the target, asks whether it takes a copy at x, y, and drops there
 * when it does: 0 when the protocol ran to its end. */
static int dragTo(Window target, long x, long y, const char* uris) {
    XSetSelectionOwner(display, xdndSelection, source, CurrentTime);
    sendMessage(target, xdndEnter, 5L << 24, (long)uriList, 0, 0);
    sendMessage(target, xdndPosition, 0, (x << 16) | (y & 0xFFFF), CurrentTime,
                (long)xdndActionCopy);
    int accepted = -1;
    XEvent event;
    while (nextEvent(&event)) {
        if (event.type == ClientMessage && event.xclient.message_type == xdndStatus &&
            accepted < 0) {
            accepted = (int)(event.xclient.data.l[1] & 1);
            puts(accepted ? "accepted" : "refused");
            fflush(stdout);
            if (!accepted) {
                sendMessage(target, xdndLeave, 0, 0, 0, 0);
                return 0;
            }
            sendMessage(target, xdndDrop, 0, CurrentTime, 0, 0);
        } else if (event.type == SelectionRequest) {
            giveData(&event.xselectionrequest, uris);
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndFinished) {
            return 0;
        }
    }
    puts(accepted < 0 ? "no answer" : "not finished");
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 5 || !(display = XOpenDisplay(NULL))) {
        fprintf(stderr, "usage: xdnd-drop WINDOW X Y FILE... (with an X display)\n");
        return 2;
    }
    char uris[8192];
    uriListOf(argc - 4, argv + 4, uris, sizeof uris);
    internAtoms();
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    return dragTo((Window)strtoul(argv[1], NULL, 0), atol(argv[2]), atol(argv[3]), uris);
}
