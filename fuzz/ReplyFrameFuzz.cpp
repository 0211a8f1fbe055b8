// Feeds arbitrary bytes to the reply-frame receiver and reads the resulting
// text the ways the command layer does.
#include "link/CDiduzovIntl.h"
#include "link/CFrameReceiver.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFrameReceiver receiver;
    size_t used = 0;
    while (used < size && receiver.Feed(data[used]) == CFrameReceiver::State::NeedMore)
        ++used;
    if (receiver.Text().size() > 254)
        std::abort();
    if (receiver.GetState() != CFrameReceiver::State::Done)
        return 0;

    const QString reply = QString::fromLatin1(receiver.Text());
    int seconds = 0;
    CDiduzovIntl::SecondsFromReply(reply, &seconds);
    CDiduzovIntl::StatusFromReply(reply);
    CDiduzovIntl::ErrorTextFromReply(reply);
    CDiduzovIntl::MachineTypeFromReply(reply);
    return 0;
}
