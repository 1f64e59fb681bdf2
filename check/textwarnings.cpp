#include "check/textwarnings.h"

#include "check/firstrescan.h"
#include "check/previewwarnings.h"
#include "check/utf8files.h"
#include "check/valuewarnings.h"

void WarnAboutTextsAndPreviews(int verbose)
{
    // The encoding first: the letters of a UTF-8 file are judged after it
    // is converted.
    WarnAboutUtf8Files();
    WarnAboutFilterValues();
    WarnAboutPreviewPixelsAndNames(verbose);
    WarnAboutFirstRescan(verbose);
}
