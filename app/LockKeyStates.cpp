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

#else

LockKeyStates LockKeyStates::Read()
{
    return {};
}

#endif
