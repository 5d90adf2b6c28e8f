#pragma once

#include <QList>
#include <QString>

// The fields of one list item that a run reads.
struct RunItem
{
    QString displayName; // name column
    QString sourcePath;  // full source path
    QString rangeAll;    // "1" whole file, "0" a range
    QString rangeStart;  // seconds, may be empty
    QString rangeLength; // seconds, may be empty
    QString sizeLimit;   // MB, may be empty
    QString tagTitle;
    QString tagAuthor;
    QString tagComment;
    // The item's number in its whole list for names and tags ("[123]"),
    // when the run holds only part of the list; 0: its row in the run.
    long number = 0;
    // The folder its output goes to, made when missing just before its job
    // (a walked folder tree gives DEST + "a/b/" to keep its layout); empty:
    // the run's destination folder.
    QString destinationFolder = {};
};

// The items of a run, addressed by row from 1. Read afresh at every use.
class RunItemSource
{
public:
    virtual ~RunItemSource() = default;
    virtual int itemCount() const = 0;
    virtual RunItem runItem(int row) const = 0;
};

// A fixed list of items (the command-line converter, tests).
class RunItemList : public RunItemSource
{
public:
    QList<RunItem> items;
    int itemCount() const override { return int(items.size()); }
    RunItem runItem(int row) const override { return items.value(row - 1); }
};
