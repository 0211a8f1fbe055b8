// Linked into every widget test program that may show the program's
// dialogs: from the start, none of them can wait for a real user.
#include "support/ScriptedUser.h"

namespace {

const bool bRefusing = (RefuseRealDialogs(), true);

} // namespace
