// The checker's own arrays double as they fill: a report can run to tens of
// thousands of lines, and growing by 10 would copy them all again every 10.
#ifndef GAMESIFTER_CHECK_DOUBLING_H
#define GAMESIFTER_CHECK_DOUBLING_H

// Makes room for one more record after the `count` in use.
template <class Record>
void MakeRoomDoubling(Record*& records, int count, int& capacity)
{
    if (count < capacity)
        return;
    int grown = capacity < 16 ? 16 : capacity * 2;
    Record* larger = new Record[grown];
    for (int i = 0; i < count; i++)
        larger[i] = records[i];
    delete[] records;
    records = larger;
    capacity = grown;
}

#endif
