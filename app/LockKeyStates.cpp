#include "app/LockKeyStates.h"

#ifdef KESTRIX_HAVE_X11

#include <QGuiApplication>
// Xlib last: it defines macros (None, KeyPress, Bool) that Qt's headers use as names.
#include <X11/XKBlib.h>

namespace {

bool IndicatorOn(Display* pDisplay, const char* pszName)
{
    const Atom name = XInternAtom(pDisplay, pszName, True);
    Bool bOn = False;
    return name != None && XkbGetNamedIndicator(pDisplay, name, nullptr, &bOn, nullptr, nullptr) && bOn;
}

} // namespace

LockKeyStates LockKeyStates::Read()
{
    const auto* pX11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* pDisplay = pX11 ? pX11->display() : nullptr;
    if (!pDisplay)
        return {};
    return {IndicatorOn(pDisplay, "Caps Lock"), IndicatorOn(pDisplay, "Num Lock"),
            IndicatorOn(pDisplay, "Scroll Lock")};
}

// Xlib's macros end with this file, so what a build puts after it sees Qt's names.
#undef None
#undef Bool
#undef True
#undef False
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Expose
#undef Unsorted
#undef Always
#undef Success
#undef CursorShape
#undef GrayScale

#else

LockKeyStates LockKeyStates::Read()
{
    return {};
}

#endif
