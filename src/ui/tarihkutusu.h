#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

class QCalendarWidget;

// A date box that may be empty. The clerk types a date as it is written, day, month and
// year in that order, with or without dots ("13.12.2026", "13122026", "13.12.26"); a day
// or a day and month alone take the rest from today ("13" is the 13th of this month).
// A date that does not exist ("31.02.2024") is never turned into another: it stays in
// the box and is refused with a message when the clerk leaves the box or presses Enter.
// The button at its end picks the date from a calendar; emptying the text empties it.
class TarihKutusu : public QLineEdit
{
    Q_OBJECT
public:
    explicit TarihKutusu(QWidget *parent = nullptr);

    // What `metin` means as a date typed on `bugun`; nothing when it is not a date (an
    // empty text included).
    static std::optional<QDate> oku(const QString &metin, const QDate &bugun = QDate::currentDate());

    // The date; invalid while the box is empty or holds text that is not a date.
    QDate tarih() const;
    void setTarih(const QDate &tarih); // an invalid date empties the box
    bool bos() const { return text().trimmed().isEmpty(); }
    // True when the box is empty or holds a date; otherwise says why (once for the same
    // text) and puts the focus on the box.
    bool denetle();
    // Says why the text is not a date, once for the same text (leaving the box, Enter).
    void uyar();

Q_SIGNALS:
    void tarihSecildi(const QDate &tarih); // picked from the calendar

private:
    void takvimiAc();

    QCalendarWidget *m_takvim = nullptr;
    QString m_uyarilan; // the text last refused with a message
};
