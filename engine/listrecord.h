#pragma once

#include "downloadextras.h"

#include <QString>

class TextFileReader;
class TextFileWriter;

// One download as the list files keep it, and as it is handed to a list. The active list writes
// the first nine lines, the inactive list adds `locked` as a tenth; the two files are not
// interchangeable.
struct ListRecord
{
    QString Data = {};
    QString path = {};
    qint64 total = 0;
    qint64 bytes = 0;
    qint64 tiempo = 0;
    bool allowredo = false;
    QString usernm = {};
    QString passw = {};
    bool rememb = false;
    bool locked = false;
    DownloadExtras extras = {};
};

// Whether an add comes from reading the list file, which is then not written again meanwhile.
enum class Loading
{
    No,
    Yes
};

enum class ListKind
{
    Active,
    Inactive
};

// The login an address carries ("ftp://ana:secreta@host/f") taken out of it into the user name
// and password, remembered with the list; the address alone is what is shown and logged.
ListRecord withLoginApart(ListRecord record);

void writeRecord(TextFileWriter &writer, const ListRecord &record, ListKind kind);
// Throws Failure on a truncated block or a value that is not a boolean.
ListRecord readRecord(TextFileReader &reader, ListKind kind);
