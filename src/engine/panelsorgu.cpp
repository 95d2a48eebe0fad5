#include "panelsorgu.h"

#include "clock.h"
#include "inifile.h"
#include "programfolder.h"

PanelSqlSession::PanelSqlSession(const QSqlDatabase &db, const Clock &clock)
    : SqlSession(db)
    , m_clock(clock)
{}

SqlRows PanelSqlSession::select(const QString &sql)
{
    SqlRows rows;
    int number = 0;
    QString text;
    if (run(sql, &rows, &number, &text))
        return rows;
    HataKaydet(sql, number, m_clock.now());
    return SqlRows::failedResult(number, text, sql);
}

void PanelSqlSession::exec(const QString &sql)
{
    for (const QString &statement : splitStatements(sql)) {
        int number = 0;
        QString text;
        if (!run(statement, nullptr, &number, &text)) {
            HataKaydet(sql, number, m_clock.now());
            return;
        }
    }
}

void PanelSqlSession::execAll(const QStringList &statements)
{
    QStringList rest = statements;
    while (!rest.isEmpty()) {
        int failedAt = -1;
        int number = 0;
        QString text;
        if (runAll(rest, &failedAt, &number, &text))
            return;
        HataKaydet(rest.at(failedAt), number, m_clock.now());
        rest = rest.mid(failedAt + 1);
    }
}

void HataKaydet(const QString &sql, int code, const QDateTime &at)
{
    IniFile log(ProgramFolder::file(QStringLiteral("Log.ini")));
    // A value is one line of the file: a statement written over several lines would
    // break the file for every later reader.
    QString text = sql;
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString section = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    log.setValue(section, QStringLiteral("Sql_Text"), text);
    log.setValue(section, QStringLiteral("HataKodu"), QString::number(code));
    log.save(); // a log that cannot be written must not stop the panel either
}
