/*
 * Keeps the statements last run in the SQL console, loaded from a JSON array file and rewritten
 * through QSaveFile after each add. A position index walks back and forth over the list, and
 * equals size() when no stepping is going on. m_draft holds the text being edited when stepping
 * began, so that newer() can give it back.
 */
#include "sqlhistory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

SqlHistory::SqlHistory(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).array())
            m_entries << v.toString();
    }
    // Keeps only the newest kLimit entries: a file holding 60 statements loads as its last 50.
    m_entries = m_entries.mid(qMax<qsizetype>(0, m_entries.size() - kLimit));
    m_position = m_entries.size();
}

void SqlHistory::add(const QString &sql)
{
    if (m_entries.isEmpty() || m_entries.last() != sql)
        m_entries << sql;
    while (m_entries.size() > kLimit)
        m_entries.removeFirst();
    m_position = m_entries.size();
    m_draft.clear();
    // Losing the history is no reason to stop a statement: a failed write is ignored.
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonArray::fromStringList(m_entries)).toJson());
        file.commit();
    }
}

QString SqlHistory::older(const QString &current)
{
    if (m_position == 0)
        return current;
    // Stepping starts here, so the text being edited is kept for newer() to return past the newest
    // entry.
    if (m_position == m_entries.size())
        m_draft = current;
    return m_entries.at(--m_position);
}

QString SqlHistory::newer(const QString &current)
{
    if (m_position >= m_entries.size())
        return current;
    ++m_position;
    return m_position == m_entries.size() ? m_draft : m_entries.at(m_position);
}
