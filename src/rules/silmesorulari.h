#pragma once

#include <QString>
#include <QVariant>

class SqlSession;

// The question asked before a rule is deleted: what hangs on it, counted now, so that
// the clerk knows what the door and the deductions will do without it.
namespace SilmeSorusu {

// A group: its persons (refused at the door from then on) and its plan dates (deleted).
QString grup(SqlSession &s, const QVariant &id, const QString &ad);
// A day type: the plan dates that name it (free from then on), its windows (deleted)
// and breaks (kept).
QString gun(SqlSession &s, const QVariant &id, const QString &ad);
// A time window or a break of a day type: the plan dates of the day type.
QString pencere(SqlSession &s, const QVariant &gunId, const QVariant &basla, const QVariant &bitis);
QString mola(SqlSession &s, const QVariant &gunId, const QVariant &basla, const QVariant &bitis);

} // namespace SilmeSorusu
