// The quick filter: a DESC CONTAINS filter over the text typed on the
// keyboard, standing in for the group's filter while the text is not empty.
#include "filter/quickfilter.h"

#include "filter/engine.h"

#include <stdio.h>
#include <string.h>

Filter* QuickFilter = NULL;
char QuickFilterText[25] = "";

bool IsQuickFilterActive() { return QuickFilter != NULL && QuickFilterText[0] != '\0'; }

void CreateQuickFilter()
{
    // Made once and kept: callers hold on to the record and its values.
    if (QuickFilter == NULL) {
        QuickFilter = new Filter;
        QuickFilter->values = new FilterValue[2];
    }
    memset(QuickFilter->description, 0, sizeof QuickFilter->description);
    QuickFilter->field = FieldDesc;
    QuickFilter->op = OpContains;
    QuickFilter->values[0].text = QuickFilterText;
    QuickFilter->values[1].text = NULL;
    QuickFilter->cursor = 0;
    QuickFilter->matchCount = 0;
    QuickFilter->selectedEntry = -1;
    QuickFilter->scannedCount = 0;
    QuickFilterText[0] = '\0';
}

void SetQuickFilter(const char* text, int cursor)
{
    if (QuickFilter == NULL)
        CreateQuickFilter();
    // The keyboard passes QuickFilterText itself; copy through a buffer of
    // our own so the source and the target never overlap.
    char copy[sizeof QuickFilterText];
    snprintf(copy, sizeof copy, "%s", text != NULL ? text : "");
    memcpy(QuickFilterText, copy, sizeof QuickFilterText);
    snprintf(QuickFilter->description, sizeof QuickFilter->description, "*%s*", QuickFilterText);
    QuickFilter->cursor = cursor;
    ApplyFilter();
}
