// Arrays of records grow by 10 records at a time: new array, copy, release.
#ifndef GAMESIFTER_GROW_H
#define GAMESIFTER_GROW_H

// Makes room for one more record after the `count` in use.
template <class Record>
void MakeRoom(Record*& records, int count, int& capacity)
{
    if (count < capacity)
        return;
    Record* grown = new Record[capacity + 10];
    for (int i = 0; i < count; i++)
        grown[i] = records[i];
    delete[] records;
    records = grown;
    capacity += 10;
}

#endif
