#pragma once

#include <QString>
#include <QStringList>

// The statements last run in the SQL console, newest last, kept in a file so they
// come back in the next run of the program; the user steps through them with older()
// and newer() as through a shell's history.
class SqlHistory
{
public:
    static constexpr int kLimit = 50;

    // Reads the file; a missing or unreadable one is an empty history.
    explicit SqlHistory(const QString &fileName);

    QStringList entries() const { return m_entries; }
    // Adds a statement run (a repeat of the newest is not added again), writes the
    // file, and ends any stepping.
    void add(const QString &sql);

    // The entry before the one shown, or `current` when there is none. Stepping starts
    // from `current`, which newer() gives back past the newest entry.
    QString older(const QString &current);
    QString newer(const QString &current);

private:
    QString m_fileName;
    QStringList m_entries;
    qsizetype m_position = 0; // == size(): not stepping
    QString m_draft;
};
