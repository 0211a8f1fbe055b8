#pragma once

#include "records/KeptRun.h"

#include <optional>

class CKestrixDoc;
class JournalFolder;

// Offers the operator to go on from an unfinished run (cut short by a
// crash, a kill or a power cut) of the very bytes of the document's setting
// file. Nothing is restored without a Yes; a declined run is set aside and
// not offered again, its journal kept as it is.
namespace RestoreOffer {

// On opening a file: the run accepted, to be restored at the next "Test...".
std::optional<KeptRun> Ask(const CKestrixDoc& doc, JournalFolder& journals);

// At "Test...", after the steps were made afresh: the run accepted when the
// file was opened, else one accepted now.
std::optional<KeptRun> AtTest(const CKestrixDoc& doc, JournalFolder& journals);

} // namespace RestoreOffer
